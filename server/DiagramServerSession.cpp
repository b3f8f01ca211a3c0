/*
 * Serves a diagram's read, write and update requests against the knowledge server. Each request is
 * a SOAP request carrying the shared session's key. Reads and writes are posted through the
 * transport, while updates are spooled to disk. post turns any std::exception from the transport
 * into a message to the user and an empty optional, so ServerRead and ServerWrite return empty
 * text instead of throwing. ServerUpdate reports a spool failure itself and always resets the
 * progress bar.
 */
#include "server/DiagramServerSession.h"

#include "model/AbstractProgressBar.h"
#include "platform/RuntimeError.h"
#include "platform/UiServices.h"
#include "server/ServerMessages.h"
#include "server/TavroSession.h"
#include "server/basXMLSOAP.h"

namespace kelvane {

// The transport is built with ServerTransport::kDiagramLimit, and the session pointer is shared
// with whoever else holds it.
DiagramServerSession::DiagramServerSession(std::shared_ptr<TavroSession> session, ServerEndpoint endpoint,
                                           QString spoolFolder)
    : m_session(std::move(session))
    , m_transport(std::move(endpoint), ServerTransport::kDiagramLimit)
    , m_spool(std::move(spoolFolder))
{
}

std::optional<QString> DiagramServerSession::post(const QString& request, AbstractProgressBar* progress)
{
    try {
        // Only std::exception is caught here; anything else thrown by Post propagates to the
        // caller.
        return m_transport.Post(request, progress);
    } catch (const std::exception&) {
        server::TellCannotConnect(toRuntimeError(std::current_exception()));
        return std::nullopt;
    }
}

QString DiagramServerSession::ServerRead(const QString& strGUID, AbstractProgressBar* progress)
{
    const std::optional<QString> reply =
        post(basXMLSOAP::BuildSoapGetFileObject(m_session->SessionKey(), strGUID, QStringLiteral("False")), progress);
    // The user was already told inside post, so the empty text comes back without a second
    // message.
    if (!reply)
        return {};
    const std::optional<QString> document = basXMLSOAP::ReadSoapDocument(*m_session, *reply);
    if (!document)
        TellNoKnowledgeBase();
    return document.value_or(QString());
}

QString DiagramServerSession::ServerWrite(const QString& strGUID, const QString& strXML, AbstractProgressBar* progress)
{
    // A local copy is passed, so whatever the builder does with its argument never reaches strXML.
    QString document = strXML;
    const std::optional<QString> reply =
        post(basXMLSOAP::BuildSoapPutFileObject(m_session->SessionKey(), strGUID, document, QStringLiteral("false")), progress);
    return reply ? basXMLSOAP::ParseSoapResponse(*m_session, *reply) : QString();
}

void DiagramServerSession::ServerUpdate(const QString& strGUID, const QString& strXML, AbstractProgressBar* progress)
{
    QString document = strXML;
    try {
        // Spooling writes nothing to the server now; the catch takes any exception, so an update
        // never throws to the diagram.
        m_spool.Spool(basXMLSOAP::BuildSoapPutFileObject(m_session->SessionKey(), strGUID, document, QStringLiteral("False")));
    } catch (...) {
        // The edit stays in the document; the user learns that its record is missing.
        platform::ui().messageBox(QStringLiteral("The change could not be recorded: ")
                                      + toRuntimeError(std::current_exception()).Description(),
                                  platform::msgbox::Exclamation, platform::applicationTitle());
    }
    // The bar is reset whether or not spooling succeeded; a null progress is allowed.
    if (progress)
        progress->setValue(0);
}

} // namespace kelvane
