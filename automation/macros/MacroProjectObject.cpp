/*
 * Passes the automation property Name straight through to the shared macro project it wraps.
 */
#include "automation/macros/MacroProjectObject.h"

#include "automation/macros/MacroProject.h"

namespace kelvane {

QString MacroProjectObject::Name() const
{
    return m_project->Name();
}

void MacroProjectObject::setName(const QString& name)
{
    m_project->setName(name);
}

} // namespace kelvane
