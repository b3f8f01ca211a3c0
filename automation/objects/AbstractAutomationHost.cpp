/*
 * Reaches the automation host through the installed knowledge-base host, giving null when that
 * host does not implement it.
 */
#include "automation/objects/AbstractAutomationHost.h"

#include "shell/AbstractKnowledgeBaseHost.h"

namespace kelvane {

AbstractAutomationHost* automationHost()
{
    return dynamic_cast<AbstractAutomationHost*>(&platform::Service<AbstractKnowledgeBaseHost>::get());
}

} // namespace kelvane
