/*
 * Converts clipboard entries between the values the diagram model records and the objects
 * automation callers see, and hands the clipboard's entry list out as a collection. objectOf and
 * heldOf mirror each other: a recorded node comes out as its node view and goes back as the node,
 * and a recorded network comes out as its page and goes back as that page's network.
 */
#include "automation/objects/ClipboardObjects.h"

#include "automation/objects/CollectionObject.h"
#include "automation/objects/NodeObject.h"
#include "automation/objects/PageObject.h"
#include "model/Node.h"
#include "model/Page.h"
#include "network/clsNetwork.h"

namespace kelvane::automation {

namespace {

// What an entry holds, as automation callers reach it.
DispatchObject objectOf(const Variant& held)
{
    // Nodes and networks are checked before plain dispatch objects; a value that is none of the
    // three reads as Nothing.
    if (const auto node = held.object<Node>())
        return viewOf<NodeObject>(node);
    if (const auto network = held.object<clsNetwork>())
        return viewOf<PageObject>(network->Page());
    if (const auto object = held.object<DispatchObject>())
        return *object;
    return {};
}

// And back: nodes and pages as the model objects the diagram records.
Variant heldOf(const DispatchObject& object)
{
    if (object.isNothing())
        return {};
    if (auto node = modelOf<NodeObject>(object))
        return Variant::fromObject(std::move(node));
    if (const auto page = modelOf<PageObject>(object)) {
        // A page whose network is no clsNetwork falls through and is stored as the page object
        // itself.
        if (auto network = std::dynamic_pointer_cast<clsNetwork>(page->Network()))
            return Variant::fromObject(std::move(network));
    }
    // Anything that is not a node or page view is recorded as its own variant.
    return object.toVariant();
}

} // namespace

DispatchObject ClipboardActionObject::Object() const { return objectOf(m_action->Object); }
void ClipboardActionObject::setObject(const DispatchObject& object) { m_action->Object = heldOf(object); }
DispatchObject ClipboardActionObject::OriginalObject() const { return objectOf(m_action->OriginalObject); }
void ClipboardActionObject::setOriginalObject(const DispatchObject& object) { m_action->OriginalObject = heldOf(object); }

DispatchObject ClipboardObject::Actions() const
{
    return CollectionObject::of<ClipboardActionObject>(m_clipboard->Actions);
}

void ClipboardObject::setActions(const DispatchObject& actions)
{
    // Each item must be a ClipboardActionObject view, or modelsOf raises TypeMismatch; Nothing
    // gives an empty list of entries.
    m_clipboard->Actions = CollectionObject::modelsOf<ClipboardActionObject>(actions);
}

} // namespace kelvane::automation
