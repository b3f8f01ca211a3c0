/*
 * Answers the bus properties of the application and editor objects. Object properties are fixed
 * paths, the name is the host application's name, and the editor's visibility is read from the
 * macro host and passed to it.
 */
#include "automation/bus/ApplicationService.h"

#include "automation/macros/APCIntegration.h"
#include "automation/macros/AutomationHost.h"
#include "automation/macros/CApplication.h"
#include "automation/bus/DBusNames.h"

namespace kelvane {

QDBusObjectPath ApplicationService::Application() const { return QDBusObjectPath(dbusnames::kApplicationPath); }

QString ApplicationService::Name() const { return m_host.application()->Name(); }

QDBusObjectPath ApplicationService::VBE() const { return QDBusObjectPath(dbusnames::kEditorPath); }

bool EditorService::Visible() const { return m_host.macroHost().editorVisible(); }

void EditorService::setVisible(bool visible)
{
    if (visible)
        m_host.macroHost().ShowIDE();
    else
        m_host.macroHost().hideIDE();
}

} // namespace kelvane
