/*
 * Defines the node view's members that need more than a pass-through: writes that check their
 * value first, and reads that wrap node parts in views or collections. Texts go through labelOf
 * and degrees of truth through degreeOfTruth. Both raise an automation error before the node is
 * touched, so a refused write leaves the node unchanged.
 */
#include "automation/objects/NodeObject.h"

#include "automation/objects/CollectionObject.h"
#include "automation/objects/ControlObject.h"
#include "automation/objects/LayerObject.h"
#include "automation/objects/LinkObject.h"
#include "automation/objects/PageObject.h"
#include "automation/objects/PropertyObject.h"
#include "automation/objects/TextLabelObject.h"
#include "model/Layer.h"
#include "model/Page.h"

namespace kelvane::automation {

using platform::automation::DispatchObject;

namespace {

// A text label written through automation. A node always has its texts: Nothing is refused
// (InvalidPropertyValue, 380), as is any object that is no text label (TypeMismatch, 13).
std::shared_ptr<TextLabel> labelOf(const DispatchObject& label)
{
    // requireModelOf already raises TypeMismatch for an object that is no label, so the null check
    // here catches Nothing.
    auto model = requireModelOf<TextLabelObject>(label.toVariant());
    if (!model)
        raiseError(err::InvalidPropertyValue);
    return model;
}

double degreeOfTruth(double value)
{
    // The range test is negated so that NaN, which fails both comparisons, is refused too: 0.5
    // passes, while 1.2 and NaN raise InvalidPropertyValue.
    if (!(value >= 0.0 && value <= 1.0))
        raiseError(err::InvalidPropertyValue);
    return value;
}

} // namespace

void NodeObject::setDefault(double value) { m_node->Default = degreeOfTruth(value); }
void NodeObject::setDOT(double value) { m_node->DOT = degreeOfTruth(value); }
// After the same range check, Answer is written through the node's setAnswer rather than straight
// to a field.
void NodeObject::setAnswer(double value) { m_node->setAnswer(degreeOfTruth(value)); }
DispatchObject NodeObject::Question() const { return viewOf<TextLabelObject>(m_node->Question); }
void NodeObject::setQuestion(const DispatchObject& label) { m_node->Question = labelOf(label); }
DispatchObject NodeObject::Reason() const { return viewOf<TextLabelObject>(m_node->Reason); }
void NodeObject::setReason(const DispatchObject& label) { m_node->Reason = labelOf(label); }
DispatchObject NodeObject::Answers() const { return CollectionObject::of<TextLabelObject>(m_node->Answers); }
DispatchObject NodeObject::Links() const { return CollectionObject::of<LinkObject>(m_node->Links()); }
DispatchObject NodeObject::Justification() const { return viewOf<TextLabelObject>(m_node->Justification); }
void NodeObject::setJustification(const DispatchObject& label) { m_node->Justification = labelOf(label); }
DispatchObject NodeObject::Properties() const { return CollectionObject::of<PropertyObject>(m_node->Properties); }
// The node holds its layer weakly: if the layer is gone, lock gives null and the caller gets
// Nothing.
DispatchObject NodeObject::Layer() const { return viewOf<LayerObject>(m_node->Layer.lock()); }
DispatchObject NodeObject::LowerLevelNode() const { return viewOf<NodeObject>(m_node->LowerLevelNode); }
DispatchObject NodeObject::HigherLevelNodes() const { return CollectionObject::of<NodeObject>(m_node->HigherLevelNodes); }
DispatchObject NodeObject::Controls() const { return CollectionObject::of<ControlObject>(m_node->Controls()); }
DispatchObject NodeObject::ControlsBackup() const { return CollectionObject::of<ControlObject>(m_node->ControlsBackup); }
DispatchObject NodeObject::Name() const { return viewOf<TextLabelObject>(m_node->Name()); }
void NodeObject::setName(const DispatchObject& label) { m_node->setName(labelOf(label)); }
DispatchObject NodeObject::Parents() const { return CollectionObject::of<NodeObject>(m_node->Parents()); }
DispatchObject NodeObject::LowerLevelPage() const { return viewOf<PageObject>(m_node->LowerLevelPage()); }

void NodeObject::AddLink(const DispatchObject& Target)
{
    // For Nothing, requireModelOf gives null and that null goes on to the node's AddLink; an
    // object that is no node raises TypeMismatch.
    m_node->AddLink(requireModelOf<NodeObject>(Target.toVariant()));
}

DispatchObject NodeObject::Clone(bool bNewGUID)
{
    // Returns a view of the clone the node makes, with bNewGUID passed to Node::Clone as given.
    return viewOf<NodeObject>(m_node->Clone(bNewGUID));
}

} // namespace kelvane::automation
