/*
 * Carries the server session, endpoint and transport that a window's requests share. Requests are
 * built by basXMLRPC from the session, posted through m_transport within its time limit, and
 * parsed against the same session. PostXMLRPC lets errors through, TavroDisconnect swallows them
 * into false, and ServerWrite and RootListing tell the user and give an empty string. A read goes
 * through OpenServerDocument, which marks the diagram connected, reads with a progress bar and
 * redraws.
 */
#include "server/WindowServer.h"

#include "diagram/AbstractParentForm.h"
#include "diagram/ctlPelnet.h"
#include "model/AbstractProgressBar.h"
#include "network/BusyPointer.h"
#include "platform/RuntimeError.h"
#include "platform/UiServices.h"
#include "server/DiagramServerSession.h"
#include "server/ServerMessages.h"
#include "server/TavroSession.h"
#include "server/basXMLRPC.h"

namespace kelvane {

WindowServer::WindowServer(std::shared_ptr<TavroSession> session, ServerEndpoint endpoint, int timeLimitSeconds,
                           std::shared_ptr<DiagramServerSession> diagramSession)
    : m_session(std::move(session))
    , m_endpoint(endpoint)
    , m_transport(std::move(endpoint), timeLimitSeconds)
    , m_diagramSession(std::move(diagramSession))
{
}

WindowServer::~WindowServer() = default;

QString WindowServer::PostXMLRPC(const QString& request)
{
    return basXMLRPC::ParseTavroResponse(*m_session, m_transport.Post(request));
}

// Refused while this window's transport waits for a reply, or when the session's user-name check
// fails.
bool WindowServer::MayStartSession() { return !m_transport.Busy() && m_session->CheckUserName(); }

bool WindowServer::LogOnToSession()
{
    // An empty session key stops here, so "tavro.logon" is never sent without one.
    return !m_session->SessionKey().isEmpty() && !PostXMLRPC(basXMLRPC::BuildTavroLogon(*m_session)).isEmpty();
}

bool WindowServer::TavroDisconnect()
{
    try {
        return !PostXMLRPC(basXMLRPC::BuildTavroLogoff(*m_session)).isEmpty();
    } catch (const std::exception&) {
        return false;
    }
}

QString WindowServer::ServerWrite(const QString& guid, const QString& xml, const QString& path, AbstractProgressBar* progress)
{
    const QString request = basXMLRPC::BuildTavroWrite(*m_session, guid, xml, QStringLiteral("false"), path);
    try {
        // Posted directly rather than through PostXMLRPC so the upload can drive `progress`.
        return basXMLRPC::ParseTavroResponse(*m_session, m_transport.Post(request, progress));
    } catch (const std::exception&) {
        server::TellCannotConnect(toRuntimeError(std::current_exception()));
        return {};
    }
}

QString WindowServer::RootListing()
{
    try {
        // An empty GUID asks for the root folder.
        return PostXMLRPC(basXMLRPC::BuildTavroRead(*m_session, QString(), QStringLiteral("false")));
    } catch (const std::exception&) {
        // The browser then shows the server alone.
        server::TellCannotConnect(toRuntimeError(std::current_exception()));
        return {};
    }
}

bool WindowServer::ServerRead(ctlPelnet& diagram, const QString& guid, AbstractProgressBar* progress)
{
    // Without a diagram session of its own, the diagram keeps whichever it already has.
    if (m_diagramSession)
        diagram.setServerSession(m_diagramSession);
    return OpenServerDocument(diagram, guid, progress);
}

void WindowServer::OpenChoice(ctlPelnet& diagram, const QString& guid, const QString& path, AbstractProgressBar* progress)
{
    // The caption changes only when the read worked and the diagram has a parent form.
    if (ServerRead(diagram, guid, progress) && diagram.ParentForm)
        diagram.ParentForm->setCaption(path);
}

bool OpenServerDocument(ctlPelnet& diagram, const QString& guid, AbstractProgressBar* progress)
{
    const BusyPointer busy;
    // Without a progress bar from the caller, the parent form's own is used when there is one.
    if (!progress && diagram.ParentForm)
        progress = diagram.ParentForm->ProgressBar1();
    // Set before the read and left set even when the read fails.
    diagram.Connected = true;
    const bool opened = diagram.ServerConnect(guid, progress);
    // Lets the user interface catch up between reading and drawing; the diagram is redrawn whether
    // or not the read worked.
    platform::ui().yield();
    diagram.DrawNetwork();
    platform::ui().yield();
    return opened;
}

} // namespace kelvane
