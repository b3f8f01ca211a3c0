#include "automation/bus/AutomationService.h"

#include "automation/bus/ApplicationService.h"
#include "automation/macros/AutomationHost.h"
#include "automation/bus/BusClients.h"
#include "automation/bus/BusObjectTree.h"
#include "automation/bus/BusProperties.h"
#include "automation/bus/DBusNames.h"
#include "automation/objects/KnowledgeBaseWindow.h"
#include "shell/ShellGlobals.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMetaType>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace kelvane {

namespace {

// The properties go through BusProperties, an adaptor of each object.
constexpr auto kExported = QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableSignals |
                           QDBusConnection::ExportAllProperties | QDBusConnection::ExportAdaptors;

// Ends the program once nobody can reach it: while it runs hidden (the automation flag), when
// its last client has left the bus and no other came within a few seconds (a script whose every
// call is a client of its own, gdbus call or dbus-send, finds the program it started), and at
// once when its connection to the bus is lost. Looked at every second: a window shown may be
// hidden again, and the bus may go at any time.
class EndWhenLeftAlone : public QObject {
public:
    EndWhenLeftAlone(AutomationHost& host, BusClients& clients, QDBusConnection connection)
        : m_host(host)
        , m_clients(clients)
        , m_connection(std::move(connection))
    {
        connect(&m_clients, &BusClients::allLeft, this, [this] { m_clientsCame = true; });
        connect(&m_look, &QTimer::timeout, this, &EndWhenLeftAlone::look);
        m_look.start(std::chrono::seconds(1));
    }

private:
    static constexpr std::chrono::seconds kGrace {5};

    void look()
    {
        if (!basGlobal::AutomationMode) {
            m_alone.invalidate();
            return;
        }
        if (!m_connection.isConnected()) {
            end("its connection to the bus was lost");
            return;
        }
        if (!m_clientsCame || !m_clients.isEmpty()) {
            m_alone.invalidate();
            return;
        }
        if (!m_alone.isValid())
            m_alone.start();
        else if (m_alone.hasExpired(std::chrono::milliseconds(kGrace).count()))
            end("the last client has left the bus");
    }

    void end(const char* why)
    {
        m_look.stop();
        m_host.shutdown().request(
            [why](bool ended, const QStringList& unshown) {
                if (ended)
                    return;
                qWarning("Automation: %s: the program ends without saving%s%s", why, unshown.isEmpty() ? "" : ": ",
                         qPrintable(unshown.join(u' ')));
                QCoreApplication::exit(0);
            },
            ShutdownRequest::When::Later);
    }

    AutomationHost& m_host;
    BusClients& m_clients;
    QDBusConnection m_connection;
    QTimer m_look;
    QElapsedTimer m_alone; // since when the hidden program has had no client
    bool m_clientsCame = false;
};

} // namespace

AutomationService::AutomationService(AutomationHost& host, QDBusConnection connection,
                                     std::chrono::milliseconds sinkTimeLimit)
    : m_host(host)
    , m_connection(std::move(connection))
    , m_clients(std::make_unique<BusClients>(m_connection))
    , m_knowledgeBase(std::make_unique<KnowledgeBaseService>(host, m_connection, *m_clients, sinkTimeLimit))
    , m_application(std::make_unique<ApplicationService>(host))
    , m_editor(std::make_unique<EditorService>(host))
{
    qDBusRegisterMetaType<QList<QDBusObjectPath>>();
    for (QObject* object : std::initializer_list<QObject*> {m_knowledgeBase.get(), m_application.get(), m_editor.get()})
        new BusProperties(*object, *m_clients, m_connection); // owned by the object
    if (!m_connection.isConnected()) {
        qWarning("Automation: no bus to offer the knowledge base on: %s", qPrintable(m_connection.lastError().message()));
        return;
    }
    m_registered = m_connection.registerObject(dbusnames::kKnowledgeBasePath, m_knowledgeBase.get(), kExported) &&
                   m_connection.registerObject(dbusnames::kApplicationPath, m_application.get(), kExported) &&
                   m_connection.registerObject(dbusnames::kEditorPath, m_editor.get(), kExported);
    for (const QString& root : BusObjectTree::roots()) {
        m_registered = m_registered && m_connection.registerVirtualObject(dbusnames::kKnowledgeBasePath + u'/' + root,
                                                                          &m_knowledgeBase->objects(),
                                                                          QDBusConnection::SubPath);
    }
    m_registered = m_registered && m_connection.registerVirtualObject(dbusnames::kObjectsPath, &m_knowledgeBase->objects(),
                                                                      QDBusConnection::SubPath);
    m_registered = m_registered && m_connection.registerService(dbusnames::kService);
    if (!m_registered)
        qWarning("Automation: %s could not be offered on the bus: %s", qPrintable(dbusnames::kService),
                 qPrintable(m_connection.lastError().message()));
}

AutomationService::~AutomationService()
{
    if (!m_connection.isConnected())
        return;
    m_connection.unregisterService(dbusnames::kService);
    m_connection.unregisterObject(dbusnames::kObjectsPath);
    for (const QString& root : BusObjectTree::roots())
        m_connection.unregisterObject(dbusnames::kKnowledgeBasePath + u'/' + root);
    for (const QString& path : {dbusnames::kEditorPath, dbusnames::kApplicationPath, dbusnames::kKnowledgeBasePath})
        m_connection.unregisterObject(path);
}

void AutomationService::endProgramWhenLeftAlone()
{
    m_endWhenLeftAlone = std::make_unique<EndWhenLeftAlone>(m_host, *m_clients, m_connection);
}

} // namespace kelvane
