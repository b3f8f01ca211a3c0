/*
 * Records a node as plain values when a NodeState is built, checks a live node against that record
 * field by field in matches(), and rebuilds a node without links from it in made(). matches() runs
 * in three parts: numbers, flags and references, then texts, then the ordered item lists, each
 * list checked for count before its items. Labels are kept as HTML, colour and font. Link records
 * hold the evidence node's GUID rather than the node, so links can be joined again by GUID.
 */
#include "diagram/NodeState.h"

#include "model/Link.h"
#include "model/Node.h"
#include "model/Property.h"
#include "model/RequireObject.h"
#include "model/TextLabel.h"
#include "model/clsControl.h"

#include <QStringBuilder>
#include <algorithm>

namespace kelvane {

namespace {

// Used by labelMatches to compare a label's font, read through fontOrDefaults, with the recorded
// one by these six fields.
bool sameFont(const FontProperties& a, const FontProperties& b)
{
    return a.Name == b.Name && a.Size == b.Size && a.Bold == b.Bold && a.Italic == b.Italic && a.Underline == b.Underline
           && a.Strikethru == b.Strikethru;
}

// A value held as it was: an object held in it counts as changed, for objects cannot be compared.
bool sameValue(const Variant& a, const Variant& b)
{
    // The types must agree first, so values of different types never count as the same, whatever
    // == would say of them.
    return a.type() == b.type() && !a.isObject() && a == b;
}

// Compares a recorded list with a live collection in order: counts first, then each pair. For
// example, three recorded answers against a node with four fail at the count, before any label is
// read. A null item makes the lists differ.
template <class State, class Items, class Matches>
bool allMatch(const std::vector<State>& states, const Items& items, Matches&& matches)
{
    if (qsizetype(states.size()) != items.Count())
        return false;
    // The counts are equal at this point, so advancing the state iterator once per item stays
    // inside the vector.
    auto state = states.begin();
    for (const auto& item : items) {
        if (!item || !matches(*state++, *item))
            return false;
    }
    return true;
}

} // namespace

// The font is read through fontOrDefaults, so a label without a font of its own records the
// defaults it is shown with; labelMatches reads it the same way, so the two stay comparable.
NodeState::LabelState NodeState::stateOf(const TextLabel& label)
{
    return {label.HTML, label.ForeColor, label.fontOrDefaults()};
}

bool NodeState::labelMatches(const LabelState& state, const TextLabel* label)
{
    // A null label never matches. sameTexts handles a label that is absent on both sides through
    // the optional state before it gets here.
    return label && label->HTML == state.html && label->ForeColor == state.foreColor
           && sameFont(label->fontOrDefaults(), state.font);
}

std::shared_ptr<TextLabel> NodeState::labelMade(const LabelState& state)
{
    // Each made label gets its own FontProperties copied from the record, so labels made from one
    // shared record never share a font object.
    auto label = std::make_shared<TextLabel>();
    label->HTML = state.html;
    label->ForeColor = state.foreColor;
    label->setFont(std::make_shared<FontProperties>(state.font));
    return label;
}

bool NodeState::linkMatches(const LinkState& state, const Link& link)
{
    // A link matches only if it still has, or still lacks, an evidence node as recorded. When it
    // has one, only that node's GUID is compared, not the node object.
    const bool hasEvidence = link.ConnectionTo != nullptr;
    return hasEvidence == state.hasEvidence && (!hasEvidence || link.ConnectionTo->GUID == state.evidenceGUID)
           && link.WeightDeny == state.WeightDeny && link.Weight == state.Weight && link.WeightAffirm == state.WeightAffirm
           && link.DOT == state.DOT && link.AlwaysDeny == state.AlwaysDeny && link.AlwaysAffirm == state.AlwaysAffirm
           && link.Active == state.Active && link.TooltipText == state.TooltipText;
}

// Copies every field that matches() later compares, so a record matches the node it was made from
// until one of those fields changes.
NodeState::NodeState(const Node& node)
    : m_guid(node.GUID), m_externalFile(node.ExternalFile), m_externalGUID(node.ExternalGUID()),
      m_externalNetworkGUID(node.ExternalNetworkGUID), m_moreInfo(node.MoreInfo()), m_tooltipText(node.TooltipText),
      m_lowerLevelNode(node.LowerLevelNode), m_lowerLevelNetwork(node.LowerLevelNetwork), m_dot(node.DOT),
      m_default(node.Default), m_color(node.Color), m_nodeNumber(node.NodeNumber), m_nodeIndex(node.NodeIndex),
      m_sourceIndex(node.SourceIndex()), m_answered(node.Answered), m_autoAnswer(node.AutoAnswer),
      m_contradiction(node.Contradiction), m_disabled(node.Disabled), m_external(node.External()),
      m_noDefault(node.NoDefault), m_overridden(node.Overridden()), m_plural(node.Plural)
{
    // The name is read through nameLabelIfMade, as sameTexts reads it. A node whose name label is
    // not made records none, and it matches only while it still has none.
    if (const auto& name = node.nameLabelIfMade())
        m_name = stateOf(*name);
    if (node.Question)
        m_question = stateOf(*node.Question);
    if (node.Reason)
        m_reason = stateOf(*node.Reason);
    // Presence and HTML are kept apart, so a justification with empty HTML and no justification at
    // all stay different.
    m_hasJustification = node.Justification != nullptr;
    if (node.Justification)
        m_justification = node.Justification->HTML;
    for (const auto& answer : node.Answers)
        m_answers.push_back(stateOf(*requireObject(answer)));
    for (const auto& control : node.Controls()) {
        const clsControl& held = *requireObject(control);
        m_controls.push_back({held.ControlType, held.Name, held.Value, held.Default});
    }
    for (const auto& property : node.Properties)
        m_properties.push_back({requireObject(property)->Name, property->Value});
    m_links.reserve(std::size_t(node.Links().Count()));
    for (const auto& link : node.Links()) {
        const Link& held = *requireObject(link);
        // A link with a null ConnectionTo is recorded with hasEvidence false and an empty GUID;
        // NetworkSnapshot::network() later leaves such a link out of the copy.
        m_links.push_back({held.ConnectionTo != nullptr, held.ConnectionTo ? held.ConnectionTo->GUID : QString(),
                           held.WeightDeny, held.Weight, held.WeightAffirm, held.DOT, held.AlwaysDeny, held.AlwaysAffirm,
                           held.Active, held.TooltipText});
    }
}

bool NodeState::matches(const Node& node) const
{
    // The && stops at the first part that differs, so the lists are walked only when the values
    // and texts agree.
    return sameValues(node) && sameTexts(node) && sameItems(node);
}

bool NodeState::sameValues(const Node& node) const
{
    return node.DOT == m_dot && node.Default == m_default && node.Color == m_color && node.NodeNumber == m_nodeNumber
           && node.NodeIndex == m_nodeIndex && node.SourceIndex() == m_sourceIndex && node.Answered == m_answered
           && node.AutoAnswer == m_autoAnswer && node.Contradiction == m_contradiction && node.Disabled == m_disabled
           && node.External() == m_external && node.NoDefault == m_noDefault && node.Overridden() == m_overridden
           && node.Plural == m_plural && node.LowerLevelNode == m_lowerLevelNode
           && node.LowerLevelNetwork == m_lowerLevelNetwork;
}

bool NodeState::sameTexts(const Node& node) const
{
    const auto sameLabel = [](const std::optional<LabelState>& state, const std::shared_ptr<TextLabel>& label) {
        // A recorded label needs a live label with the same contents. An unrecorded label needs
        // the node to have none.
        return state ? labelMatches(*state, label.get()) : label == nullptr;
    };
    return node.GUID == m_guid && node.ExternalFile == m_externalFile && node.ExternalGUID() == m_externalGUID
           && node.ExternalNetworkGUID == m_externalNetworkGUID && node.MoreInfo() == m_moreInfo
           && node.TooltipText == m_tooltipText && sameLabel(m_name, node.nameLabelIfMade())
           && sameLabel(m_question, node.Question) && sameLabel(m_reason, node.Reason)
           && (node.Justification != nullptr) == m_hasJustification
           && (!node.Justification || node.Justification->HTML == m_justification);
}

bool NodeState::sameItems(const Node& node) const
{
    return allMatch(m_answers, node.Answers, [](const LabelState& state, const TextLabel& label) { return labelMatches(state, &label); })
           && allMatch(m_controls, node.Controls(),
                       [](const ControlState& state, const clsControl& control) {
                           return control.ControlType == state.ControlType && control.Name == state.Name
                                  && control.Value == state.Value && control.Default == state.Default;
                       })
           && allMatch(m_properties, node.Properties,
                       [](const PropertyState& state, const Property& property) {
                           // Property values go through sameValue, so a property holding an object
                           // makes the node count as changed, and the node gets a fresh record.
                           return property.Name == state.Name && sameValue(property.Value, state.Value);
                       })
           && allMatch(m_links, node.Links(), [](const LinkState& state, const Link& link) { return linkMatches(state, link); });
}

std::shared_ptr<Node> NodeState::made() const
{
    auto node = std::make_shared<Node>(m_guid);
    // setAnswer gets the recorded DOT, and DOT is assigned again from the record further down.
    // Whatever setAnswer does to DOT, the made node ends with the recorded value.
    node->setAnswer(m_dot);
    node->Answered = m_answered;
    node->AutoAnswer = m_autoAnswer;
    for (const auto& answer : m_answers)
        node->Answers.Add(labelMade(answer));
    node->Color = m_color;
    node->Contradiction = m_contradiction;
    for (const auto& control : m_controls)
        node->Controls().Add(std::make_shared<clsControl>(clsControl {control.ControlType, control.Name, control.Value, control.Default}));
    node->Default = m_default;
    node->Disabled = m_disabled;
    node->DOT = m_dot;
    node->setExternal(m_external);
    node->ExternalFile = m_externalFile;
    node->setExternalGUID(m_externalGUID);
    node->ExternalNetworkGUID = m_externalNetworkGUID;
    // The justification travels as plain text only.
    TextLabel justification;
    // A scratch TextLabel turns the stored HTML into the plain text given to the node's own
    // justification; when none was recorded, the text is emptied.
    justification.HTML = m_justification;
    node->Justification->setText(m_hasJustification ? justification.Text() : QString());
    node->LowerLevelNode = m_lowerLevelNode;
    node->LowerLevelNetwork = m_lowerLevelNetwork;
    node->setMoreInfo(m_moreInfo);
    node->NodeIndex = m_nodeIndex;
    // A node without a name is named after its number, as its copy is.
    auto name = m_name ? labelMade(*m_name) : std::make_shared<TextLabel>();
    // For example, a record with no name label, or one with empty text, and node number 7 gives a
    // node named "Node 7".
    if (!name->hasText())
        name->setText(QStringView(u"Node ") % QString::number(m_nodeNumber));
    node->setNameLabel(std::move(name));
    node->NoDefault = m_noDefault;
    node->setOverridden(m_overridden);
    node->Plural = m_plural;
    for (const auto& property : m_properties) {
        auto copy = std::make_shared<Property>();
        copy->Name = property.Name;
        copy->Value = property.Value;
        node->Properties.Add(std::move(copy));
    }
    // Question and reason are made only when recorded, so the made node lacks them exactly where
    // the recorded node did.
    node->Question = m_question ? labelMade(*m_question) : nullptr;
    node->Reason = m_reason ? labelMade(*m_reason) : nullptr;
    node->setSourceIndex(m_sourceIndex);
    node->TooltipText = m_tooltipText;
    return node;
}

} // namespace kelvane
