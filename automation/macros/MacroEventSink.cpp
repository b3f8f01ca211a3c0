/*
 * Turns an event raised on a project item into a call of the macro handler named after the item
 * and the event. The handler gets the event's declared parameter names with its arguments. Nothing
 * runs once the project is gone or the event id is unknown.
 */
#include "automation/macros/MacroEventSink.h"

#include "automation/macros/MacroProject.h"

namespace kelvane {

MacroEventSink::MacroEventSink(std::weak_ptr<MacroProject> project, QString itemName,
                               const platform::automation::InterfaceDescription& events)
    : m_project(std::move(project))
    , m_itemName(std::move(itemName))
    , m_events(events)
{
}

void MacroEventSink::onEvent(platform::automation::DispId id, const QString& name, QList<Variant>& arguments)
{
    const auto project = m_project.lock();
    const auto* event = m_events.member(id);
    if (!project || !event)
        return;
    QStringList parameterNames;
    for (const auto& parameter : event->parameters)
        parameterNames << parameter.name;
    // For item KB1 and event Changed, the handler run is KB1_Changed.
    project->runHandler(m_itemName + u'_' + name, parameterNames, arguments);
}

} // namespace kelvane
