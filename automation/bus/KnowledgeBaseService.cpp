/*
 * Serves the live knowledge base to bus clients. Property accessors and slots forward to the
 * host's live object, and most slots run through serve, so a thrown failure, along with the
 * messages the hidden program did not show, becomes the Failed error. After each served call, and
 * every second, the property values are compared with those last announced to send
 * PropertiesChanged. A Relay advised on the current knowledge base passes every event to relay,
 * which first asks each registered sink for the Cancel while waiting in a local event loop, then
 * emits the signal of the same name. Sinks are kept per client and dropped when their client
 * leaves the bus.
 */
#include "automation/bus/KnowledgeBaseService.h"

#include "automation/macros/AutomationHost.h"
#include "automation/bus/BusClients.h"
#include "automation/bus/BusObjectTree.h"
#include "automation/bus/DBusNames.h"
#include "automation/macros/HiddenProgramUi.h"
#include "automation/objects/DispIds.h"
#include "automation/objects/KnowledgeBase.h"
#include "automation/objects/LinkObject.h"
#include "automation/objects/MenuItem.h"
#include "automation/objects/NodeObject.h"
#include "automation/objects/ObjectModel.h"
#include "model/Link.h"
#include "model/Node.h"
#include "platform/automation/EventConnection.h"
#include "platform/automation/EventSink.h"
#include "shell/ShellGlobals.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QMetaMethod>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

namespace kelvane {

using platform::automation::DispatchObject;
namespace ev = dispid::knowledgebaseevents;

namespace {

// Hands the live knowledge base's events to the service while it lives.
class Relay : public platform::automation::EventSink {
public:
    // The service is held through a QPointer, so events that arrive after the service is destroyed
    // are dropped instead of reaching a dead object.
    explicit Relay(KnowledgeBaseService& service) : m_service(&service) {}
    void onEvent(platform::automation::DispId id, const QString& name, QList<Variant>& arguments) override
    {
        if (m_service)
            m_service->relay(id, name, arguments);
    }

private:
    QPointer<KnowledgeBaseService> m_service;
};

// An event's arguments as they cross the bus: nodes and links by GUID, menu items by name.
QVariantList busArguments(const QList<Variant>& arguments)
{
    QVariantList values;
    for (const Variant& argument : arguments) {
        switch (argument.type()) {
        case Variant::Type::Boolean: values << argument.toBool(); break;
        // Integers cross the bus as short, the type the Cancel and Button parameters of the
        // signals take.
        case Variant::Type::Integer: values << QVariant::fromValue(short(argument.toDouble())); break;
        case Variant::Type::Object: {
            const DispatchObject object = DispatchObject::fromVariant(argument);
            if (const auto node = automation::modelOf<automation::NodeObject>(object)) {
                values << node->GUID;
            } else if (const auto link = automation::modelOf<automation::LinkObject>(object)) {
                const auto from = link->ConnectionFrom.lock();
                // A link takes two bus values, From then To, which is why LinkMouseMove and
                // LinkMouseClick have one parameter more than their event has objects.
                values << (from ? from->GUID : QString()) << (link->ConnectionTo ? link->ConnectionTo->GUID : QString());
            } else if (const auto* item = qobject_cast<MenuItem*>(object.object())) {
                values << item->Name();
            } else {
                // An object of no known kind still takes its place as an empty string, so later
                // arguments keep their positions.
                values << QString();
            }
            break;
        }
        case Variant::Type::Empty: values << QString(); break;
        // Every other type, for example the x and y of MouseMove, goes as a double.
        default: values << argument.toDouble(); break;
        }
    }
    return values;
}

bool carriesCancel(platform::automation::DispId id)
{
    // The events that carry a Cancel have ids in one range, from Load to AfterPrecondition.
    return id >= ev::Load && id <= ev::AfterPrecondition;
}

// How often changes made in the program itself are looked for.
constexpr std::chrono::milliseconds kChangeLook {1000};

// A value larger than this is announced as changed without its value (clients read it when they
// need it): a notice stays far below any bus's limit on the length of a message.
constexpr qsizetype kLargestValueAnnounced = 64 * 1024;

// The bytes a value takes at most on the bus.
qsizetype bytesOnTheBus(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QString)
        return value.toString().size() * 3; // UTF-8 takes at most three bytes for each UTF-16 unit
    if (value.userType() == qMetaTypeId<QList<QDBusObjectPath>>()) {
        qsizetype bytes = 0;
        // Each path counts its own characters plus 8 bytes, for its length and alignment on the
        // bus.
        for (const QDBusObjectPath& path : value.value<QList<QDBusObjectPath>>())
            bytes += path.path().size() + 8;
        return bytes;
    }
    return 8;
}

} // namespace

KnowledgeBaseService::KnowledgeBaseService(AutomationHost& host, QDBusConnection connection, BusClients& clients,
                                           std::chrono::milliseconds sinkTimeLimit)
    : m_host(host)
    , m_connection(std::move(connection))
    , m_sinkTimeLimit(sinkTimeLimit)
    , m_clients(clients)
    , m_objects(std::make_unique<BusObjectTree>(host, clients))
{
    // A client that leaves the bus loses its sink as well, so relay never asks a name that is
    // gone.
    connect(&m_clients, &BusClients::left, this, [this](const QString& client) {
        std::erase_if(m_sinks, [&](const Sink& sink) { return sink.client == client; });
    });
    // The events follow the knowledge base: when another one becomes live, the relay is advised on
    // that one.
    connect(&m_host, &AutomationHost::liveChanged, this, &KnowledgeBaseService::adviseLive);
    adviseLive();
    // The baseline is taken first, so the first timer tick announces only what changed since
    // start, not every property.
    m_announced = propertyValues();
    connect(&m_changes, &QTimer::timeout, this, &KnowledgeBaseService::announceChanges);
    m_changes.start(kChangeLook);
}

KnowledgeBaseService::~KnowledgeBaseService() = default;

void KnowledgeBaseService::noteCaller()
{
    if (calledFromDBus())
        m_clients.note(message());
}

void KnowledgeBaseService::adviseLive()
{
    // Resetting first ends the old advice before the new one is made. current() is used so that
    // nothing is created when no knowledge base exists yet.
    m_events.reset();
    if (const auto knowledgeBase = m_host.current())
        m_events = knowledgeBase->dispatch().advise(std::make_shared<Relay>(*this));
}

// --- Properties and methods: the live knowledge base's -----------------------------------------------

QString KnowledgeBaseService::GUID() const { return m_host.live()->GUID(); }
// Each getter and setter goes through live(), so the first read or write makes the live knowledge
// base; for that reason propertyValues checks current() before reading any of them.
void KnowledgeBaseService::setGUID(const QString& value) { m_host.live()->setGUID(value); }
QString KnowledgeBaseService::FileName() const { return m_host.live()->FileName(); }
void KnowledgeBaseService::setFileName(const QString& value) { m_host.live()->setFileName(value); }
QString KnowledgeBaseService::Status() const { return m_host.live()->Status(); }
void KnowledgeBaseService::setStatus(const QString& value) { m_host.live()->setStatus(value); }
QString KnowledgeBaseService::KBName() const { return m_host.live()->KBName(); }
void KnowledgeBaseService::setKBName(const QString& value) { m_host.live()->setKBName(value); }
QString KnowledgeBaseService::KBDescription() const { return m_host.live()->KBDescription(); }
void KnowledgeBaseService::setKBDescription(const QString& value) { m_host.live()->setKBDescription(value); }
QString KnowledgeBaseService::Author() const { return m_host.live()->Author(); }
void KnowledgeBaseService::setAuthor(const QString& value) { m_host.live()->setAuthor(value); }
QString KnowledgeBaseService::Copyright() const { return m_host.live()->Copyright(); }
void KnowledgeBaseService::setCopyright(const QString& value) { m_host.live()->setCopyright(value); }
short KnowledgeBaseService::NetworkType() const { return m_host.live()->NetworkType(); }
bool KnowledgeBaseService::Visible() const { return m_host.live()->Visible(); }
void KnowledgeBaseService::setVisible(bool value) { m_host.live()->setVisible(value); }
bool KnowledgeBaseService::AutoAnswer() const { return m_host.live()->AutoAnswer(); }
void KnowledgeBaseService::setAutoAnswer(bool value) { m_host.live()->setAutoAnswer(value); }
bool KnowledgeBaseService::ShowAnswer() const { return m_host.live()->ShowAnswer(); }
void KnowledgeBaseService::setShowAnswer(bool value) { m_host.live()->setShowAnswer(value); }
QString KnowledgeBaseService::ScenarioName() const { return m_host.live()->ScenarioName(); }
void KnowledgeBaseService::setScenarioName(const QString& value) { m_host.live()->setScenarioName(value); }
QString KnowledgeBaseService::ScenarioDescription() const { return m_host.live()->ScenarioDescription(); }
void KnowledgeBaseService::setScenarioDescription(const QString& value) { m_host.live()->setScenarioDescription(value); }
QString KnowledgeBaseService::LastModified() const { return m_host.live()->LastModified(); }
void KnowledgeBaseService::setLastModified(const QString& value) { m_host.live()->setLastModified(value); }

QDBusObjectPath KnowledgeBaseService::ApcProject() const
{
    const auto paths = m_objects->pathsOf(QStringLiteral("ApcProject"));
    // With nothing to hand out, the root path "/" is answered, because a D-Bus object path cannot
    // be empty.
    return paths.isEmpty() ? QDBusObjectPath(QStringLiteral("/")) : paths.first();
}

QList<QDBusObjectPath> KnowledgeBaseService::Pages() const { return m_objects->pathsOf(QStringLiteral("Pages")); }
QList<QDBusObjectPath> KnowledgeBaseService::Properties() const { return m_objects->pathsOf(QStringLiteral("Properties")); }
QList<QDBusObjectPath> KnowledgeBaseService::Layers() const { return m_objects->pathsOf(QStringLiteral("Layers")); }

QDBusObjectPath KnowledgeBaseService::Report() const
{
    const auto paths = m_objects->pathsOf(QStringLiteral("Report"));
    return paths.isEmpty() ? QDBusObjectPath(QStringLiteral("/")) : paths.first();
}

QList<QDBusObjectPath> KnowledgeBaseService::MenuItems() const { return m_objects->pathsOf(QStringLiteral("MenuItems")); }

QList<QDBusObjectPath> KnowledgeBaseService::ReportMenuItems() const
{
    return m_objects->pathsOf(QStringLiteral("ReportMenuItems"));
}

template <class Body>
auto KnowledgeBaseService::serve(Body&& body) -> decltype(body())
{
    using Result = decltype(body());
    noteCaller();
    // Notices are held for the whole call and released by the scope guard on every way out,
    // including a return from the middle of the body.
    m_host.holdNotices();
    const auto release = qScopeGuard([&] { m_host.releaseNotices(); });
    const HiddenProgramUi* ui = m_host.hiddenUi();
    // The count taken before the call lets answerFailure pick out only the messages hidden during
    // this call.
    const qsizetype unshownBefore = ui ? ui->unshownCount() : 0;
    QString failure;
    const auto run = [&]() -> Result {
        try {
            return body();
        } catch (...) {
            failure = toRuntimeError(std::current_exception()).Description();
            // A failed body answers a default Result, such as an empty QString; the client gets
            // the error reply instead of this value.
            return Result();
        }
    };
    const auto answerFailure = [&] {
        // The messages the hidden program did not show say best what went wrong.
        if (failure.isEmpty() || !calledFromDBus())
            return;
        const QStringList unshown = ui ? ui->unshownSince(unshownBefore) : QStringList();
        // The unshown messages come first and the failure last, one per line, for example "Cannot
        // read file\nFile not found".
        sendErrorReply(dbusnames::kFailedError, (unshown + QStringList(failure)).join(u'\n'));
    };
    if constexpr (std::is_void_v<Result>) {
        run();
        answerFailure();
        // Changes are announced after the answer has been set up, so they also cover what a
        // failing call changed.
        announceChanges();
    } else {
        Result result = run();
        answerFailure();
        announceChanges();
        return result;
    }
}

QString KnowledgeBaseService::OpenFile(const QString& fileName)
{
    return serve([&] {
        QString name = fileName;
        // OpenFileChecked takes the name by reference and may replace it, for example an empty
        // name with the current file's name; the name it leaves is what the client gets back.
        m_host.live()->OpenFileChecked(name);
        return name;
    });
}

QString KnowledgeBaseService::SaveFile(const QString& fileName)
{
    return serve([&] {
        QString name = fileName;
        m_host.live()->SaveFileChecked(name);
        return name;
    });
}

void KnowledgeBaseService::Refresh() { serve([&] { m_host.live()->Refresh(); }); }
void KnowledgeBaseService::AddLayer() { serve([&] { m_host.live()->AddLayer(); }); }

void KnowledgeBaseService::Quit()
{
    // While the program is shown, the user answers its questions: the client has its answer at once.
    if (!calledFromDBus() || !basGlobal::AutomationMode) {
        serve([&] { m_host.live()->Quit(); });
        return;
    }
    noteCaller();
    // A delayed reply stops Qt answering when this slot returns; answerAfterShutdown sends the
    // answer once QuitThen reports back.
    setDelayedReply(true);
    // The callback may run after the service is gone, so it checks this guard before answering.
    QPointer<KnowledgeBaseService> self(this);
    m_host.live()->QuitThen([self, call = message()](bool ended, const QStringList& unshown) {
        if (self)
            self->answerAfterShutdown(call, ended, unshown);
    });
}

void KnowledgeBaseService::CloseFile()
{
    if (!calledFromDBus() || !basGlobal::AutomationMode) {
        serve([&] { m_host.live()->CloseFile(); });
        return;
    }
    noteCaller();
    setDelayedReply(true);
    QPointer<KnowledgeBaseService> self(this);
    m_host.live()->CloseFileThen([self, call = message()](bool ended, const QStringList& unshown) {
        if (self)
            self->answerAfterShutdown(call, ended, unshown);
    });
}

void KnowledgeBaseService::answerAfterShutdown(const QDBusMessage& call, bool ended, const QStringList& unshown)
{
    // The answer is an error only when the shutdown did not end and hidden messages explain why. A
    // shutdown that did not end and left no message still gets a plain reply.
    if (!ended && !unshown.isEmpty())
        m_connection.send(call.createErrorReply(dbusnames::kFailedError, unshown.join(u'\n')));
    else
        m_connection.send(call.createReply());
    // Only when the program stayed up are the changes looked for; otherwise no announcement is
    // made here.
    if (!ended)
        announceChanges();
}

void KnowledgeBaseService::AppShow() { serve([&] { m_host.live()->AppShow(); }); }
void KnowledgeBaseService::SetTooltipText(const QString& text) { serve([&] { m_host.live()->setTooltipText(text); }); }
void KnowledgeBaseService::SetBackColour(int colour) { serve([&] { m_host.live()->setBackColour(colour); }); }
void KnowledgeBaseService::SetNodeColour(int colour) { serve([&] { m_host.live()->setNodeColour(colour); }); }
void KnowledgeBaseService::SetHighlightColour(int colour) { serve([&] { m_host.live()->setHighlightColour(colour); }); }
void KnowledgeBaseService::SetShadowColour(int colour) { serve([&] { m_host.live()->setShadowColour(colour); }); }

// --- Property changes ------------------------------------------------------------------------------------

QVariantMap KnowledgeBaseService::propertyValues() const
{
    QVariantMap values;
    // Nothing to look at until a knowledge base is live: reading would make one.
    if (!m_host.current())
        return values;
    const QMetaObject& meta = *metaObject();
    // Starting at propertyOffset skips the properties inherited from QObject, such as objectName,
    // so only the bus properties are compared and announced.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        values.insert(QString::fromLatin1(property.name()), property.read(this));
    }
    return values;
}

void KnowledgeBaseService::announceChanges()
{
    const QVariantMap now = propertyValues();
    QVariantMap changed;
    QStringList invalidated;
    for (auto it = now.begin(); it != now.end(); ++it) {
        // A key missing from m_announced reads as an invalid QVariant, so a property seen for the
        // first time counts as changed.
        if (m_announced.value(it.key()) == it.value())
            continue;
        // A string of 30000 UTF-16 units counts as 90000 bytes, above 65536, so it is only named
        // as invalidated.
        if (bytesOnTheBus(it.value()) > kLargestValueAnnounced)
            invalidated << it.key();
        else
            changed.insert(it.key(), it.value());
    }
    // The new values are kept even when no notice can be sent, so changes made while the
    // connection is down are not announced later.
    m_announced = now;
    if ((changed.isEmpty() && invalidated.isEmpty()) || !m_connection.isConnected())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(dbusnames::kKnowledgeBasePath,
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // These are the three arguments PropertiesChanged takes: the interface, the changed values by
    // name, and the names invalidated without values.
    signal.setArguments({dbusnames::kKnowledgeBaseInterface, changed, invalidated});
    if (!m_connection.send(signal))
        qWarning("Automation: the changed properties could not be announced: %s", qPrintable(m_connection.lastError().message()));
}

// --- Event sinks and signals -----------------------------------------------------------------------------

void KnowledgeBaseService::RegisterSink(const QDBusObjectPath& path)
{
    if (!calledFromDBus())
        return;
    // The caller's unique bus name identifies the client, which is the same name BusClients::left
    // reports, so the sink is removed along with the client.
    const QString client = message().service();
    noteCaller();
    // Removing the caller's earlier sink first keeps at most one sink for each client.
    UnregisterSink();
    m_sinks.push_back({client, path.path()});
    m_host.live(); // the events come from the live knowledge base from now on
}

void KnowledgeBaseService::UnregisterSink()
{
    if (!calledFromDBus())
        return;
    const QString client = message().service();
    std::erase_if(m_sinks, [&](const Sink& sink) { return sink.client == client; });
}

void KnowledgeBaseService::relay(platform::automation::DispId id, const QString& name, QList<Variant>& arguments)
{
    QVariantList values = busArguments(arguments);
    // The Cancel is the last argument, so an event without arguments has nothing a sink could set.
    if (carriesCancel(id) && !arguments.isEmpty()) {
        const auto sinks = m_sinks; // a sink may leave while another one answers
        for (const Sink& sink : sinks) {
            const auto cancel = ask(sink, name, values);
            if (!cancel)
                continue;
            Variant& left = arguments.last();
            // The Cancel keeps its kind: a Boolean stays a bool, and any other type is replaced by
            // a 16-bit integer.
            left = left.type() == Variant::Type::Boolean ? Variant(cancel->toBool()) : Variant(qint16(cancel->toInt()));
            // The bus values are updated too, so the next sink is asked with the Cancel the
            // earlier ones left, and the answer of the last sink to answer stands.
            values.last() = left.type() == Variant::Type::Boolean ? QVariant(left.toBool())
                                                                  : QVariant::fromValue(short(left.toDouble()));
        }
    }
    // The signal goes out after every sink was asked and carries the final Cancel.
    emitSignal(name, values);
}

std::optional<QVariant> KnowledgeBaseService::ask(const Sink& sink, const QString& event, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(sink.client, sink.path, dbusnames::kEventSinkInterface, event);
    call.setArguments(arguments);
    // The program keeps running while the client thinks (it may call back), but only so long.
    QDBusPendingCallWatcher answer(m_connection.asyncCall(call, int(m_sinkTimeLimit.count())));
    QEventLoop wait;
    connect(&answer, &QDBusPendingCallWatcher::finished, &wait, &QEventLoop::quit);
    // With the default limit of 2000 ms, this timer ends the wait at 2100 ms, in case the pending
    // call itself never finishes.
    QTimer::singleShot(m_sinkTimeLimit + std::chrono::milliseconds(100), &wait, &QEventLoop::quit);
    // A reply that came back at once needs no wait.
    if (!answer.isFinished())
        wait.exec();
    if (!answer.isFinished() || answer.isError())
        return std::nullopt;
    const QList<QVariant> reply = answer.reply().arguments();
    if (reply.isEmpty())
        return std::nullopt;
    // The Cancel is taken as the first value of the reply; any further values are ignored.
    return reply.first();
}

void KnowledgeBaseService::emitSignal(const QString& name, const QVariantList& arguments)
{
    const QMetaObject& meta = *metaObject();
    // Starting at methodOffset restricts the search to this class's own methods, the signals
    // declared here.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        // A signal is matched by its name and by its parameter count, for example BeforeAnswer
        // with a node GUID and a Cancel.
        if (method.methodType() != QMetaMethod::Signal || method.name() != name.toLatin1() ||
            method.parameterCount() != arguments.size())
            continue;
        // Three slots are enough because no signal declared here has more than three parameters,
        // as LinkMouseClick shows; unused slots stay empty arguments.
        std::array<QGenericArgument, 3> values {};
        std::vector<QVariant> converted;
        // Reserving keeps push_back from reallocating, so the constData pointers already stored in
        // values stay valid.
        converted.reserve(arguments.size());
        for (int k = 0; k < arguments.size() && k < 3; ++k) {
            converted.push_back(arguments.at(k));
            // Each value is converted to the type the signal parameter declares, so that invoke
            // gets the exact type name it expects.
            converted.back().convert(method.parameterMetaType(k));
            values[size_t(k)] = QGenericArgument(converted.back().typeName(), converted.back().constData());
        }
        method.invoke(this, Qt::DirectConnection, values[0], values[1], values[2]);
        return;
    }
}

} // namespace kelvane
