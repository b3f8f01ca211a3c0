#pragma once

#include <QtGlobal>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>

namespace kelvane {

class Node;

// Resets the answers of many nodes one after the other, leaving exactly what Node::Reset
// called on each of them in turn leaves, in time that grows with the nodes and links.
//
// Resetting a node recomputes each of its parents and makes the parents' links to unanswered
// evidence undecided: one node at a time, that goes over every link of a parent once for each
// of its evidence nodes. Here those steps only note when they happened. A link takes its value
// when its evidence is about to change, and at the end: from the last step since the link was
// last brought up to date that would have written it; its evidence being as it is all along
// that time, the value is the one that step wrote. The parents' contradictions and whether
// they have answered evidence are kept as counts, updated link by link as evidence changes.
//
// It takes the nodes only where nothing else can happen: no node answers automatically, none
// hands its answer to higher-level nodes, every parent is one of the nodes, and every weight
// and answer lies between 0 and 1 (so that no computation can fail part-way).
class AnswerReset {
public:
    // Resets the nodes (held by the caller meanwhile) from the first, yielding to the message
    // loop every few milliseconds. `editCount` counts the edits of the nodes' networks: after a
    // yield in which it changed, the links are brought up to date and the nodes are taken afresh,
    // as the network now stands, to go on with those not reset. Gives how many of the nodes, from
    // the first, were reset: the nodes are no longer ones it takes when that is not all of them
    // (reset each of the rest in turn then).
    static std::size_t resetAll(std::span<const std::shared_ptr<Node>> nodes, const std::function<quint64()>& editCount);
};

} // namespace kelvane
