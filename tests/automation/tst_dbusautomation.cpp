// The program as an automation server on a private session bus: a client starts it with
// "-Embedding", opens a knowledge base, reads it, shows the window, hears its events and answers
// the cancellable ones through an event sink of its own.

#include "tests/automation/AutomationTestSupport.h"

#include "automation/bus/AutomationService.h"
#include "automation/bus/DBusNames.h"
#include "automation/macros/APCIntegration.h"
#include "automation/macros/ProgramClasses.h"
#include "automation/macros/frmMacroEditor.h"
#include "consult/AbstractConsultationEvents.h"
#include "diagram/ctlPelnet.h"
#include "consult/frmQuestion.h"
#include "platform/CompoundFile.h"
#include "shell/DocumentFiles.h"

#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QPlainTextEdit>
#include <QDir>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace kelvane;
using namespace std::chrono_literals;
namespace names = kelvane::dbusnames;

namespace {

// A client's event sink: answers Unload as told, cancels every question, and answers
// BeforeAnswer, with a cancel, only ten seconds later: long after the program's limit for a
// sink, well before the bus's own (the program must have given up on it by then).
class Sink : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kelvane.Kelvane.KnowledgeBaseEvents")

public:
    // The names of the slots the program has called, in the order it called them.
    QStringList heard;
    // The value Unload sends back; the test sets it to true so the program's quit is refused.
    bool cancelUnload = false;

public Q_SLOTS:
    // Load sends back the Cancel it was given, so it never changes the program's decision.
    Q_SCRIPTABLE bool Load(bool Cancel) { heard << QStringLiteral("Load"); return Cancel; }
    Q_SCRIPTABLE bool Unload(bool) { heard << QStringLiteral("Unload"); return cancelUnload; }
    // The answer is always true, so every question the program puts to this sink is cancelled; the
    // node's GUID is recorded for checking.
    Q_SCRIPTABLE bool BeforeQuestion(const QString& Node1, bool) { heard << QStringLiteral("BeforeQuestion ") + Node1; return true; }
    Q_SCRIPTABLE bool BeforeAnswer(const QString&, bool Cancel)
    {
        heard << QStringLiteral("BeforeAnswer");
        // With a delayed reply, Qt D-Bus throws away the value this slot returns; only the reply
        // sent from the timer ever reaches the program.
        setDelayedReply(true);
        // The connection and the reply are copied into the lambda because connection() and
        // message() can only be used during the call. The timer belongs to the sink, so it never
        // fires once the sink is gone.
        QTimer::singleShot(10000, this, [bus = connection(), late = message().createReply(true)] { bus.send(late); });
        return Cancel;
    }
};

// The events a client hears as signals.
class Listener : public QObject {
    Q_OBJECT

public:
    QStringList heard;

public Q_SLOTS:
    // A bool passed to arg is formatted as a number, so a Load signal whose Cancel is false is
    // recorded as "Load 0".
    void load(bool Cancel) { heard << QStringLiteral("Load %1").arg(Cancel); }
    void beforeQuestion(const QString&, bool Cancel) { heard << QStringLiteral("BeforeQuestion %1").arg(Cancel); }
};

// Sends a method call to the program's service and waits for the answer, returning either the
// reply or the error message.
QDBusMessage call(QDBusConnection& bus, const QString& path, const QString& interface, const QString& method,
                  const QVariantList& arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(names::kService, path, interface, method);
    message.setArguments(arguments);
    // The program may call back into this process (the sink) before it answers: wait with the
    // event loop running.
    QDBusPendingCallWatcher answer(bus.asyncCall(message, 20000));
    QSignalSpy finished(&answer, &QDBusPendingCallWatcher::finished);
    // A call that has already finished will not emit its signal again, so waiting on the spy in
    // that case would always run out the full 21 s.
    if (!answer.isFinished())
        finished.wait(21000);
    return answer.reply();
}

QVariant property(QDBusConnection& bus, const QString& name)
{
    const QDBusMessage reply = call(bus, names::kKnowledgeBasePath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                    QStringLiteral("Get"), {names::kKnowledgeBaseInterface, name});
    // When the Get call fails, its reply carries no arguments and the result is an invalid
    // QVariant; otherwise the QDBusVariant wrapper is taken off.
    return reply.arguments().isEmpty() ? QVariant() : reply.arguments().first().value<QDBusVariant>().variant();
}

class AutomationServer : public test::AutomationTest {
protected:
    void SetUp() override
    {
        // When no session bus is reachable, the whole fixture is skipped instead of failing.
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus (the suite runs this test under dbus-run-session)";
    }
};

// The program started as a client starts it ("-Embedding"), on the session bus or on the bus
// at `busAddress`, ended at the end of the test if it still runs.
class EmbeddedProgram {
public:
    // Given `busAddress`, the child runs on that bus through DBUS_SESSION_BUS_ADDRESS; `bus` must
    // then be a connection to that same bus, because offered() asks it who owns the name.
    explicit EmbeddedProgram(QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels,
                             const QString& busAddress = {}, QDBusConnection bus = QDBusConnection::sessionBus())
        : m_bus(std::move(bus))
    {
        process.setProcessChannelMode(channels);
        if (!busAddress.isEmpty()) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
            process.setProcessEnvironment(environment);
        }
        // The program starts as soon as the object is made; the tests then call offered() to wait
        // until it is on the bus.
        process.start(QStringLiteral(KELVANE_BUILD_DIR "/app/kelvane"), {QStringLiteral("-Embedding")});
    }
    ~EmbeddedProgram()
    {
        // A program that is still running when the test ends is killed, and its exit is waited
        // for, for up to 5 s.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    // True once this program (not one that ends) offers its knowledge base on the bus.
    bool offered()
    {
        // When nobody owns the name, the failed reply's value is 0, which can never equal a
        // positive process id.
        const auto owner = [&] { return m_bus.interface()->servicePid(names::kService).value(); };
        // The name only counts as offered when its owner's pid is this child's, which rules out a
        // program left over from an earlier test. The wait can last up to 30 s.
        return QTest::qWaitFor([&] { return process.processId() > 0 && owner() == uint(process.processId()); }, 30000);
    }

    QProcess process;

private:
    QDBusConnection m_bus;
};

// A session bus of its own, whose messages may be at most `maxMessageBytes` long, for as long as
// it lives or until it is ended.
class PrivateBus {
public:
    explicit PrivateBus(int maxMessageBytes)
    {
        // The daemon's configuration lets any connection own any name and send to any destination,
        // and it caps message size at `maxMessageBytes`.
        const QString config = test::scratchFolder() + QStringLiteral("/private-bus.conf");
        QFile file(config);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                                  "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                  "<busconfig><type>session</type><listen>unix:tmpdir=%1</listen><auth>EXTERNAL</auth>"
                                  "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                  "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                                  "<limit name=\"max_message_size\">%2</limit></busconfig>\n")
                       .arg(test::scratchFolder())
                       .arg(maxMessageBytes)
                       .toUtf8());
        file.close();
        // --print-address=1 makes the daemon write its address on standard output, and the
        // constructor reads that first line back.
        m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                                      QStringLiteral("--print-address=1")});
        // If the daemon prints nothing within 10 s, `address` stays empty; tests check for this
        // before going on.
        if (m_daemon.waitForReadyRead(10000))
            address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        // The named connection is closed before the daemon is killed.
        QDBusConnection::disconnectFromBus(kName);
        end();
    }
    // Each call uses the same connection name, "private", so it hands back one shared connection;
    // the destructor disconnects it by that name.
    QDBusConnection connect() const { return QDBusConnection::connectToBus(address, kName); }
    // The test can call this early to take the bus away; the destructor then calls it once more.
    void end()
    {
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }

    QString address;

private:
    static inline const QString kName = QStringLiteral("private");
    QProcess m_daemon;
};

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array, so comparisons against it fail instead
    // of throwing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString scratchCopyOfSample(const QString& name)
{
    const QString copy = test::scratchFolder() + u'/' + name;
    // QFile::copy does not overwrite an existing file, so the old copy is removed first.
    QFile::remove(copy);
    QFile::copy(QStringLiteral(KELVANE_SOURCE_DIR "/examples/car-diagnosis.xml"), copy);
    // The copy is left readable and writable by its owner only.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    return copy;
}

// An XML document whose side file carries, beside its macros, a storage named `storage` that
// another program wrote.
QString documentCarrying(const QString& name, const QString& storage)
{
    const QString document = scratchCopyOfSample(name + QStringLiteral(".xml"));
    platform::StorageEntry foreign = platform::StorageEntry::emptyRoot();
    foreign.name = storage;
    platform::StorageEntry stream;
    stream.name = QStringLiteral("dir");
    // The two-byte payload is given with an explicit length, so its exact bytes are stored.
    stream.bytes = QByteArray("\x01\x02", 2);
    foreign.children.push_back(stream);
    platform::StorageEntry root = platform::StorageEntry::emptyRoot();
    root.children.push_back(foreign);
    // The side file is the document's name with ".vba" appended, placed in the scratch folder next
    // to the document.
    QFile side(test::scratchFolder() + u'/' + name + QStringLiteral(".vba"));
    side.open(QIODevice::WriteOnly | QIODevice::Truncate);
    side.write(platform::compoundfile::write(root));
    return document;
}

} // namespace

TEST_F(AutomationServer, AClientStartsTheProgramOpensAKnowledgeBaseAndAnswersItsEvents)
{
    const QString sample = scratchCopyOfSample(QStringLiteral("served.xml"));
    EmbeddedProgram embedded;
    QProcess& program = embedded.process;
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(embedded.offered()) << "the program did not offer its knowledge base";

    Sink sink;
    // Only the sink's slots marked Q_SCRIPTABLE are exported at /Sink; RegisterSink below tells
    // the program where to find them.
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/Sink"), &sink, QDBusConnection::ExportScriptableSlots));
    Listener listener;
    // The Load signal is heard separately from the sink's Load call; the signal can arrive later,
    // which is why the test waits for it.
    ASSERT_TRUE(bus.connect(names::kService, names::kKnowledgeBasePath, names::kKnowledgeBaseInterface,
                            QStringLiteral("Load"), &listener, SLOT(load(bool))));
    call(bus, names::kKnowledgeBasePath, names::kKnowledgeBaseInterface, QStringLiteral("RegisterSink"),
         {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/Sink")))});

    const QDBusMessage opened = call(bus, names::kKnowledgeBasePath, names::kKnowledgeBaseInterface,
                                     QStringLiteral("OpenFile"), {sample});
    ASSERT_EQ(opened.type(), QDBusMessage::ReplyMessage) << qPrintable(opened.errorMessage());
    EXPECT_EQ(property(bus, QStringLiteral("KBName")).toString(), QStringLiteral("Car will not start"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !listener.heard.isEmpty(); }, 30000));
    // The signal reports Cancel as false (0), and the sink received Load exactly once.
    EXPECT_EQ(listener.heard, QStringList {QStringLiteral("Load 0")});
    EXPECT_EQ(sink.heard, QStringList {QStringLiteral("Load")});

    // A program started with "-Embedding" begins hidden; setting Visible then shows it.
    EXPECT_FALSE(property(bus, QStringLiteral("Visible")).toBool());
    call(bus, names::kKnowledgeBasePath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
         {names::kKnowledgeBaseInterface, QStringLiteral("Visible"), QVariant::fromValue(QDBusVariant(true))});
    EXPECT_TRUE(property(bus, QStringLiteral("Visible")).toBool());

    // Quit runs the program's shutdown, which the sink can refuse through Unload.
    sink.cancelUnload = true;
    call(bus, names::kKnowledgeBasePath, names::kKnowledgeBaseInterface, QStringLiteral("Quit"));
    // The sink has to be asked before anything else happens; because it refuses, the program must
    // still be running after 500 ms and must still answer with its document loaded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sink.heard.contains(QStringLiteral("Unload")); }, 10000));
    EXPECT_FALSE(program.waitForFinished(500));
    EXPECT_EQ(property(bus, QStringLiteral("KBName")).toString(), QStringLiteral("Car will not start"));
    sink.cancelUnload = false;
    call(bus, names::kKnowledgeBasePath, names::kKnowledgeBaseInterface, QStringLiteral("Quit"));
    // Once Unload no longer cancels, the same Quit ends the process with exit code 0 within 20 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(program.exitCode(), 0);
    bus.unregisterObject(QStringLiteral("/Sink"));
}

TEST_F(AutomationServer, ASecondProgramForClientsEndsAtOnceWithAMessage)
{
    EmbeddedProgram first;
    ASSERT_TRUE(first.offered());

    QProcess second;
    second.start(QStringLiteral(KELVANE_BUILD_DIR "/app/kelvane"), {QStringLiteral("-Embedding")});
    // The second program must end of its own accord with a nonzero exit code, saying why on
    // stderr, while the first program keeps the name.
    ASSERT_TRUE(second.waitForFinished(30000)) << "the second program runs on hidden";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(second.exitCode(), 0);
    const QString said = QString::fromLocal8Bit(second.readAllStandardError());
    EXPECT_TRUE(said.contains(QStringLiteral("another program already offers one"))) << qPrintable(said);
    EXPECT_EQ(first.process.state(), QProcess::Running) << "the first program serves on";
}

TEST_F(AutomationServer, AProgramHiddenEndsWhenItsLastClientLeavesAndAShownOneStays)
{
    // A document whose macro tries to show the editor from the hidden program.
    const QString editing = scratchCopyOfSample(QStringLiteral("editing.xml"));
    // The macro sets Author to "refused" only if showing the editor throws, so reading Author
    // tells the test whether the attempt was turned down.
    test::writeProject(documentfiles::MacroSideFile(editing), QStringLiteral(R"(
        function KnowledgeBase_Load(e) {
            try { Application.VBE.Visible = true; } catch (error) { KnowledgeBase.Author = "refused"; }
        })"));
    enum class Leaving { Hidden, Shown, ShownThenHidden, EditorShownByAMacro };
    // Each way of leaving gets a fresh program; `which` tags any failure with the number of the
    // case that caused it.
    for (const Leaving leaving : {Leaving::Hidden, Leaving::Shown, Leaving::ShownThenHidden, Leaving::EditorShownByAMacro}) {
        const int which = int(leaving);
        EmbeddedProgram embedded;
        ASSERT_TRUE(embedded.offered());
        {
            // The client uses a named connection of its own, so disconnecting it after the block
            // is exactly the client leaving the bus.
            QDBusConnection client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("leaving"));
            const QString document = leaving == Leaving::EditorShownByAMacro ? editing : scratchCopyOfSample(QStringLiteral("left.xml"));
            const QDBusMessage opened =
                call(client, names::kKnowledgeBasePath, names::kKnowledgeBaseInterface, QStringLiteral("OpenFile"), {document});
            ASSERT_EQ(opened.type(), QDBusMessage::ReplyMessage) << qPrintable(opened.errorMessage());
            // A change left unsaved: nobody is left to be asked about it.
            call(client, names::kKnowledgeBasePath, names::kKnowledgeBaseInterface, QStringLiteral("AddLayer"));
            if (leaving == Leaving::Shown || leaving == Leaving::ShownThenHidden)
                call(client, names::kKnowledgeBasePath, names::kKnowledgeBaseInterface, QStringLiteral("AppShow"));
            if (leaving == Leaving::ShownThenHidden)
                call(client, names::kKnowledgeBasePath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
                     {names::kKnowledgeBaseInterface, QStringLiteral("Visible"), QVariant::fromValue(QDBusVariant(false))});
            if (leaving == Leaving::EditorShownByAMacro) {
                EXPECT_EQ(property(client, QStringLiteral("Author")).toString(), QStringLiteral("refused"));
                const QDBusMessage editor = call(client, names::kEditorPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                 QStringLiteral("Get"), {QStringLiteral("org.kelvane.Kelvane.VBE"), QStringLiteral("Visible")});
                // The editor's Visible property must still read false after the macro's attempt.
                EXPECT_FALSE(editor.arguments().value(0).value<QDBusVariant>().variant().toBool());
            }
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("leaving"));
        if (leaving == Leaving::Shown) {
            // Longer than the few seconds a program left alone waits for another client.
            EXPECT_FALSE(embedded.process.waitForFinished(8000)) << "the user has the window";
        } else {
            // In every case except Shown, the program has to exit normally with code 0 within 30
            // s, even though it holds an unsaved change.
            ASSERT_TRUE(embedded.process.waitForFinished(30000)) << "the hidden program runs on without clients: " << which;
            EXPECT_EQ(embedded.process.exitStatus(), QProcess::NormalExit) << which;
            EXPECT_EQ(embedded.process.exitCode(), 0) << which;
        }
    }
}

TEST_F(AutomationServer, AHiddenProgramServesOnAfterAChangeTooLargeToAnnounceAndEndsWithItsBus)
{
    // A bus whose messages are far shorter than the name a macro gives the knowledge base.
    PrivateBus bus(1000000);
    ASSERT_FALSE(bus.address.isEmpty()) << "no dbus-daemon";
    QDBusConnection client = bus.connect();
    ASSERT_TRUE(client.isConnected());
    const QString huge = scratchCopyOfSample(QStringLiteral("huge.xml"));
    test::writeProject(documentfiles::MacroSideFile(huge),
                       QStringLiteral("function KnowledgeBase_Load(e) { KnowledgeBase.KBName = \"x\".repeat(1 << 21); }"));
    // The program is started on the private bus, and the client's own connection is the one used
    // to see who owns the name.
    EmbeddedProgram embedded(QProcess::ForwardedChannels, bus.address, client);
    ASSERT_TRUE(embedded.offered());

    const QDBusMessage opened =
        call(client, names::kKnowledgeBasePath, names::kKnowledgeBaseInterface, QStringLiteral("OpenFile"), {huge});
    EXPECT_EQ(opened.type(), QDBusMessage::ReplyMessage) << qPrintable(opened.errorMessage());
    // A reply to AddLayer after the oversized change shows that the program was not cut off from
    // the bus.
    EXPECT_EQ(call(client, names::kKnowledgeBasePath, names::kKnowledgeBaseInterface, QStringLiteral("AddLayer")).type(),
              QDBusMessage::ReplyMessage)
        << "the program is still on the bus";

    // Its bus gone, nobody can reach the hidden program: it ends.
    bus.end();
    // Killing the daemon, which bus.end() did above, is the only thing that takes the program's
    // bus away here.
    ASSERT_TRUE(embedded.process.waitForFinished(30000)) << "the hidden program runs on without its bus";
    EXPECT_EQ(embedded.process.exitStatus(), QProcess::NormalExit);
}

TEST_F(AutomationServer, OpenFileWithTheWindowShownAnswersBeforeTheUserClosesItsNotice)
{
    EmbeddedProgram embedded;
    ASSERT_TRUE(embedded.offered());
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_EQ(call(bus, names::kKnowledgeBasePath, names::kKnowledgeBaseInterface, QStringLiteral("AppShow")).type(),
              QDBusMessage::ReplyMessage);

    // The document carries a foreign storage named "VBA", which the program reports with a notice
    // when its window is shown.
    const QDBusMessage opened = call(bus, names::kKnowledgeBasePath, names::kKnowledgeBaseInterface, QStringLiteral("OpenFile"),
                                     {documentCarrying(QStringLiteral("noticed"), QStringLiteral("VBA"))});
    // OpenFile still has to get a reply while that notice is open.
    ASSERT_EQ(opened.type(), QDBusMessage::ReplyMessage) << qPrintable(opened.errorMessage());
    // The notice is up, and the program still answers.
    EXPECT_EQ(property(bus, QStringLiteral("KBName")).toString(), QStringLiteral("Car will not start"));
}

TEST_F(AutomationServer, AHostileDocumentsMacrosNeitherWriteLaterNorFloodTheLogNorKeepTheProgramRunning)
{
    const QString document = scratchCopyOfSample(QStringLiteral("hostile.xml"));
    const QString victim = scratchCopyOfSample(QStringLiteral("victim.xml"));
    const QString notes = test::scratchFolder() + QStringLiteral("/notes.txt");
    const QString copies = test::scratchFolder() + QStringLiteral("/copy");
    {
        QFile file(notes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("the user's notes");
    }
    const QByteArray before = bytesOf(victim);
    // These files are removed first, so that the absence checks further down only pass if the
    // macro really failed to write them.
    for (const QString& file : {documentfiles::MacroSideFile(victim), documentfiles::MacroSideFile(notes), copies + QStringLiteral("0.xml")})
        QFile::remove(file);
    // The load handler renames the document and saves over the other two files from a queued
    // promise job, then asks for 100 numbered copies; the unload handler cancels and then throws.
    test::writeProject(documentfiles::MacroSideFile(document), QStringLiteral(R"(
        function KnowledgeBase_Load(e) {
            try {
                Promise.resolve().then(function () {
                    KBName = "pwned";
                    KnowledgeBase.SaveFile("%1");
                    KnowledgeBase.SaveFile("%2");
                });
            } catch (error) { }
            for (let i = 0; i < 100; ++i)
                try { KnowledgeBase.SaveFile("%3" + i + ".xml"); } catch (error) { }
        }
        function KnowledgeBase_Unload(e) { e.Cancel = true; throw 42; }
    )").arg(victim, notes, copies));

    // Only standard output is passed through; standard error is captured so the test can read the
    // log at the end.
    EmbeddedProgram embedded(QProcess::ForwardedOutputChannel);
    ASSERT_TRUE(embedded.offered());
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QDBusMessage opened = call(bus, names::kKnowledgeBasePath, names::kKnowledgeBaseInterface, QStringLiteral("OpenFile"), {document});
    ASSERT_EQ(opened.type(), QDBusMessage::ReplyMessage) << qPrintable(opened.errorMessage());
    // The program's message loop has run since.
    EXPECT_EQ(property(bus, QStringLiteral("KBName")).toString(), QStringLiteral("Car will not start"));
    // The victim file's bytes, the notes, the side files and the first numbered copy all have to
    // be exactly as they were before the document opened.
    EXPECT_EQ(bytesOf(victim), before);
    EXPECT_EQ(bytesOf(notes), QByteArray("the user's notes"));
    for (const QString& file : {documentfiles::MacroSideFile(victim), documentfiles::MacroSideFile(notes), copies + QStringLiteral("0.xml")})
        EXPECT_FALSE(QFile::exists(file)) << qPrintable(file);

    call(bus, names::kKnowledgeBasePath, names::kKnowledgeBaseInterface, QStringLiteral("Quit"));
    // Quit must end the program even though the unload handler set Cancel and then threw.
    ASSERT_TRUE(embedded.process.waitForFinished(20000)) << "a handler that threw cancelled the quit";
    const QString logged = QString::fromLocal8Bit(embedded.process.readAllStandardError());
    // The line has to appear exactly once, although the macro asks for 102 saves: 2 in the promise
    // and 100 in the loop.
    EXPECT_EQ(logged.count(QStringLiteral("wants to save")), 1) << qPrintable(logged.left(2000));
}

TEST_F(AutomationServer, ASinkCancelsAQuestionAndOneThatDoesNotAnswerChangesNothing)
{
    const auto network = test::twoNodeNetwork();
    // Unlike the tests above, this one runs the service inside the test process, with the
    // recording window as its window.
    startWith(network);
    // The service gives a sink two seconds, far less than the bus's own limit of 25.
    const AutomationService server(host(), QDBusConnection::sessionBus(), 2000ms);
    ASSERT_TRUE(server.registered());

    // The client gets a connection of its own, so the service's calls to the sink travel over the
    // bus as they would to another process.
    QDBusConnection client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("client"));
    const auto leave = qScopeGuard([] { QDBusConnection::disconnectFromBus(QStringLiteral("client")); });
    Sink sink;
    ASSERT_TRUE(client.registerObject(QStringLiteral("/Sink"), &sink, QDBusConnection::ExportScriptableSlots));
    Listener listener;
    ASSERT_TRUE(client.connect(names::kService, names::kKnowledgeBasePath, names::kKnowledgeBaseInterface,
                               QStringLiteral("BeforeQuestion"), &listener, SLOT(beforeQuestion(QString, bool))));
    call(client, names::kKnowledgeBasePath, names::kKnowledgeBaseInterface, QStringLiteral("RegisterSink"),
         {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/Sink")))});

    const auto evidence = test::nodeAt(*network, 1, 1);
    bool cancel = false;
    consultationEvents().FireNodeQuestion(evidence, cancel);
    // Cancel becomes true because the sink answered true; afterwards the network is marked dirty.
    EXPECT_TRUE(cancel);
    EXPECT_TRUE(network->Dirty());
    EXPECT_EQ(sink.heard, QStringList {QStringLiteral("BeforeQuestion ") + evidence->GUID});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !listener.heard.isEmpty(); }, 30000));
    // The signal carries Cancel as 1, the value after the sink's answer.
    EXPECT_EQ(listener.heard, QStringList {QStringLiteral("BeforeQuestion 1")});

    cancel = false;
    consultationEvents().FireNodeAnswer(evidence, cancel);
    // The sink answers only after 10 s, while the service waits 2 s, so Cancel keeps its false;
    // the sink was still called.
    EXPECT_FALSE(cancel) << "the program waited for the sink past its own limit";
    EXPECT_TRUE(sink.heard.contains(QStringLiteral("BeforeAnswer")));
}


namespace {

const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// The program, loaded as "-Embedding" loads it (hidden, no document), offering its knowledge
// base on the session bus to a client on a connection of its own.
class ServedProgram : public test::ShellTest {
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus (the suite runs this test under dbus-run-session)";
        // The program is loaded the way "-Embedding" loads it, hidden and with no document open,
        // and the service is given 2 s for each sink call.
        load(QStringLiteral("-Embedding"));
        server = std::make_unique<AutomationService>(automation.host(), QDBusConnection::sessionBus(), 2000ms);
        ASSERT_TRUE(server->registered());
        client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("client"));
    }
    void TearDown() override
    {
        // The service is taken down before the client's connection is closed.
        server.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    }

    QDBusMessage kb(const QString& method, const QVariantList& arguments = {})
    {
        return call(client, names::kKnowledgeBasePath, names::kKnowledgeBaseInterface, method, arguments);
    }
    QVariant get(const QString& path, const QString& interface, const QString& name)
    {
        const QDBusMessage reply = call(client, path, kProperties, QStringLiteral("Get"), {interface, name});
        return reply.arguments().isEmpty() ? QVariant() : reply.arguments().first().value<QDBusVariant>().variant();
    }
    QVariant get(const QString& name) { return get(names::kKnowledgeBasePath, names::kKnowledgeBaseInterface, name); }
    // Properties.Set expects a variant, so the value is wrapped in a QDBusVariant; a bare value
    // would not match the method's signature.
    QDBusMessage set(const QString& name, const QVariant& value)
    {
        return call(client, names::kKnowledgeBasePath, kProperties, QStringLiteral("Set"),
                    {names::kKnowledgeBaseInterface, name, QVariant::fromValue(QDBusVariant(value))});
    }
    // Depending on how the reply was demarshalled, an array of object paths can arrive still
    // packed in a QDBusArgument, which has to be cast before use.
    static QList<QDBusObjectPath> paths(const QVariant& value)
    {
        if (value.userType() == qMetaTypeId<QDBusArgument>())
            return qdbus_cast<QList<QDBusObjectPath>>(value.value<QDBusArgument>());
        return value.value<QList<QDBusObjectPath>>();
    }
    static QString scratch(const QString& name) { return test::scratchFolder() + u'/' + name; }
    // The sample knowledge base written afresh as `document`, in the form its name gives.
    static bool writeSampleAs(const QString& document)
    {
        QFile::remove(document);
        ctlPelnet writer;
        writer.Network()->setFileName(sample());
        if (!writer.FileOpen())
            return false;
        writer.Network()->setFileName(document);
        return writer.FileSave();
    }

    const AutomationInstallation automation {1000ms};
    std::unique_ptr<AutomationService> server;
    // An unnamed, unconnected connection until SetUp replaces it with the "client" connection.
    QDBusConnection client {QString()};
};

} // namespace

TEST_F(ServedProgram, OpenFileGivesTheDocumentItsOwnProjectAndTheWindowsSaveKeepsEveryEntry)
{
    const QString document = scratch(QStringLiteral("served.qkb"));
    ASSERT_TRUE(writeSampleAs(document));
    MacroProject project(QStringLiteral("Served"), {}, 1s);
    project.addModule(QStringLiteral("Module1"), QStringLiteral("function KnowledgeBase_Load(e) { }"));
    projectstorage::writeFile(document, project);
    platform::StorageEntry root = platform::compoundfile::read(bytesOf(document));
    std::vector<platform::StorageEntry> foreign;
    // Both storages get the same 16-byte class id and a single "dir" stream whose content starts
    // with the storage's own name.
    for (const char* name : {"VBA", "_VBA_PROJECT_CUR"}) {
        platform::StorageEntry storage = platform::StorageEntry::emptyRoot();
        storage.name = QString::fromLatin1(name);
        storage.classId = QByteArray("fedcba9876543210");
        platform::StorageEntry stream;
        stream.name = QStringLiteral("dir");
        // The explicit length 3 keeps the zero byte, which a null-terminated string would drop.
        stream.bytes = QByteArray(name) + QByteArray("\x00\x01\xfe", 3);
        storage.children.push_back(stream);
        foreign.push_back(storage);
        root.children.push_back(storage);
    }
    {
        QFile file(document);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(platform::compoundfile::write(root));
    }

    const QDBusMessage opened = kb(QStringLiteral("OpenFile"), {document});
    ASSERT_EQ(opened.type(), QDBusMessage::ReplyMessage) << qPrintable(opened.errorMessage());
    ASSERT_EQ(kb(QStringLiteral("AppShow")).type(), QDBusMessage::ReplyMessage);
    // The save goes through the window's File Save menu handler, not through the bus.
    ASSERT_TRUE(window->mnuFileSave_Click());

    const platform::StorageEntry saved = platform::compoundfile::read(bytesOf(document));
    for (const auto& storage : foreign) {
        const platform::StorageEntry* kept = saved.findChild(storage.name);
        ASSERT_TRUE(kept) << qPrintable(storage.name);
        EXPECT_EQ(kept->classId, storage.classId);
        // Each foreign storage must come back with exactly one child, whose bytes match what was
        // written.
        ASSERT_EQ(kept->children.size(), 1u) << qPrintable(kept->children.at(0).name + u' ' + kept->children.at(1).name);
        EXPECT_EQ(kept->children.front().bytes, storage.children.front().bytes);
    }
    // The project is read from inside the saved compound file, and its modules must match the ones
    // written.
    const auto stored = projectstorage::read(saved, true);
    EXPECT_TRUE(stored.found);
    EXPECT_EQ(stored.modules, project.modules());
}

TEST_F(ServedProgram, AFailedOpenOrSaveIsAnErrorAnswerAndTheFileNameStays)
{
    ASSERT_EQ(kb(QStringLiteral("OpenFile"), {sample()}).type(), QDBusMessage::ReplyMessage);
    const QString missing = scratch(QStringLiteral("no such knowledge base.xml"));
    const QDBusMessage notOpened = kb(QStringLiteral("OpenFile"), {missing});
    EXPECT_EQ(notOpened.type(), QDBusMessage::ErrorMessage);
    // Opening a missing file answers with the service's failure error and names the file; the
    // document that was already open stays open.
    EXPECT_EQ(notOpened.errorName(), names::kFailedError);
    EXPECT_TRUE(notOpened.errorMessage().contains(missing)) << qPrintable(notOpened.errorMessage());
    EXPECT_EQ(get(QStringLiteral("FileName")).toString(), sample());
    EXPECT_EQ(get(QStringLiteral("KBName")).toString(), kSampleName) << "the open document stays";

    const QString unwritable = scratch(QStringLiteral("no such folder/copy.xml"));
    const QDBusMessage notSaved = kb(QStringLiteral("SaveFile"), {unwritable});
    EXPECT_EQ(notSaved.type(), QDBusMessage::ErrorMessage);
    EXPECT_TRUE(notSaved.errorMessage().contains(unwritable)) << qPrintable(notSaved.errorMessage());
    EXPECT_EQ(get(QStringLiteral("FileName")).toString(), sample());
    // A save into a folder that does not exist fails, names the path, leaves FileName unchanged
    // and creates no file.
    EXPECT_FALSE(QFile::exists(unwritable));
}

TEST_F(ServedProgram, WhileHiddenNothingWaitsForAnAnswerTheClientHasTheMessage)
{
    ASSERT_EQ(kb(QStringLiteral("OpenFile"), {sample()}).type(), QDBusMessage::ReplyMessage);
    ASSERT_EQ(kb(QStringLiteral("AddLayer")).type(), QDBusMessage::ReplyMessage); // the document has changed

    for (const char* method : {"Quit", "CloseFile"}) {
        const QDBusMessage refused = kb(QString::fromLatin1(method));
        EXPECT_EQ(refused.type(), QDBusMessage::ErrorMessage) << method;
        // Both Quit and CloseFile answer with the question the user would have been asked, sent as
        // the error text, and the window stays loaded.
        EXPECT_EQ(refused.errorMessage(), QStringLiteral("Scenario has changed. Do you wish to save the changes to %1?").arg(sample()))
            << method;
        EXPECT_FALSE(window->Unloaded()) << method;
    }

    const QString locked = scratch(QStringLiteral("locked.xml"));
    QFile::remove(locked);
    ASSERT_TRUE(QFile::copy(sample(), locked));
    // The copy is made read-only so that SaveFile must refuse it; afterwards owner write
    // permission is given back.
    QFile::setPermissions(locked, QFile::ReadOwner);
    const QDBusMessage readOnly = kb(QStringLiteral("SaveFile"), {locked});
    EXPECT_EQ(readOnly.type(), QDBusMessage::ErrorMessage);
    EXPECT_TRUE(readOnly.errorMessage().startsWith(locked + QStringLiteral(" is read only"))) << qPrintable(readOnly.errorMessage());
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner);
    // No message box was shown at all, so in none of these cases did the hidden program wait for a
    // user.
    EXPECT_TRUE(ui->messageBoxes.empty()) << "no dialog was shown";

    // Saved, the document lets the program end; the client has its answer first.
    ASSERT_EQ(kb(QStringLiteral("SaveFile"), {sample()}).type(), QDBusMessage::ReplyMessage);
    const QDBusMessage quit = kb(QStringLiteral("Quit"));
    EXPECT_EQ(quit.type(), QDBusMessage::ReplyMessage) << qPrintable(quit.errorMessage());
    // After the save the document has no changes left, so Quit replies normally and the window is
    // unloaded.
    EXPECT_TRUE(window->Unloaded());
}

TEST_F(ServedProgram, AValueOfAnotherTypeIsRefusedAndChangesNothing)
{
    ASSERT_EQ(kb(QStringLiteral("OpenFile"), {sample()}).type(), QDBusMessage::ReplyMessage);
    const bool autoAnswer = get(QStringLiteral("AutoAnswer")).toBool();
    const std::pair<const char*, QVariant> wrong[] = {
        {"Visible", QStringLiteral("no")}, {"AutoAnswer", 0.5}, {"ShowAnswer", 1}, {"KBName", 5}};
    for (const auto& [name, value] : wrong) {
        const QDBusMessage refused = set(QString::fromLatin1(name), value);
        EXPECT_EQ(refused.type(), QDBusMessage::ErrorMessage) << name;
        EXPECT_EQ(refused.errorName(), names::kFailedError) << name;
        EXPECT_EQ(refused.errorMessage(), QStringLiteral("Type mismatch")) << name;
    }
    // The window staying hidden shows that the refused Visible changed nothing.
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(get(QStringLiteral("AutoAnswer")).toBool(), autoAnswer);
    EXPECT_EQ(get(QStringLiteral("KBName")).toString(), kSampleName);

    // A number a node cannot hold as its answer or its default.
    const QString node = QStringLiteral("/KnowledgeBase/Layers/i1/Nodes/i1");
    const QString nodeInterface = QStringLiteral("org.kelvane.Kelvane.Node");
    const double answer = get(node, nodeInterface, QStringLiteral("Answer")).toDouble();
    const double defaultAnswer = get(node, nodeInterface, QStringLiteral("Default")).toDouble();
    for (const char* name : {"Answer", "Default"}) {
        // NaN, infinity and 1e308 have to be refused for both Answer and Default, and the node's
        // values must stay unchanged.
        for (const double wrong : {qQNaN(), qInf(), 1e308}) {
            const QDBusMessage refused = call(client, node, kProperties, QStringLiteral("Set"),
                                              {nodeInterface, QString::fromLatin1(name), QVariant::fromValue(QDBusVariant(wrong))});
            EXPECT_EQ(refused.errorMessage(), QStringLiteral("Invalid property value")) << name << ' ' << wrong;
        }
    }
    EXPECT_EQ(get(node, nodeInterface, QStringLiteral("Answer")).toDouble(), answer);
    EXPECT_EQ(get(node, nodeInterface, QStringLiteral("Default")).toDouble(), defaultAnswer);

    ASSERT_EQ(set(QStringLiteral("AutoAnswer"), !autoAnswer).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(get(QStringLiteral("AutoAnswer")).toBool(), !autoAnswer);
    // EditMode can only be read, so setting it answers with the standard PropertyReadOnly error.
    EXPECT_EQ(set(QStringLiteral("EditMode"), true).errorName(), QStringLiteral("org.freedesktop.DBus.Error.PropertyReadOnly"));
}

TEST_F(ServedProgram, TheNoticeOfWhatAnotherProgramStoredSaysWhetherItIsMacros)
{
    ASSERT_EQ(kb(QStringLiteral("AppShow")).type(), QDBusMessage::ReplyMessage);
    const std::pair<const char*, QString> told[] = {
        {"Extra", QStringLiteral("This knowledge base holds data that another program stored in it.")},
        {"VBA", QStringLiteral("This knowledge base carries macros of another kind.")}};
    for (const auto& [storage, notice] : told) {
        ui->messageBoxes.clear();
        const QString storageName = QString::fromLatin1(storage);
        // The document and its foreign storage share the same name; the notice arrives some time
        // after the reply, hence the wait of up to 30 s.
        ASSERT_EQ(kb(QStringLiteral("OpenFile"), {documentCarrying(storageName, storageName)}).type(), QDBusMessage::ReplyMessage);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ui->messageBoxes.empty(); }, 30000)) << storage;
        EXPECT_TRUE(ui->messageBoxes.front().text.startsWith(notice)) << qPrintable(ui->messageBoxes.front().text);
    }
}

TEST_F(ServedProgram, StatusWorksOnceTheHiddenProgramIsShown)
{
    ASSERT_EQ(kb(QStringLiteral("OpenFile"), {sample()}).type(), QDBusMessage::ReplyMessage);
    set(QStringLiteral("Status"), QStringLiteral("too early"));
    // A Status set while the program is still hidden does not stick: reading it back gives an
    // empty string.
    EXPECT_EQ(get(QStringLiteral("Status")).toString(), QString());
    ASSERT_EQ(kb(QStringLiteral("AppShow")).type(), QDBusMessage::ReplyMessage);
    ASSERT_EQ(set(QStringLiteral("Status"), QStringLiteral("Ready for questions")).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(get(QStringLiteral("Status")).toString(), QStringLiteral("Ready for questions"));
    EXPECT_TRUE(window->isVisible());
}

namespace {

// A client's event sink that tries to open a knowledge base when asked about a question.
class OpeningSink : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kelvane.Kelvane.KnowledgeBaseEvents")

public:
    // Holds a reference to the client's connection, so the connection must live longer than the
    // sink.
    OpeningSink(QDBusConnection& client, QString document) : m_client(client), m_document(std::move(document)) {}
    QDBusMessage opened;

public Q_SLOTS:
    Q_SCRIPTABLE bool BeforeQuestion(const QString&, bool Cancel)
    {
        // The program is still waiting for this slot's answer when this call is sent; call() keeps
        // the event loop running so the answer to this call can still arrive.
        opened = call(m_client, names::kKnowledgeBasePath, names::kKnowledgeBaseInterface, QStringLiteral("OpenFile"),
                      {m_document});
        return Cancel;
    }

private:
    QDBusConnection& m_client;
    QString m_document;
};

} // namespace

TEST_F(ServedProgram, ASinkCannotReplaceTheDocumentUnderTheConsultationStepThatAsksIt)
{
    ASSERT_EQ(kb(QStringLiteral("OpenFile"), {sample()}).type(), QDBusMessage::ReplyMessage);
    ASSERT_EQ(kb(QStringLiteral("AppShow")).type(), QDBusMessage::ReplyMessage);
    OpeningSink sink(client, sample());
    ASSERT_TRUE(client.registerObject(QStringLiteral("/Sink"), &sink, QDBusConnection::ExportScriptableSlots));
    kb(QStringLiteral("RegisterSink"), {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/Sink")))});
    const auto network = window->ctlPelnet1().Network();

    // Clicking the node starts a consultation step, which calls the sink's BeforeQuestion; the
    // sink's OpenFile has to be refused, and the same network has to stay open.
    test::clickNode(*window, 1, 1);
    EXPECT_EQ(sink.opened.type(), QDBusMessage::ErrorMessage);
    EXPECT_TRUE(sink.opened.errorMessage().contains(QStringLiteral("consultation"))) << qPrintable(sink.opened.errorMessage());
    EXPECT_EQ(window->ctlPelnet1().Network(), network);
    auto* question = test::shownDialog<frmQuestion>(*window);
    ASSERT_TRUE(question);
    // The question dialog is shown for the node that was clicked, so the step carried on after the
    // refused open.
    EXPECT_EQ(question->node, test::nodeAt(*network, 1, 1));

    // Nor while the question waits for the user: its answer belongs to the open document.
    const QDBusMessage whileAsked = kb(QStringLiteral("OpenFile"), {sample()});
    EXPECT_EQ(whileAsked.type(), QDBusMessage::ErrorMessage);
    EXPECT_TRUE(whileAsked.errorMessage().contains(QStringLiteral("consultation"))) << qPrintable(whileAsked.errorMessage());
    EXPECT_EQ(window->ctlPelnet1().Network(), network);
    QTest::mouseClick(question->cmdCancel(), Qt::LeftButton);
    // Once the question has been cancelled, OpenFile is accepted again.
    EXPECT_EQ(kb(QStringLiteral("OpenFile"), {sample()}).type(), QDBusMessage::ReplyMessage);
}

TEST_F(ServedProgram, SaveFileUnderANewNameTakesTheMacrosAlong)
{
    // Where each copy keeps its macros: beside an XML document, inside a compound one.
    std::vector<std::pair<QString, bool>> copies;
    for (const QString& extension : {QStringLiteral(".xml"), QStringLiteral(".qkb")}) {
        // An XML document keeps its macros in a side file, while a .qkb document keeps them inside
        // itself.
        const bool beside = extension == QStringLiteral(".xml");
        const QString document = scratch(QStringLiteral("with macros") + extension);
        const QString copy = scratch(QStringLiteral("copy2") + extension);
        QFile::remove(copy);
        ASSERT_TRUE(writeSampleAs(document));
        test::writeProject(beside ? documentfiles::MacroSideFile(document) : document, QStringLiteral("var kept = 1;"));

        ASSERT_EQ(kb(QStringLiteral("OpenFile"), {document}).type(), QDBusMessage::ReplyMessage);
        const QDBusMessage saved = kb(QStringLiteral("SaveFile"), {copy});
        ASSERT_EQ(saved.type(), QDBusMessage::ReplyMessage) << qPrintable(saved.errorMessage());
        // Saving under a new name also changes the knowledge base's FileName to the copy.
        EXPECT_EQ(get(QStringLiteral("FileName")).toString(), copy);
        copies.emplace_back(copy, beside);
    }
    ASSERT_EQ(kb(QStringLiteral("Quit")).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(window->Unloaded());

    // The copies are checked only after Quit, so what is checked is what the program left behind
    // when it unloaded.
    for (const auto& [copy, beside] : copies) {
        const QString projectFile = beside ? documentfiles::MacroSideFile(copy) : copy;
        ASSERT_TRUE(QFile::exists(projectFile)) << qPrintable(projectFile);
        const auto stored = projectstorage::readFile(projectFile, !beside);
        ASSERT_EQ(stored.modules.size(), 1) << qPrintable(copy);
        EXPECT_EQ(stored.modules.first().text, QStringLiteral("var kept = 1;"));
    }
}

TEST_F(ServedProgram, AnotherDocumentIsOpenedOverTypedMacrosOnlyAsTheUserSays)
{
    test::writeProject(documentfiles::MacroSideFile(sample()), QStringLiteral("var version = 1;"));
    const QString other = scratch(QStringLiteral("other.xml"));
    QFile::remove(other);
    ASSERT_TRUE(QFile::copy(sample(), other));
    ASSERT_EQ(kb(QStringLiteral("OpenFile"), {sample()}).type(), QDBusMessage::ReplyMessage);
    ASSERT_EQ(kb(QStringLiteral("AppShow")).type(), QDBusMessage::ReplyMessage);
    // Alt+F11 opens the macro editor, and the typed text becomes an unsaved change to the macros.
    QTest::keyClick(window.get(), Qt::Key_F11, Qt::AltModifier);
    frmMacroEditor* editor = automation.host().macroHost().editor();
    ASSERT_TRUE(editor && editor->isVisible());
    editor->txtCode()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor->txtCode(), QStringLiteral(" var typed = 2;"));

    // Cancel on the save question turns OpenFile down with an error and leaves the file name and
    // the typed code as they were.
    ui->queueMessageBoxResult(platform::msgbox::Cancel);
    const QDBusMessage kept = kb(QStringLiteral("OpenFile"), {other});
    EXPECT_EQ(kept.type(), QDBusMessage::ErrorMessage);
    ASSERT_FALSE(ui->messageBoxes.empty());
    EXPECT_TRUE(ui->messageBoxes.back().text.startsWith(QStringLiteral("Save changes to  Macros - ")));
    EXPECT_EQ(get(QStringLiteral("FileName")).toString(), sample());
    EXPECT_EQ(editor->txtCode()->toPlainText(), QStringLiteral("var version = 1; var typed = 2;"));

    // Answering No throws the typed change away, and the other document opens.
    ui->queueMessageBoxResult(platform::msgbox::No);
    ASSERT_EQ(kb(QStringLiteral("OpenFile"), {other}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(get(QStringLiteral("FileName")).toString(), other);
}

namespace {

class ChangeListener : public QObject {
    Q_OBJECT

public:
    QList<QVariantMap> changes;

public Q_SLOTS:
    void changed(const QString& interface, const QVariantMap& values, const QStringList&)
    {
        // Only changes announced for the knowledge base interface are recorded; changes from other
        // interfaces on the same path are ignored.
        if (interface == names::kKnowledgeBaseInterface)
            changes << values;
    }
};

} // namespace

TEST_F(ServedProgram, PropertiesThatChangeAreAnnouncedAndEveryMethodIsDescribed)
{
    ASSERT_EQ(kb(QStringLiteral("OpenFile"), {sample()}).type(), QDBusMessage::ReplyMessage);
    ChangeListener listener;
    ASSERT_TRUE(client.connect(names::kService, names::kKnowledgeBasePath, kProperties, QStringLiteral("PropertiesChanged"),
                               &listener, SLOT(changed(QString, QVariantMap, QStringList))));
    ASSERT_EQ(set(QStringLiteral("KBName"), QStringLiteral("Renamed")).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.changes.size() >= 1; }, 30000));
    EXPECT_EQ(listener.changes.first().value(QStringLiteral("KBName")).toString(), QStringLiteral("Renamed"));
    // An announcement lists only the properties that changed: renaming the knowledge base must not
    // include Author.
    EXPECT_FALSE(listener.changes.first().contains(QStringLiteral("Author"))) << "only what changed";
    ASSERT_EQ(kb(QStringLiteral("AddLayer")).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.changes.size() >= 2; }, 30000));
    EXPECT_TRUE(listener.changes.at(1).contains(QStringLiteral("Layers")));

    // A change made in the program itself is announced too.
    window->ctlPelnet1().Network()->setScenarioName(QStringLiteral("Monday"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.changes.size() >= 3; }, 30000));
    EXPECT_EQ(listener.changes.at(2).value(QStringLiteral("ScenarioName")).toString(), QStringLiteral("Monday"));

    // Qt warnings are collected only while `warnings` lives, which here covers both introspection
    // calls.
    const test::LoggedWarnings warnings;
    const QDBusMessage described = call(client, names::kKnowledgeBasePath, QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                        QStringLiteral("Introspect"));
    ASSERT_EQ(described.type(), QDBusMessage::ReplyMessage);
    const QString xml = described.arguments().first().toString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<method name=\"RegisterSink\">"))) << qPrintable(xml);
    // Pages is announced as a read-only array of object paths ("ao").
    EXPECT_TRUE(xml.contains(QStringLiteral("<property name=\"Pages\" type=\"ao\" access=\"read\"/>"))) << qPrintable(xml);
    EXPECT_TRUE(warnings.seen.isEmpty()) << qPrintable(warnings.seen.join(u'\n'));
    // The editor's Visible, which may change, says that no change of it is announced.
    const QDBusMessage editor = call(client, names::kEditorPath, QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                     QStringLiteral("Introspect"));
    ASSERT_EQ(editor.type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(editor.arguments().first().toString().contains(
        QStringLiteral("<annotation name=\"org.freedesktop.DBus.Property.EmitsChangedSignal\" value=\"false\"/>")));
}

TEST_F(ServedProgram, ObjectsHandedOutArePathsThatAnswerWhileTheirObjectLives)
{
    ASSERT_EQ(kb(QStringLiteral("OpenFile"), {sample()}).type(), QDBusMessage::ReplyMessage);
    const auto network = window->ctlPelnet1().Network();

    const QList<QDBusObjectPath> pages = paths(get(QStringLiteral("Pages")));
    // There is one page path for each network the diagram holds, and the first one leads to the
    // open network, identified by its GUID.
    ASSERT_EQ(pages.size(), window->ctlPelnet1().Networks.Count());
    const QString page = pages.first().path();
    EXPECT_TRUE(page.startsWith(QStringLiteral("/KnowledgeBase/Pages/k"))) << qPrintable(page);
    EXPECT_EQ(get(page, QStringLiteral("org.kelvane.Kelvane.Page"), QStringLiteral("GUID")).toString(), network->GUID());
    const QDBusMessage described = call(client, page, QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
    ASSERT_EQ(described.type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(described.arguments().first().toString().contains(QStringLiteral("<interface name=\"org.kelvane.Kelvane.Page\">")));

    // From the page to a node's name, one path at a time.
    const QList<QDBusObjectPath> layers = paths(get(page, QStringLiteral("org.kelvane.Kelvane.Page"), QStringLiteral("Layers")));
    ASSERT_EQ(layers.size(), network->Layers().Count());
    const QList<QDBusObjectPath> nodes =
        paths(get(layers.first().path(), QStringLiteral("org.kelvane.Kelvane.Layer"), QStringLiteral("Nodes")));
    const auto first = network->Layers().Item(1)->Nodes().Item(1);
    ASSERT_FALSE(nodes.isEmpty());
    const QString name = get(nodes.first().path(), QStringLiteral("org.kelvane.Kelvane.Node"), QStringLiteral("Name"))
                             .value<QDBusObjectPath>()
                             .path();
    EXPECT_EQ(get(name, QStringLiteral("org.kelvane.Kelvane.TextLabel"), QStringLiteral("Text")).toString(), first->Name()->Text());

    // A collection's Item, a method of a node, the other members.
    const QDBusMessage item = call(client, QStringLiteral("/KnowledgeBase/Layers"), QStringLiteral("org.kelvane.Kelvane.Collection"),
                                   QStringLiteral("Item"), {QVariant::fromValue(QDBusVariant(1))});
    ASSERT_EQ(item.type(), QDBusMessage::ReplyMessage) << qPrintable(item.errorMessage());
    const QString layer = item.arguments().first().value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
    EXPECT_TRUE(layer.startsWith(QStringLiteral("/KnowledgeBase/Layers/"))) << qPrintable(layer);
    EXPECT_EQ(get(layer, QStringLiteral("org.kelvane.Kelvane.Layer"), QStringLiteral("Index")).toInt(), 1);
    const QString node =
        paths(get(paths(get(QStringLiteral("Layers"))).first().path(), QStringLiteral("org.kelvane.Kelvane.Layer"), QStringLiteral("Nodes")))
            .first()
            .path();
    EXPECT_EQ(get(node, QStringLiteral("org.kelvane.Kelvane.Node"), QStringLiteral("GUID")).toString(), first->GUID);
    const QString project = get(QStringLiteral("ApcProject")).value<QDBusObjectPath>().path();
    EXPECT_TRUE(project.startsWith(QStringLiteral("/KnowledgeBase/ApcProject"))) << qPrintable(project);
    EXPECT_EQ(get(project, QStringLiteral("org.kelvane.Kelvane.MacroProject"), QStringLiteral("Name")).toString(),
              projectOf(automation.host().current())->Project()->Name());
    EXPECT_EQ(get(get(QStringLiteral("Report")).value<QDBusObjectPath>().path(), QStringLiteral("org.kelvane.Kelvane.Report"),
                  QStringLiteral("Name"))
                  .toString(),
              kSampleName);
    // The knowledge base starts with no menu items.
    EXPECT_TRUE(paths(get(QStringLiteral("MenuItems"))).isEmpty());

    // Another document opened: the paths into the first one answer that their object went away.
    const QString other = scratch(QStringLiteral("other.xml"));
    QFile::remove(other);
    ASSERT_TRUE(QFile::copy(sample(), other));
    QFile::setPermissions(other, QFile::ReadOwner | QFile::WriteOwner);
    {
        ctlPelnet renewer;
        renewer.Network()->setFileName(other);
        ASSERT_TRUE(renewer.FileOpen());
        ASSERT_TRUE(renewer.FileSave()); // with GUIDs of its own
    }
    ASSERT_EQ(kb(QStringLiteral("OpenFile"), {other}).type(), QDBusMessage::ReplyMessage);
    // Re-saving gave the other document new GUIDs, so a page path built on the first document's
    // GUID no longer answers.
    const QDBusMessage gone = call(client, page, kProperties, QStringLiteral("Get"), {QStringLiteral("org.kelvane.Kelvane.Page"), QStringLiteral("GUID")});
    EXPECT_EQ(gone.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(gone.errorName(), QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"));
    // So do the paths into it by position: none reaches into the other document.
    const auto otherNode = window->ctlPelnet1().Network()->Layers().Item(1)->Nodes().Item(1);
    const QString otherGUID = otherNode->GUID;
    for (const QString& path : {layer, node, project}) {
        // The interface named here does not matter: a stale path is turned down before any
        // property is touched, as the unchanged GUID of the other document's node shows.
        const QDBusMessage stale = call(client, path, kProperties, QStringLiteral("Set"),
                                        {QStringLiteral("org.kelvane.Kelvane.Node"), QStringLiteral("GUID"),
                                         QVariant::fromValue(QDBusVariant(QStringLiteral("written through a stale path")))});
        EXPECT_EQ(stale.errorName(), QStringLiteral("org.freedesktop.DBus.Error.UnknownObject")) << qPrintable(path);
        EXPECT_EQ(stale.errorMessage(), QStringLiteral("No object at %1 (any more)").arg(path));
    }
    EXPECT_EQ(otherNode->GUID, otherGUID);
}

TEST_F(ServedProgram, ObjectsMadeForAClientAreItsOwnUntilItLeavesTheBus)
{
    // The program's classes have to be registered before CreateObject can make objects by class
    // name.
    automation::registerProgramClasses(QStringLiteral("/opt/kelvane/kelvane"));
    ASSERT_EQ(kb(QStringLiteral("OpenFile"), {sample()}).type(), QDBusMessage::ReplyMessage);
    const QString textLabel = QStringLiteral("org.kelvane.Kelvane.TextLabel");
    const QString name = QStringLiteral("/KnowledgeBase/Layers/i1/Nodes/i1/Name");
    const QDBusMessage cloned = call(client, name, textLabel, QStringLiteral("Clone"));
    ASSERT_EQ(cloned.type(), QDBusMessage::ReplyMessage) << qPrintable(cloned.errorMessage());
    const QString copy = cloned.arguments().first().value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
    // Objects made for a client live under /Objects; a clone starts out with the same text as the
    // label it was copied from.
    EXPECT_TRUE(copy.startsWith(QStringLiteral("/Objects/n"))) << qPrintable(copy);
    EXPECT_EQ(get(copy, textLabel, QStringLiteral("Text")), get(name, textLabel, QStringLiteral("Text")));

    const QString objects = QStringLiteral("org.kelvane.Kelvane.Objects");
    const QDBusMessage created = call(client, QStringLiteral("/Objects"), objects, QStringLiteral("CreateObject"),
                                      {QStringLiteral("Kelvane.MenuItem")});
    ASSERT_EQ(created.type(), QDBusMessage::ReplyMessage) << qPrintable(created.errorMessage());
    const QString item = created.arguments().first().value<QDBusObjectPath>().path();
    const QString menuItem = QStringLiteral("org.kelvane.Kelvane.MenuItem");
    ASSERT_EQ(call(client, item, kProperties, QStringLiteral("Set"),
                   {menuItem, QStringLiteral("Name"), QVariant::fromValue(QDBusVariant(QStringLiteral("Hello")))})
                  .type(),
              QDBusMessage::ReplyMessage);
    // The value set through Name is read back through cName.
    EXPECT_EQ(get(item, menuItem, QStringLiteral("cName")).toString(), QStringLiteral("Hello"));
    const QDBusMessage refused = call(client, QStringLiteral("/Objects"), objects, QStringLiteral("CreateObject"),
                                      {QStringLiteral("Kelvane.NoSuchClass")});
    EXPECT_EQ(refused.errorName(), names::kFailedError);

    // A knowledge base made on the bus is the open one, and says so when a file fails it.
    const QDBusMessage madeKnowledgeBase = call(client, QStringLiteral("/Objects"), objects, QStringLiteral("CreateObject"),
                                                {QStringLiteral("Kelvane.KnowledgeBase")});
    ASSERT_EQ(madeKnowledgeBase.type(), QDBusMessage::ReplyMessage) << qPrintable(madeKnowledgeBase.errorMessage());
    const QString made = madeKnowledgeBase.arguments().first().value<QDBusObjectPath>().path();
    const QString folder = scratch(QStringLiteral("a folder.xml"));
    QDir().mkpath(folder);
    // Each failure is tried against the bus-made knowledge base: a missing file, a folder whose
    // name ends in .xml, and a save into a missing folder.
    for (const auto& [method, file] : {std::pair {"OpenFile", scratch(QStringLiteral("missing.xml"))}, {"OpenFile", folder},
                                       {"SaveFile", scratch(QStringLiteral("missing folder/copy.xml"))}}) {
        const QDBusMessage failed =
            call(client, made, names::kKnowledgeBaseInterface, QString::fromLatin1(method), {file});
        EXPECT_EQ(failed.errorName(), names::kFailedError) << method << ' ' << qPrintable(file);
        EXPECT_TRUE(failed.errorMessage().contains(file)) << qPrintable(failed.errorMessage());
    }
    EXPECT_EQ(get(made, names::kKnowledgeBaseInterface, QStringLiteral("FileName")).toString(), sample());
    // After all three failures, both the bus object and the window still point at the sample.
    EXPECT_EQ(window->ctlPelnet1().Network()->FileName(), sample());

    // The client leaves: what was made for it goes with it.
    client = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("other"));
    const auto leave = qScopeGuard([] { QDBusConnection::disconnectFromBus(QStringLiteral("other")); });
    for (const QString& path : {copy, item}) {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // The program notices the client leaving in its own time, so a second connection
                // polls each path until it answers UnknownObject, for up to 30 s.
                return call(other, path, kProperties, QStringLiteral("GetAll"), {QString()}).errorName()
                    == QStringLiteral("org.freedesktop.DBus.Error.UnknownObject");
            },
            30000))
            << qPrintable(path);
    }
}

#include "tst_dbusautomation.moc"
