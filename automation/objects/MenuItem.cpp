#include "automation/objects/MenuItem.h"

#include "automation/objects/AbstractAutomationHost.h"
#include "automation/objects/KnowledgeBaseWindow.h"

namespace kelvane {

void MenuItem::setName(const QString& name)
{
    m_name = name;
    // The item may stand in either menu: both are built again.
    if (AbstractAutomationHost* host = automationHost(); host && host->window()) {
        host->window()->PopulateToolsMenu();
        host->window()->PopulateReportsMenu();
    }
}

} // namespace kelvane
