/*
 * Stands between the program's code and its user-interface services. When the automation flag is
 * set, modal dialogs are not shown but answered or refused here. Everything else passes through to
 * the wrapped services, with the macro clock stopped while a dialog waits for the user.
 */
#include "automation/macros/HiddenProgramUi.h"

#include "automation/macros/MacroClock.h"
#include "shell/ShellGlobals.h"

#include <QScopedValueRollback>

namespace kelvane {

namespace msgbox = platform::msgbox;

HiddenProgramUi::HiddenProgramUi(std::unique_ptr<platform::UiServices> shown) : m_shown(std::move(shown)) {}

bool HiddenProgramUi::hidden()
{
    return basGlobal::AutomationMode;
}

template <class Ask>
auto HiddenProgramUi::asking(Ask&& ask)
{
    if (!m_macroClock)
        return ask(*m_shown);
    // The clock stays stopped until ask returns, then goes back to its earlier state, even when
    // ask throws.
    const MacroClock::Stopped answering(*m_macroClock);
    return ask(*m_shown);
}

int HiddenProgramUi::messageBox(const QString& text, int style, const QString& title)
{
    if (!hidden())
        return asking([&](UiServices& shown) { return shown.messageBox(text, style, title); });
    qWarning("%s: %s", qPrintable(title), qPrintable(QString(text).replace(u'\r', u' ')));
    // Only the latest 100 texts are kept, and each one dropped from the front is counted in
    // m_forgotten so unshownCount keeps growing: after 101 boxes there are 100 texts and 1
    // forgotten.
    constexpr qsizetype kKept = 100;
    m_unshown.append(text);
    if (m_unshown.size() > kKept) {
        m_unshown.removeFirst();
        ++m_forgotten;
    }
    // The declining answer: a YesNoCancel box gives Cancel, a YesNo box gives No, and an OK-only
    // box gives its first button.
    switch (msgbox::buttonsOf(style)) {
    case msgbox::OKCancel:
    case msgbox::YesNoCancel:
    case msgbox::RetryCancel: return msgbox::Cancel;
    case msgbox::YesNo: return msgbox::No;
    default: return msgbox::buttonResult(style, 1);
    }
}

std::optional<QString> HiddenProgramUi::prompt(platform::PromptKind kind, const QString& title, const QString& label)
{
    if (hidden())
        return std::nullopt;
    return asking([&](UiServices& shown) { return shown.prompt(kind, title, label); });
}

std::optional<qint32> HiddenProgramUi::chooseColour(qint32 colour)
{
    if (hidden())
        return std::nullopt;
    return asking([&](UiServices& shown) { return shown.chooseColour(colour); });
}

platform::SpellingResult HiddenProgramUi::checkSpelling(const QString& text)
{
    if (hidden())
        return {text, true};
    return asking([&](UiServices& shown) { return shown.checkSpelling(text); });
}

void HiddenProgramUi::yield()
{
    // m_yields is one higher only while the message loop runs and falls back even if yield throws,
    // so nested yields are counted too.
    const QScopedValueRollback yielding(m_yields, m_yields + 1);
    m_shown->yield();
}

} // namespace kelvane
