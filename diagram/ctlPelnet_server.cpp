// The knowledge-server members: reading, writing and spooling through the program's session,
// and the lower-level networks read from the server.

#include "diagram/ctlPelnet.h"

#include "diagram/AbstractServerSession.h"
#include "diagram/DiagramSupport.h"
#include "model/ErrorTrap.h"
#include "model/Layer.h"
#include "model/xml/basXML.h"
#include "network/BusyPointer.h"
#include "platform/UiServices.h"

namespace kelvane {

using namespace diagramsupport;

// Shows an exclamation box with the application title; nothing else is changed.
void TellNoKnowledgeBase()
{
    platform::ui().messageBox(QStringLiteral("The knowledge server sent no knowledge base."), platform::msgbox::Exclamation,
                              platform::applicationTitle());
}

QString ctlPelnet::ServerRead(const QString& strGUID, AbstractProgressBar* progress)
{
    return trapped(kModule, "ServerRead", QString(), [&] {
        // Without a server session nothing is asked and the answer is an empty string; otherwise
        // the session's answer is passed back unchanged.
        return m_serverSession ? m_serverSession->ServerRead(strGUID, progress) : QString();
    });
}

// The third string argument is not passed on to the session.
QString ctlPelnet::ServerWrite(const QString& strGUID, const QString& strXML, const QString&, AbstractProgressBar* progress)
{
    return trapped(kModule, "ServerWrite", QString(), [&] {
        return m_serverSession ? m_serverSession->ServerWrite(strGUID, strXML, progress) : QString();
    });
}

void ctlPelnet::ServerUpdate(const QString& strGUID, const QString& strXML, const QString&, AbstractProgressBar* progress)
{
    trappedVoid(kModule, "ServerUpdate", [&] {
        // With no session the update is silently skipped.
        if (m_serverSession)
            m_serverSession->ServerUpdate(strGUID, strXML, progress);
    });
}

bool ctlPelnet::LowerLevelNetworksGet(const std::shared_ptr<clsNetwork>& network, AbstractProgressBar* progress)
{
    return trapped(kModule, "LowerLevelNetworksGet", false, [&] {
        const BusyPointer busy;
        // Only external nodes whose lower level is not found yet are fetched; each fetch walks its
        // own network through this method again, so the walk goes depth-first and ends with true.
        forEachNode(*requireObject(network), [&](const std::shared_ptr<Node>& node) {
            if (node->External() && !LowerLevelNetworkFind(node))
                LowerLevelNodeGet(node, progress);
        });
        return true;
    });
}

void ctlPelnet::LowerLevelNodeGet(const std::shared_ptr<Node>& node, AbstractProgressBar* progress)
{
    trappedVoid(kModule, "LowerLevelNodeGet", [&] {
        platform::ui().messageBox(QStringLiteral("should not be here!"), platform::msgbox::OKOnly, platform::applicationTitle());
        const auto network = clsNetwork::create();
        network->setNewGUIDs(NewGUIDs);
        // The new network is attached before its XML is read into it.
        attach(*network);
        QString text = ServerRead(requireObject(node)->ExternalNetworkGUID, progress);
        // Only the kelvanenetwork element of the server's answer is read.
        QString element = basXML::ExtractXMLElement(text, QStringLiteral("kelvanenetwork"));
        network->SerializeInXML(element, progress);
        Networks.Add(network);
        // Added first, the network's Index is its position in Networks: with two networks held, it
        // gets 3.
        network->Index = conv::toInt16(double(Networks.Count()));
        linkToLowerLevel(node, network);
        // Its own external nodes are fetched the same way.
        LowerLevelNetworksGet(network, progress);
    });
}

} // namespace kelvane
