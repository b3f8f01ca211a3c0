/*
 * Start-up helpers for the program. Main ignores the file-size signal, makes the run's own
 * temporary folder, sets fixed globals and loads settings. It then shows any notices and builds
 * and shows the main window, whose load runs inside Show. The returned Program owns the window and
 * the run folder.
 */
#include "shell/basMain.h"

#include "model/basGlobal.h"
#include "model/basLibrary.h"
#include "platform/UiServices.h"
#include "shell/ShellGlobals.h"
#include "shell/basSettings.h"
#include "shell/frmNavigate.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>

namespace basMain {

bool EndsAtOnce(const QString& commandLine)
{
    // Only an exact "r" matches; "R" or " r" do not.
    return commandLine == QStringLiteral("r");
}

void InitGlobalConstants()
{
    basGlobal::StorageFlags = {1, 4, 8, 16};
}

void InitDefaultFont()
{
    basGlobal::LayoutMode = 0;
    basGlobal::DefaultFontName = QStringLiteral("MS Sans Serif");
}

std::unique_ptr<QTemporaryDir> SetUpFolders()
{
    basLibrary::TemplatesDirectory();
    // QTemporaryDir replaces the X's with random characters and makes the folder inside the
    // current TempFolder.
    auto runFolder = std::make_unique<QTemporaryDir>(QDir(basLibrary::TempFolder).filePath(QStringLiteral("kelvane-XXXXXX")));
    if (!runFolder->isValid())
        return nullptr;
    // TempFolder is repointed only when the run folder was made.
    basLibrary::TempFolder = runFolder->path();
    return runFolder;
}

QString DocumentOfCommandLine(const QString& commandLine)
{
    static const QRegularExpression embedding(QStringLiteral("-embedding"), QRegularExpression::CaseInsensitiveOption);
    QString document = commandLine;
    // For example, "\"my doc.kb\" -Embedding" ends up as "my doc.kb".
    document.remove(embedding);
    document.remove(u'"');
    document.remove(QStringLiteral("%1"));
    return document.trimmed();
}

void IgnoreFileSizeSignal()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
}

Program Main(const QString& commandLine, const QStringList& notices)
{
    // This comes first, so writes made during start-up already fail instead of ending the program.
    IgnoreFileSizeSignal();
    Program program;
    program.runFolder = SetUpFolders();
    InitGlobalConstants();
    InitDefaultFont();
    basGlobal::LoadSettings(commandLine);
    // Told once the automation flag is known: a hidden program writes them to its log instead.
    for (const QString& notice : notices)
        platform::ui().messageBox(notice, platform::msgbox::Exclamation, platform::applicationTitle());
    program.mainWindow = std::make_unique<kelvane::frmNavigate>();
    program.mainWindow->Show(commandLine);
    // basGlobal::MainWindow is set only after Show returns, so it is not yet set while the load
    // runs.
    basGlobal::MainWindow = program.mainWindow.get();
    return program;
}

} // namespace basMain
