/*
 * Derives the paths around a saved document and carries out its file steps: the macro side file,
 * the temporary copy's name, an extension test, a read-only test, replacing files from copies, and
 * a quiet delete. Every path passes through platform::hostPath before the file system is used.
 * ReplaceWithCopies flushes each copy through CheckedSaveFile before it commits any of them.
 */
#include "shell/DocumentFiles.h"

#include "model/basLibrary.h"
#include "network/NetworkSupport.h"
#include "platform/CheckedSaveFile.h"
#include "platform/HostPath.h"

#include <QDir>
#include <QFile>
#include <memory>

namespace documentfiles {

QString MacroSideFile(const QString& documentPath)
{
    const QString name = basLibrary::FileNameOfPath(documentPath);
    const qsizetype dot = name.lastIndexOf(u'.');
    // Only a dot in the file name counts; the stem is cut from the full path at size − name size +
    // dot. For example, "/a.b/doc.xml" gives "/a.b/doc.vba", and "/a.b/doc" gives "/a.b/doc.vba".
    const QString stem = dot < 0 ? documentPath : documentPath.left(documentPath.size() - name.size() + dot);
    return stem + QStringLiteral(".vba");
}

QString TemporaryCopy(const QString& documentPath)
{
    return QDir(basLibrary::TempFolder).filePath(u'~' + basLibrary::FileNameOfPath(documentPath));
}

bool EndsWith(const QString& path, const QString& extension)
{
    // Paths shorter than four characters never match. The extension must be given upper-case and
    // four characters long, so "a.xml" matches ".XML".
    return path.size() >= 4 && path.right(4).toUpper() == extension;
}

bool IsReadOnly(const QString& path)
{
    return kelvane::networksupport::isReadOnlyFile(platform::hostPath(path));
}

bool ReplaceWithCopies(const std::vector<Replacement>& replacements, QString& error)
{
    std::vector<std::unique_ptr<platform::CheckedSaveFile>> copies;
    for (const Replacement& replacement : replacements) {
        QFile input(platform::hostPath(replacement.source));
        const bool opened = input.open(QIODevice::ReadOnly);
        const QByteArray bytes = opened ? input.readAll() : QByteArray();
        // A read error after a successful open also fails, so a partly read source is never
        // copied.
        if (!opened || input.error() != QFileDevice::NoError) {
            error = QStringLiteral("%1 cannot be read: %2").arg(replacement.source, input.errorString());
            return false;
        }
        auto& copy = copies.emplace_back(std::make_unique<platform::CheckedSaveFile>(platform::hostPath(replacement.target)));
        // Copies are only flushed in this loop; no target is touched until every source has been
        // read and every copy flushed.
        if (copy->open())
            copy->write(bytes);
        if (!copy->flush()) {
            error = copy->errorString();
            return false;
        }
    }
    // Commits run in the given order and stop at the first failure, whose reason goes into error.
    for (const auto& copy : copies) {
        if (!copy->commit()) {
            error = copy->errorString();
            return false;
        }
    }
    return true;
}

void Remove(const QString& path)
{
    // An empty path is skipped and never passed to hostPath.
    if (!path.isEmpty())
        QFile::remove(platform::hostPath(path));
}

} // namespace documentfiles
