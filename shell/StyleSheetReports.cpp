/*
 * Finds the XSL style sheets in a folder, gives the report names they stand for, and picks the
 * sheet behind a name. It also runs an external XSLT processor over a document. Transform starts
 * the tool with fixed restricting options and waits in a local event loop, bounded by a timer. It
 * kills the tool on timeout, reports a failed exit with the tool's error output, and otherwise
 * saves its standard output as the result file.
 */
#include "shell/StyleSheetReports.h"

#include "platform/CheckedSaveFile.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

namespace kelvane::stylesheetreports {

namespace {

constexpr std::chrono::milliseconds kKillWait {2000};

// The style sheets of the folder in name order.
QFileInfoList styleSheets(const QString& folder)
{
    const QDir dir(folder);
    QFileInfoList sheets;
    // Hidden files are included, and the case-insensitive name order here is the order
    // GetReportNames returns.
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase)) {
        const QString name = entry.fileName();
        const QString upper = name.toUpper();
        // A file named ".xslt" passes this test but gives an empty report name, which the callers
        // skip.
        if (name.size() > 4 && (upper.endsWith(QLatin1String(".XSL")) || upper.endsWith(QLatin1String(".XSLT"))))
            sheets << entry;
    }
    return sheets;
}

QString reportNameOf(const QString& fileName)
{
    // The name ends at the first dot, so "a.b.xsl" gives report "a".
    return fileName.left(fileName.indexOf(u'.'));
}

} // namespace

QStringList GetReportNames(const QString& folder)
{
    QStringList names;
    for (const QFileInfo& sheet : styleSheets(folder)) {
        const QString name = reportNameOf(sheet.fileName());
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    return names;
}

QString StyleSheetOf(const QString& folder, const QString& name)
{
    QString firstListed;
    for (const QFileInfo& sheet : styleSheets(folder)) {
        if (reportNameOf(sheet.fileName()) != name)
            continue;
        // An exact "<name>.xsl" wins even when another sheet of that name comes earlier in the
        // order.
        if (sheet.fileName().compare(name + QStringLiteral(".xsl"), Qt::CaseInsensitive) == 0)
            return sheet.absoluteFilePath();
        if (firstListed.isEmpty())
            firstListed = sheet.absoluteFilePath();
    }
    return firstListed;
}

ReportFiles::ReportFiles(const QString& name, const QString& tempFolder)
    : document(QDir(tempFolder).filePath(name + QStringLiteral(".XML"))),
      result(QDir(tempFolder).filePath(name + QStringLiteral(".HTML")))
{
}

std::optional<QString> Transform(const QString& styleSheet, const QString& document, const QString& result,
                                 std::chrono::milliseconds timeout, const QString& program)
{
    // The style sheet may write no file and make no folder: the report is the tool's output,
    // which goes to the result file once the tool has ended well.
    QProcess tool;
    tool.setProgram(program);
    tool.setArguments({QStringLiteral("--nonet"), QStringLiteral("--nowrite"), QStringLiteral("--nomkdir"), styleSheet, document});
    // Standard input is the null device, so the tool cannot wait for input.
    tool.setStandardInputFile(QProcess::nullDevice());
    tool.start();
    if (!tool.waitForStarted(int(timeout.count())))
        return QStringLiteral("The report tool %1 could not be started: %2").arg(program, tool.errorString());

    // The window stays responsive while the tool works. finished() can only arrive through
    // the loop, so it is not missed between the test and exec().
    if (tool.state() != QProcess::NotRunning) {
        QEventLoop wait;
        QObject::connect(&tool, &QProcess::finished, &wait, &QEventLoop::quit);
        QTimer::singleShot(timeout, &wait, &QEventLoop::quit);
        wait.exec();
    }
    // Still running here means the timer ended the wait.
    if (tool.state() != QProcess::NotRunning) {
        tool.kill();
        // After the kill, a bounded wait lets the process be reaped.
        tool.waitForFinished(int(kKillWait.count()));
        return QStringLiteral("The report tool took longer than %1 seconds and was stopped.")
            .arg(std::chrono::duration_cast<std::chrono::seconds>(timeout).count());
    }
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        const QString errors = QString::fromLocal8Bit(tool.readAllStandardError()).trimmed();
        return errors.isEmpty() ? QStringLiteral("The report tool failed.") : errors;
    }
    platform::CheckedSaveFile file(result);
    if (file.open())
        file.write(tool.readAllStandardOutput());
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace kelvane::stylesheetreports
