#include "automation/macros/EditorObject.h"

#include "automation/macros/APCIntegration.h"
#include "platform/RuntimeError.h"
#include "shell/ShellGlobals.h"

namespace kelvane {

bool EditorObject::Visible() const
{
    return m_host && m_host->editorVisible();
}

void EditorObject::setVisible(bool visible)
{
    if (!m_host)
        return;
    // A document's macros open no window of a program its user does not see.
    if (visible && basGlobal::AutomationMode && m_host->macroCodeRunning())
        raiseError(err::InvalidProcedureCall,
                   QStringLiteral("The macro editor is not shown while the program runs hidden for an automation client."));
    if (visible)
        m_host->ShowIDE();
    else
        m_host->hideIDE();
}

} // namespace kelvane
