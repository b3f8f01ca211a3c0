/*
 * Logs on for the start dialog and lets the user pick and open a knowledge base. logOn first asks
 * MayStartSession, then renews the client GUID so the "tavro.connect" request carries the new one,
 * and hands over to LogOnToSession. Any exception from the requests is turned into a RuntimeError
 * in `failure`, not thrown on. LogOnAndChoose keeps m_connected, so each later call in the run
 * goes straight to the browser, and OpenChoice reads the chosen GUID into the diagram.
 */
#include "server/ServerLogon.h"

#include "platform/RuntimeError.h"
#include "server/ServerMessages.h"
#include "server/TavroSession.h"
#include "server/basXMLRPC.h"
#include "server/frmConnect.h"

#include <QApplication>

namespace kelvane {

ServerLogon::ServerLogon(std::shared_ptr<TavroSession> session, ServerEndpoint endpoint,
                         std::shared_ptr<DiagramServerSession> diagramSession)
    : WindowServer(std::move(session), std::move(endpoint), ServerTransport::kStartDialogLimit, std::move(diagramSession))
{
}

bool ServerLogon::TavroConnect()
{
    // The error is dropped here, so a caller of TavroConnect sees only false.
    std::optional<RuntimeError> failure;
    return logOn(failure);
}

bool ServerLogon::logOn(std::optional<RuntimeError>& failure)
{
    if (!MayStartSession())
        return false;
    m_session->NewClientGUID();
    try {
        PostXMLRPC(basXMLRPC::BuildTavroConnect(*m_session));
        return LogOnToSession();
    } catch (const std::exception&) {
        failure = toRuntimeError(std::current_exception());
        return false;
    }
}

std::optional<ServerChoice> ServerLogon::ChooseInBrowser(QWidget* parent)
{
    const QString listing = RootListing();
    // With no URL function in the endpoint the browser gets an empty URL.
    frmConnect browser(m_endpoint.URL ? m_endpoint.URL() : QString(), listing, parent);
    if (browser.exec() != QDialog::Accepted)
        return std::nullopt;
    return ServerChoice {browser.ChosenGUID(), browser.ChosenPath()};
}

void ServerLogon::ServerConnect(ctlPelnet& diagram, QWidget* parent)
{
    if (const std::optional<ServerChoice> choice = ChooseInBrowser(parent))
        OpenChoice(diagram, choice->GUID, choice->Path, nullptr);
}

bool ServerLogon::LogOnAndChoose(ctlPelnet& diagram, AbstractProgressBar* progress)
{
    // m_connected turns true only after a log-on that worked, so a failed one is tried again on
    // the next call.
    if (!m_connected) {
        std::optional<RuntimeError> failure;
        m_connected = logOn(failure);
        if (!m_connected) {
            // `failure` stays empty when the log-on was refused or answered empty without
            // throwing, and the user then gets the plain message.
            if (failure)
                server::TellCannotConnect(*failure);
            else
                server::TellCannotConnect();
            return false;
        }
    }
    const std::optional<ServerChoice> choice = ChooseInBrowser(QApplication::activeWindow());
    if (!choice)
        return false;
    OpenChoice(diagram, choice->GUID, choice->Path, progress);
    return true;
}

} // namespace kelvane
