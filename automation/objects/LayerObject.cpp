/*
 * Builds the layer view's object-valued properties: its nodes as a collection of node views, and
 * the knowledge base it holds weakly as a dispatch object.
 */
#include "automation/objects/LayerObject.h"

#include "automation/objects/CollectionObject.h"
#include "automation/objects/KnowledgeBase.h"
#include "automation/objects/NodeObject.h"

namespace kelvane::automation {

using platform::automation::DispatchObject;

DispatchObject LayerObject::Nodes() const { return CollectionObject::of<NodeObject>(m_layer->Nodes()); }

DispatchObject LayerObject::KnowledgeBase() const
{
    return kelvane::KnowledgeBase::dispatchOf(m_layer->KnowledgeBase.lock());
}

} // namespace kelvane::automation
