/*
 * Checks and opens web and mail addresses and the program's help pages through
 * basRegistry::ShellFile. The user is told in a message box when an address is refused or no help
 * file is set, and through TellNotOpened when ShellFile fails. ShowHelpTopic falls back to
 * ShowHelpContents, which falls back to a message; both read basGlobal::HelpFile.
 */
#include "shell/DesktopPages.h"

#include "model/basRegistry.h"
#include "platform/UiServices.h"
#include "shell/ShellGlobals.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace kelvane::desktoppages {

bool IsWebAddress(const QString& address)
{
    // Surrounding blanks are ignored. A mailto address needs a path, while http and https need a
    // host, so "http:foo" is refused.
    const QUrl url(address.trimmed());
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

void OpenWebAddress(const QString& address)
{
    if (!IsWebAddress(address)) {
        platform::ui().messageBox(address + QStringLiteral(" is not a web or mail address and is not opened."),
                                  platform::msgbox::Exclamation, platform::applicationTitle());
        return;
    }
    // The trimmed address is what gets opened, and the failure message names it trimmed as well.
    QString target = address.trimmed();
    if (!basRegistry::ShellFile(target))
        basRegistry::TellNotOpened(address.trimmed());
}

void ShowHelpPage(const QString& page)
{
    QString target = page;
    if (!basRegistry::ShellFile(target))
        basRegistry::TellNotOpened(page);
}

void ShowHelpContents(const QString& title)
{
    if (basGlobal::HelpFile.isEmpty()) {
        platform::ui().messageBox(
            QStringLiteral("Unable to display Help Contents. There is no Help associated with this project."),
            platform::msgbox::Information, title);
        return;
    }
    ShowHelpPage(basGlobal::HelpFile);
}

void ShowHelpTopic(int context, const QString& title)
{
    if (context > 0 && !basGlobal::HelpFile.isEmpty()) {
        // For example, context 42 with the help file at /h/index.html looks for /h/42.html. A
        // context of zero or below, or a missing page, leads to the contents.
        const QString topic = QFileInfo(basGlobal::HelpFile).dir().filePath(QString::number(context) + QStringLiteral(".html"));
        if (QFileInfo(topic).isFile()) {
            ShowHelpPage(topic);
            return;
        }
    }
    ShowHelpContents(title);
}

} // namespace kelvane::desktoppages
