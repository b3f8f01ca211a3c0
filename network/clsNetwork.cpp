/*
 * Edits a page's network and keeps its bookkeeping: layers and nodes are created with weak
 * references back to the network, links are added or removed together with the parent entry on the
 * evidence node, and nodes are deleted in batches. Each editing method runs its body through
 * `trapped` with its own name and a fallback result. It calls setDirty first, which counts the
 * edit, tells the host display and stamps versions, and it sends an online update at the end, only
 * while onlineHost finds the host loaded and connected. Selection marks are kept by node address
 * with weak references, so clearing and listing them visit only the nodes marked since the last
 * clear.
 */
#include "network/clsNetwork.h"

#include "model/AbstractHostDisplay.h"
#include "model/ErrorTrap.h"
#include "model/Layer.h"
#include "model/Link.h"
#include "model/Node.h"
#include "model/Page.h"
#include "model/Property.h"
#include "model/RequireObject.h"
#include "model/TextLabel.h"
#include "model/basLibrary.h"
#include "model/clsControl.h"
#include "network/NetworkSupport.h"
#include "platform/Clock.h"
#include "platform/Conversions.h"

#include <unordered_set>
#include <utility>

namespace kelvane {

using namespace networksupport;

namespace {

// The support page a new knowledge base points to until its author sets another.
const QString kDefaultSupportURL = QStringLiteral("https://kelvane.example/support");

// The dirty stamp: the local date and time in one fixed form, whatever the locale.
QString versionStamp()
{
    // Every field is zero-padded and the order runs from year down to second, so stamps compare as
    // text in time order.
    return platform::clock().localNow().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The label fields are mutable so that the const getters can fill them. Callers get the network's
// own label, not a copy of its text, so edits made through it stay.
std::shared_ptr<TextLabel> labelMadeOnFirstRead(std::shared_ptr<TextLabel>& label)
{
    if (!label)
        label = std::make_shared<TextLabel>();
    return label;
}

// The update goes out under the GUID of the network the host shows, which need not be this one.
void sendUpdate(AbstractHostDisplay& host, const QString& text)
{
    // requireObject stops the update when the host shows no network.
    host.ServerUpdate(requireObject(host.Network())->GUID(), text, QString());
}

} // namespace

std::shared_ptr<clsNetwork> clsNetwork::create()
{
    // The constructor is protected, so std::make_shared cannot reach it; the object is made with
    // new and then wrapped.
    return std::shared_ptr<clsNetwork>(new clsNetwork());
}

// Each new network gets a fresh GUID; readers and Clone may replace it with setGUID.
clsNetwork::clsNetwork() : SupportURL(kDefaultSupportURL), m_guid(basLibrary::NewGUIDString()) {}

clsNetwork::~clsNetwork() = default;

std::shared_ptr<TextLabel> clsNetwork::Name() const { return labelMadeOnFirstRead(m_name); }
std::shared_ptr<TextLabel> clsNetwork::Author() const { return labelMadeOnFirstRead(m_author); }
std::shared_ptr<TextLabel> clsNetwork::Copyright() const { return labelMadeOnFirstRead(m_copyright); }
std::shared_ptr<TextLabel> clsNetwork::KBDescription() const { return labelMadeOnFirstRead(m_kbDescription); }

// --- Online updates ---------------------------------------------------------------------------

std::shared_ptr<AbstractHostDisplay> clsNetwork::onlineHost() const
{
    // Locking the weak reference gives null once the display is gone, and the check turns it to
    // null as well while the display is unloaded or offline.
    auto host = ParentDisplay.lock();
    return host && host->Loaded() && host->Connected() ? host : nullptr;
}

void clsNetwork::sendNetworkUpdate()
{
    if (const auto host = onlineHost())
        sendUpdate(*host, QStringLiteral("<kelvanenetwork>\r\n") + SerializeOutXML() + QStringLiteral("</kelvanenetwork>\r\n"));
}

void clsNetwork::sendNodeUpdate(Node& node)
{
    if (const auto host = onlineHost())
        sendUpdate(*host, node.SerializeOutXML());
}

// --- Editing ----------------------------------------------------------------------------------

std::shared_ptr<Layer> clsNetwork::newLayer(qint32 index)
{
    // The layer holds only a weak reference to the network, so the network, which owns its layers,
    // is never kept alive by them.
    auto layer = std::make_shared<Layer>();
    layer->Index = index;
    layer->Network = weak_from_this();
    return layer;
}

qint32 clsNetwork::nextLayerNumber() const
{
    // Count + 1 must fit in 16 bits: with 32767 layers the next number, 32768, raises Overflow.
    return conv::toInt16(static_cast<double>(m_layers.Count()) + 1);
}

bool clsNetwork::AddLayer()
{
    return trapped(kModule, "AddLayer", false, [&] {
        // The number is taken before setDirty, so a refused layer leaves the network unchanged and
        // not dirty.
        const qint32 number = nextLayerNumber();
        setDirty(true);
        m_layers.Add(newLayer(number));
        sendNetworkUpdate();
        return true;
    });
}

bool clsNetwork::InsertLayer()
{
    return trapped(kModule, "InsertLayer", false, [&] {
        nextLayerNumber(); // the number the last layer moves up to: refused before anything changes
        setDirty(true);
        // Clear empties the collection, so the former layers are kept in a snapshot and added back
        // behind the new layer 1, each with its Index raised by one: layers 1 and 2 become 2 and
        // 3.
        const auto former = m_layers.Snapshot();
        m_layers.Clear();
        m_layers.Add(newLayer(1));
        for (const auto& layer : former) {
            requireObject(layer)->Index = conv::add32(layer->Index, 1);
            m_layers.Add(layer);
        }
        sendNetworkUpdate();
        return true;
    });
}

bool clsNetwork::AddNode(qint32 intLayer)
{
    return trapped(kModule, "AddNode", false, [&] {
        setDirty(true);
        // Each missing layer goes through AddLayer: asking for layer 3 of a one-layer network adds
        // two layers. A refused layer has already been reported by AddLayer's own trap, so this
        // method just gives false.
        while (m_layers.Count() < intLayer) {
            if (!AddLayer())
                return false;
        }
        const auto layer = requireObject(m_layers.Item(intLayer));
        auto node = std::make_shared<Node>();
        node->Layer = layer;
        // The counter is raised before it is used, so node numbers start at 1. Deleting nodes
        // never lowers it, so a number is not handed out twice.
        cintCounter = conv::add32(cintCounter, 1);
        node->NodeNumber = cintCounter;
        for (const auto& definition : Controls) {
            // Names compare without regard to case; the first definition of a name is kept,
            // as the document reader keeps it.
            if (!node->Controls().Contains(requireObject(definition)->Name))
                node->Controls().Add(definition->Clone(), definition->Name);
        }
        layer->Nodes().Add(node);
        // NodeIndex is the node's 1-based position after the append: the fifth node of a layer
        // gets 5.
        node->NodeIndex = conv::toInt32(static_cast<double>(layer->Nodes().Count()));
        node->Network = weak_from_this();
        sendNetworkUpdate();
        return true;
    });
}

bool clsNetwork::AddLink(const std::shared_ptr<Node>& objNodeFrom, const std::shared_ptr<Node>& objNodeTo)
{
    return trapped(kModule, "AddLink", false, [&] {
        setDirty(true);
        // A link made by the author makes its evidence default to false.
        requireObject(objNodeTo)->Default = 0;
        // The link belongs to the from-node, while the evidence node records the from-node as a
        // parent. Only the from-node's XML is sent, because the link is written with it.
        auto link = std::make_shared<Link>();
        link->ConnectionTo = objNodeTo;
        link->ConnectionFrom = requireObject(objNodeFrom);
        objNodeTo->Parents().Add(objNodeFrom);
        objNodeFrom->Links().Add(std::move(link));
        sendNodeUpdate(*objNodeFrom);
        return true;
    });
}

bool clsNetwork::DeleteLink(const std::shared_ptr<Node>& objNodeFrom, const std::shared_ptr<Node>& objNodeTo)
{
    return trapped(kModule, "DeleteLink", false, [&] {
        setDirty(true);
        // The link is found by its evidence node's layer and place.
        const qint32 toLayer = layerIndexOf(*requireObject(objNodeTo));
        const qint32 toIndex = objNodeTo->Index();
        auto& links = requireObject(objNodeFrom)->Links();
        // Positions are 1-based, so 0 means no link was found; in that case nothing has been
        // removed yet.
        qsizetype linkPosition = 0;
        for (qsizetype position = 1; position <= links.Count(); ++position) {
            const auto& target = requireObject(requireObject(links.Item(position))->ConnectionTo);
            if (layerIndexOf(*target) == toLayer && target->Index() == toIndex) {
                linkPosition = position;
                break;
            }
        }
        if (linkPosition == 0)
            return false;

        // The parent entry is the last one with the holder's node number.
        auto& parents = objNodeTo->Parents();
        qsizetype parentPosition = 0;
        for (qsizetype position = 1; position <= parents.Count(); ++position) {
            const auto parent = parents.Item(position).lock();
            if (parent && parent->NodeNumber == objNodeFrom->NodeNumber)
                parentPosition = position;
        }
        // Both positions are found before either removal, so a missing parent entry raises while
        // links and parents are still intact.
        if (parentPosition == 0)
            raiseError(err::InvalidProcedureCall, QStringLiteral("The evidence node does not list the node as a parent."));

        parents.Remove(parentPosition);
        links.Remove(linkPosition);
        sendNodeUpdate(*objNodeFrom);
        return true;
    });
}

bool clsNetwork::DeleteNode(const std::shared_ptr<Node>& objDeleteNode)
{
    return DeleteNodes({objDeleteNode});
}

bool clsNetwork::DeleteNodes(const std::vector<std::shared_ptr<Node>>& nodes)
{
    return trapped(kModule, "DeleteNode", false, [&] {
        setDirty(true);
        // Nodes are matched by address, so a node listed twice is deleted only once.
        std::unordered_set<const Node*> deleted;
        for (const auto& node : nodes)
            deleted.insert(requireObject(node).get());
        const auto isDeleted = [&](const Node* node) { return deleted.contains(node); };

        // Every link that leads to a deleted node goes.
        for (const auto& layer : m_layers) {
            for (const auto& node : requireObject(layer)->Nodes()) {
                // This walk also removes links between two deleted nodes, so the evidence set
                // built next holds only nodes that survive.
                requireObject(node)->Links().RemoveIf(
                    [&](const std::shared_ptr<Link>& link) { return isDeleted(requireObject(link)->ConnectionTo.get()); });
            }
        }
        // The deleted nodes' own links stay, but the nodes they lead to no longer list them as
        // parents; nodes of higher-level networks that stood for them become ordinary nodes.
        std::unordered_set<Node*> evidence;
        for (const auto& node : nodes) {
            for (const auto& link : node->Links()) {
                if (const auto& target = requireObject(link)->ConnectionTo)
                    evidence.insert(target.get());
            }
            for (const auto& higherRef : node->HigherLevelNodes) {
                if (const auto higher = higherRef.lock()) {
                    higher->LowerLevelNetwork = nullptr;
                    higher->LowerLevelNode = nullptr;
                    higher->setExternal(false);
                }
            }
        }
        // Parents whose weak reference has expired give null from lock() and are kept, because
        // null is never in the deleted set.
        for (Node* target : evidence)
            target->Parents().RemoveIf([&](const std::weak_ptr<Node>& parent) { return isDeleted(parent.lock().get()); });

        // Out of their layers, each layer in one pass.
        std::unordered_set<Layer*> layers;
        qsizetype outsideLayers = 0;
        for (const auto& node : nodes) {
            if (const auto layer = node->Layer.lock())
                layers.insert(layer.get());
            else
                ++outsideLayers;
        }
        qsizetype removed = 0;
        for (Layer* layer : layers)
            removed += layer->Nodes().RemoveIf([&](const std::shared_ptr<Node>& node) { return isDeleted(node.get()); });
        // The update goes out before the checks below, so the host sees the deletions that did
        // happen even when one node is then reported.
        sendNetworkUpdate();
        if (outsideLayers > 0)
            raiseError(err::ObjectNotSet, QStringLiteral("A node to delete is in no layer."));
        // Deleting three nodes when only two could be found in their layers gives 2 + 0 < 3 and
        // raises; the two found are already gone.
        if (removed + outsideLayers < qsizetype(deleted.size()))
            raiseError(err::SubscriptOutOfRange, QStringLiteral("A node to delete is not in its layer."));
        return true;
    });
}

// --- Selection marks ------------------------------------------------------------------------------

void clsNetwork::nodeMarked(Node& node)
{
    // A node marked again just refreshes its entry, and a new node at a reused address replaces
    // the stale one.
    m_marked.insert_or_assign(&node, node.weak_from_this());
}

void clsNetwork::clearMarks()
{
    // The map is taken whole and left empty, so entries for nodes that have since been deleted or
    // unmarked are dropped as well.
    const auto marked = std::exchange(m_marked, {});
    for (const auto& [address, held] : marked) {
        if (const auto node = held.lock())
            node->setSelected(false);
    }
}

std::vector<std::shared_ptr<Node>> clsNetwork::markedNodes() const
{
    std::vector<std::shared_ptr<Node>> marked;
    for (const auto& [address, held] : m_marked) {
        // Entries for expired or unselected nodes are skipped here but stay in the map until
        // clearMarks.
        if (auto node = held.lock(); node && node->Selected())
            marked.push_back(std::move(node));
    }
    return marked;
}

qint32 clsNetwork::NodeCount()
{
    return trapped(kModule, "NodeCount", qint32(0), [&] {
        qint32 count = 0;
        for (const auto& layer : m_layers)
            count = conv::add32(count, conv::toInt32(static_cast<double>(requireObject(layer)->Nodes().Count())));
        return count;
    });
}

// --- File name, dirty flag, pages ---------------------------------------------------------------

void clsNetwork::setFileName(const QString& strFileName)
{
    trappedVoid(kModule, "FileName", [&] {
        m_fileName = strFileName;
        Saved = false;
        // Names of four characters or fewer, such as ".qkt" alone, change neither Structured nor
        // NetworkType, and neither does an unknown extension. Comparing in upper case makes ".qkb"
        // and ".QKB" the same.
        if (strFileName.size() <= 4)
            return;
        const QString extension = strFileName.right(4).toUpper();
        if (extension == QLatin1String(".QKT")) {
            Structured = true;
            NetworkType = 0;
        } else if (extension == QLatin1String(".QKB") || extension == QLatin1String(".TMP")) {
            Structured = true;
            NetworkType = 1;
        } else if (extension == QLatin1String(".QKS")) {
            Structured = true;
            NetworkType = 2;
        } else if (extension == QLatin1String(".XML")) {
            Structured = false;
        }
    });
}

void clsNetwork::setDirty(bool bDirty)
{
    trappedVoid(kModule, "Dirty", [&] {
        // Clearing the flag only stores it: no edit is counted and the host is not told.
        m_dirty = bDirty;
        if (!bDirty)
            return;
        ++m_edits;
        const auto host = ParentDisplay.lock();
        // The host hears of the edit even when it is not loaded, but stamps are written only while
        // it is loaded, on the host's current network, which may be another network, and on this
        // one.
        if (host)
            host->NetworkEdited();
        if (!host || !host->Loaded())
            return;
        const QString stamp = versionStamp();
        if (const auto current = host->Network())
            current->setVersion(stamp);
        m_version = stamp;
    });
}

std::shared_ptr<Page> clsNetwork::Page()
{
    // A fresh page is made on each call; the fallback result for a failure is a null page.
    return trapped(kModule, "Page", std::shared_ptr<kelvane::Page>(), [&] {
        auto page = std::make_shared<kelvane::Page>();
        page->setNetwork(shared_from_this());
        return page;
    });
}

} // namespace kelvane
