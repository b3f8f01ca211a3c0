// Deep copies of a network, for undo snapshots and for pasting.

#include "network/clsNetwork.h"

#include "model/ErrorTrap.h"
#include "model/Link.h"
#include "model/Property.h"
#include "model/TextLabel.h"
#include "model/basLibrary.h"
#include "model/clsControl.h"
#include "network/NetworkSupport.h"
#include "platform/Conversions.h"

#include <QHash>

namespace kelvane {

using namespace networksupport;

namespace {

// Adds a Clone of each item to the end of copies, in the items' order, behind anything copies
// already holds.
template <class T>
void appendCopies(Collection<std::shared_ptr<T>>& copies, const Collection<std::shared_ptr<T>>& items)
{
    for (const auto& item : items)
        copies.Add(requireObject(item)->Clone());
}

// Reports the missing end through basLibrary::ReportError instead of raising, so copyLinksInto
// goes on with the next link.
void reportLinkLeftOut()
{
    basLibrary::ReportError(QString::fromLatin1(kModule), QStringLiteral("Clone"),
                            RuntimeError(err::ObjectNotSet, QStringLiteral("A link without both of its nodes was left out of the copy.")));
}

} // namespace

// Keys every node of every layer by its GUID. QHash::insert replaces an earlier entry, so when two
// nodes share a GUID the later one in layer order, then node order, is the one found.
QHash<QString, std::shared_ptr<Node>> clsNetwork::NodesByGUID() const
{
    QHash<QString, std::shared_ptr<Node>> nodes;
    for (const auto& layer : m_layers) {
        for (const auto& node : requireObject(layer)->Nodes())
            nodes.insert(requireObject(node)->GUID, node);
    }
    return nodes;
}

// Links join the copies of their ends, found by GUID. A link whose end is missing cannot be
// copied: it is reported and left out, and the copy goes on.
void clsNetwork::copyLinksInto(clsNetwork& copy) const
{
    // Built once, after all layers of the copy are in place and before any new GUIDs are given,
    // while each copied node still carries its original's GUID.
    const auto copies = copy.NodesByGUID();
    // Null for a null original, and for a GUID the copy lacks, since QHash::value then gives a
    // default-constructed pointer.
    const auto copyOf = [&](const std::shared_ptr<Node>& original) {
        return original ? copies.value(original->GUID) : nullptr;
    };
    for (const auto& layer : m_layers) {
        for (const auto& node : layer->Nodes()) {
            for (const auto& link : requireObject(node)->Links()) {
                const auto& original = *requireObject(link);
                const auto to = copyOf(original.ConnectionTo);
                // ConnectionFrom is held weakly; when its node no longer exists, lock gives null
                // and the link is reported and left out.
                const auto from = copyOf(original.ConnectionFrom.lock());
                if (!to || !from)
                    reportLinkLeftOut();
                else
                    original.copyBetween(from, to);
            }
        }
    }
}

std::shared_ptr<clsNetwork> clsNetwork::Clone(bool bNewGuids)
{
    // makeCopy runs under trapped, which is also handed an empty pointer as its fallback value.
    return trapped(kModule, "Clone", std::shared_ptr<clsNetwork>(), [&] { return makeCopy(bNewGuids, true); });
}

// Keeps the original's GUID and gives the copy one empty layer for each original layer, with the
// same Index.
std::shared_ptr<clsNetwork> clsNetwork::CloneWithoutNodes()
{
    return trapped(kModule, "Clone", std::shared_ptr<clsNetwork>(), [&] { return makeCopy(false, false); });
}

std::shared_ptr<clsNetwork> clsNetwork::makeCopy(bool bNewGuids, bool withNodes)
{
    const auto copy = create();
    copy->ParentDisplay = ParentDisplay;
    appendCopies(copy->Properties, Properties);
    appendCopies(copy->Controls, Controls);
    // Without new GUIDs the copy shares the network GUID with the original.
    copy->m_guid = bNewGuids ? basLibrary::NewGUIDString() : m_guid;
    copy->Structured = Structured;

    if (withNodes) {
        // Layers with copies of their nodes (same GUIDs for now), numbered 1, 2, 3 ... in
        // layer order, then node order.
        for (const auto& layer : m_layers) {
            // Cloned with false, so the node copies keep their GUIDs until the links are joined
            // below.
            const auto layerCopy = requireObject(layer)->Clone(false);
            layerCopy->Network = copy;
            for (const auto& node : layerCopy->Nodes()) {
                copy->cintCounter = conv::add32(copy->cintCounter, 1);
                node->NodeNumber = copy->cintCounter;
                node->Network = copy;
            }
            copy->m_layers.Add(layerCopy);
        }
        // Runs only after every layer is added, because the GUID lookup spans all layers and a
        // link may join nodes on different layers.
        copyLinksInto(*copy);
    } else {
        for (const auto& layer : m_layers)
            copy->m_layers.Add(copy->newLayer(requireObject(layer)->Index));
    }

    // New node GUIDs only now, so that the links found their ends.
    if (bNewGuids) {
        for (const auto& layer : copy->m_layers) {
            for (const auto& node : layer->Nodes())
                node->GUID = basLibrary::NewGUIDString();
        }
    }

    copy->setDirty(m_dirty);
    // The counter is set back to the original's, overwriting the value the renumbering reached.
    copy->cintCounter = cintCounter;
    copy->m_name = Name()->Clone();
    copy->m_version = m_version;
    copy->m_author = Author()->Clone();
    copy->m_copyright = Copyright()->Clone();
    copy->Password = Password;
    copy->EditorPassword = EditorPassword;
    copy->Description = Description;
    copy->m_scenarioName = m_scenarioName;
    copy->SupportURL = SupportURL;
    copy->PollingInterval = PollingInterval;
    copy->Picture = Picture;
    copy->Background = Background;
    copy->m_kbDescription = KBDescription()->Clone();
    copy->BackColour = BackColour;
    copy->NodeColour = NodeColour;
    copy->HighlightColour = HighlightColour;
    copy->ShadowColour = ShadowColour;
    copy->PositiveColour = PositiveColour;
    copy->NegativeColour = NegativeColour;
    copy->MoreInfoRoot = MoreInfoRoot;
    copy->TooltipText = TooltipText;
    copy->NetworkType = NetworkType;
    copy->m_newGUIDs = m_newGUIDs;
    copy->Index = Index;
    copy->setFileName(m_fileName);
    copy->AutoAnswer = AutoAnswer;
    copy->ShowAnswer = ShowAnswer;
    return copy;
}

} // namespace kelvane
