#pragma once

#include "model/FontProperties.h"
#include "platform/Variant.h"

#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <vector>

namespace kelvane {

class AbstractNetwork;
class Link;
class Node;
class TextLabel;

// What a node holds as a network copy takes it (Node::Clone, and its links as the network's
// Clone joins them), recorded as values: its texts are shared with the node until either changes.
// A record is made once and never changed, so that the snapshots of a network can share the
// records of the nodes that stayed as they were.
class NodeState {
public:
    explicit NodeState(const Node& node);

    // Whether the node still holds what was recorded, its links included (their evidence nodes
    // by GUID).
    bool matches(const Node& node) const;

    // A node made as recorded, as Node::Clone(false) makes it: without links, layer or network.
    std::shared_ptr<Node> made() const;

    // The recorded links, in order: the GUID of each evidence node and what a copy of the link takes.
    struct LinkState {
        bool hasEvidence = false; // a link without its evidence node is left out of a copy
        QString evidenceGUID;
        double WeightDeny = 0;
        double Weight = 0;
        double WeightAffirm = 0;
        double DOT = 0;
        bool AlwaysDeny = false;
        bool AlwaysAffirm = false;
        bool Active = false;
        QString TooltipText;
    };
    const std::vector<LinkState>& links() const { return m_links; }
    const QString& GUID() const { return m_guid; }

private:
    struct LabelState {
        QString html;
        qint32 foreColor = 0;
        FontProperties font;
    };
    struct ControlState {
        QString ControlType;
        QString Name;
        QString Value;
        QString Default;
    };
    struct PropertyState {
        QString Name;
        Variant Value;
    };

    // Pieces of matches(): the numbers, flags and references; the texts; the answers, controls,
    // properties and links.
    bool sameValues(const Node& node) const;
    bool sameTexts(const Node& node) const;
    bool sameItems(const Node& node) const;

    static LabelState stateOf(const TextLabel& label);
    static bool labelMatches(const LabelState& state, const TextLabel* label);
    static std::shared_ptr<TextLabel> labelMade(const LabelState& state);
    static bool linkMatches(const LinkState& state, const Link& link);

    QString m_guid;
    QString m_externalFile;
    QString m_externalGUID;
    QString m_externalNetworkGUID;
    QString m_moreInfo;
    QString m_tooltipText;
    QString m_justification; // stored text; copies keep only its plain text
    std::shared_ptr<Node> m_lowerLevelNode;
    std::shared_ptr<AbstractNetwork> m_lowerLevelNetwork;
    std::optional<LabelState> m_name; // none while the node has made no name label
    std::optional<LabelState> m_question;
    std::optional<LabelState> m_reason;
    bool m_hasJustification = false;
    std::vector<LabelState> m_answers;
    std::vector<ControlState> m_controls;
    std::vector<PropertyState> m_properties;
    std::vector<LinkState> m_links;
    double m_dot = 0;
    double m_default = 0;
    qint32 m_color = 0;
    qint32 m_nodeNumber = 0; // a copy of a node without a name is named after it
    qint32 m_nodeIndex = 0;
    qint16 m_sourceIndex = 0;
    bool m_answered = false;
    bool m_autoAnswer = false;
    bool m_contradiction = false;
    bool m_disabled = false;
    bool m_external = false;
    bool m_noDefault = false;
    bool m_overridden = false;
    bool m_plural = false;
};

} // namespace kelvane
