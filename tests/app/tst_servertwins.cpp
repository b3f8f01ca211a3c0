// The knowledge-server procedures that the main window and the start dialog carry besides the
// Online road, each over its window's own way to the server, against the scripted server.

#include "app/ProgramServerLogon.h"
#include "diagram/ctlPelnet.h"
#include "diagram/doubles/RecordingParentForm.h"
#include "https/HTTPS.h"
#include "model/FontProperties.h"
#include "model/TextLabel.h"
#include "model/basLibrary.h"
#include "network/clsNetwork.h"
#include "server/TavroClient.h"
#include "server/TavroSession.h"
#include "server/UpdateSpool.h"
#include "server/basXMLRPC.h"
#include "server/frmConnect.h"
#include "shell/basMain.h"
#include "shell/frmViewerSplash.h"
#include "tests/server/FakeKnowledgeServer.h"
#include "tests/server/ServerTestSupport.h"
#include "tests/shell/ShellTestSupport.h"

#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace kelvane;
using kelvane::test::FakeKnowledgeServer;

namespace {

class ServerTwins : public test::ShellTest {
protected:
    // The body runs after every member is built, the scripted server included, so its URL and its
    // trusted certificates can be written into the settings here.
    ServerTwins()
    {
        QDir().mkpath(system->temp);
        // The run's temporary folder, kept for the test's lifetime; the first test checks that the
        // main window's request file is made inside it.
        runFolder = basMain::SetUpFolders();
        // These two settings point the program's server address at the scripted server and let its
        // certificate be accepted for HTTPS.
        settingvalues::writeText(QStringLiteral("Tavro"), server.url());
        settingvalues::writeText(ProgramServerLogon::kTrustedCertificatesKey, server.endpoint().TrustedCertificates);
    }
    // Empties the library's temporary-folder path, so that no later test is handed the folder that
    // runFolder takes away with it.
    ~ServerTwins() override { basLibrary::TempFolder.clear(); }

    // The main window with the sample open from its file, offline.
    frmNavigate& mainWindow()
    {
        // The test goes on even when the load fails; the expectation below records the failure
        // instead of stopping the test.
        frmNavigate& w = load(sample());
        EXPECT_EQ(w.lastLoadResult(), frmNavigate::LoadResult::Loaded);
        return w;
    }
    TavroClient& client() { return logon->Client(); }
    // The requests the server answered, by name, from the `from`th on.
    QStringList asked(int from = 0) const
    {
        // Collects the request names in the order the server received them, skipping the first
        // `from`; for example, asked(2) drops Connect and tavro.logon in the first test.
        QStringList names;
        for (const QJsonObject& request : server.requests().mid(from)) {
            names << request.value(QStringLiteral("request")).toString();
            // A request counts as unexpected only when its "expected" field is literally false; a
            // request without that field gives an undefined value, which is not equal to false and
            // so passes.
            EXPECT_NE(request.value(QStringLiteral("expected")), QJsonValue(false)) << names.last().toStdString();
        }
        return names;
    }
    QJsonObject lastOf(const QString& name) const
    {
        // Every match overwrites `found`, so the last request of that name wins; an empty object
        // means the server never got one.
        QJsonObject found;
        for (const QJsonObject& request : server.requests())
            if (request.value(QStringLiteral("request")).toString() == name)
                found = request;
        return found;
    }
    QStringList messages() const
    {
        // The texts of every message box the scripted UI has recorded so far, in the order they
        // were shown; tests clear the list to start a fresh count.
        QStringList texts;
        for (const auto& box : ui->messageBoxes)
            texts << box.text;
        return texts;
    }

    FakeKnowledgeServer server;
    std::unique_ptr<QTemporaryDir> runFolder;
    platform::ScopedService<AbstractServerLogon, ProgramServerLogon> logon;
};

} // namespace

TEST_F(ServerTwins, MainWindowConnectsWithSoapThenLogsOnWritesAndLogsOff)
{
    ASSERT_TRUE(server.started());
    frmNavigate& w = mainWindow();
    // The main window's transport has its own timeout of 100; the start dialog's logon uses 20, as
    // the third test checks.
    EXPECT_EQ(client().MainWindow().Transport().HTTPS1().Timeout(), 100); // never without a limit

    ASSERT_TRUE(w.TavroConnect());
    // Connecting takes exactly two round trips, in this order: the SOAP Connect and then the
    // XML-RPC logon.
    EXPECT_EQ(asked(), (QStringList {QStringLiteral("Connect"), QStringLiteral("tavro.logon")}));
    // The Connect body must carry the session's client GUID, and it ends with two CRLF pairs after
    // the envelope.
    const QString guid = client().Session().ClientGUID();
    EXPECT_EQ(lastOf(QStringLiteral("Connect")).value(QStringLiteral("body")).toString(),
              "<SOAP:Envelope xmlns:SOAP=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP:Header></SOAP:Header>"
              "<SOAP:Body><m:Connect xmlns:m=\"urn:soapserver/soap:AuthorizationModule\"><GUID>" + guid
                  + "</GUID></m:Connect></SOAP:Body></SOAP:Envelope>\r\n\r\n");
    // The window's request file lies in the run's temporary folder.
    const QString requestFile = client().MainWindow().Transport().RequestFile();
    EXPECT_TRUE(QFile::exists(requestFile));
    // The trailing '/' keeps a sibling folder whose name merely begins with the run folder's name
    // from passing the check.
    EXPECT_TRUE(requestFile.startsWith(runFolder->path() + u'/'));

    // Its own XML-RPC requests, with the key rolling.
    EXPECT_TRUE(w.PostXMLRPC(basXMLRPC::BuildTavroRead(client().Session(), QString(), QStringLiteral("false")))
                    .contains(QStringLiteral("<Name>Cars</Name>")));

    doubles::RecordingParentForm::ProgressBar progress;
    // The bare '&' inside the XML is deliberate: the server must store exactly this text, as the
    // check on "xml" below shows.
    EXPECT_EQ(w.ServerWrite(FakeKnowledgeServer::kCarGUID, QStringLiteral("<kelvanenetwork>A & B</kelvanenetwork>"),
                            QStringLiteral("Cars/Car will not start"), &progress),
              QStringLiteral("OK"));
    // The bar is expected to end at 0, but somewhere along the way it must have reached 100.
    EXPECT_EQ(progress.value, 0);
    EXPECT_NE(std::find(progress.values.begin(), progress.values.end(), 100), progress.values.end());
    const QJsonObject written = lastOf(QStringLiteral("written"));
    EXPECT_EQ(written.value(QStringLiteral("xml")).toString(), QStringLiteral("<kelvanenetwork>A & B</kelvanenetwork>"));
    EXPECT_EQ(written.value(QStringLiteral("path")).toString(), QStringLiteral("Cars/Car will not start"));
    // A plain write goes out with its lock flag set to "false".
    EXPECT_EQ(written.value(QStringLiteral("lock")).toString(), QStringLiteral("false"));

    EXPECT_TRUE(w.TavroDisconnect());
    // Counting from the third request skips Connect and logon; the write shows up twice, first as
    // the call and then as the server's "written" record.
    EXPECT_EQ(asked(2), (QStringList {QStringLiteral("tavro.read"), QStringLiteral("tavro.write"), QStringLiteral("written"),
                                      QStringLiteral("tavro.logoff")}));
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(ServerTwins, MainWindowReadsAndBrowsesWithoutWaiting)
{
    ASSERT_TRUE(server.started());
    frmNavigate& w = mainWindow();
    ASSERT_TRUE(w.TavroConnect());

    // This GUID's font name contains quotes, so a read that loads the name unchanged shows the
    // text was unescaped on the way in.
    ASSERT_TRUE(w.ServerRead(FakeKnowledgeServer::kQuotedGUID));
    EXPECT_TRUE(w.ctlPelnet1().Connected);
    EXPECT_EQ(w.ctlPelnet1().Network()->Name()->Font()->Name, QStringLiteral("Say \"Hi\""));
    // The scripted server has no knowledge base for this GUID, so the read fails and produces
    // exactly one notice.
    EXPECT_FALSE(w.ServerRead(QStringLiteral("01AA0000000000000000000000000000000000000099")));
    EXPECT_EQ(messages(), QStringList {QStringLiteral("The knowledge server sent no knowledge base.")});
    // The expected notice is cleared, so the final check sees only notices that come after this
    // point.
    ui->messageBoxes.clear();

    // The browser stays up beside the window; OK opens the choice and names the window after it.
    w.ServerConnect();
    frmConnect* browser = w.findChild<frmConnect*>();
    ASSERT_NE(browser, nullptr);
    // The browser is shown without being modal, and no modal widget is open, so the test keeps
    // running while the browser stays on screen.
    EXPECT_TRUE(browser->isVisible());
    EXPECT_FALSE(browser->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The tree's first top-level item is the server itself, and its first child is the "Cars"
    // folder.
    QTreeWidgetItem* cars = browser->TreeView1()->topLevelItem(0)->child(0);
    ASSERT_EQ(cars->text(0), QStringLiteral("Cars"));
    browser->TreeView1()->setCurrentItem(cars->child(0));
    browser->cmdOK()->click();
    // Runs the events queued by the OK click, which is when the chosen knowledge base gets opened.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.ctlPelnet1().Network()->Name()->Text(), kSampleName);
    // The caption is the server URL followed by the path of the chosen knowledge base.
    EXPECT_EQ(w.Caption(), server.url() + QStringLiteral("/Cars/Car will not start"));
    // Processing the deferred deletions has to remove the browser, which shows that closing it
    // scheduled its own deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w.findChild<frmConnect*>(), nullptr);

    // Online, the window's edits are spooled in the user's spool folder.
    const QString spoolFolder = UpdateSpool::FolderIn(system->temp);
    // The spool folder is emptied first, so the file checked below can only have come from this
    // AddNode.
    QDir(spoolFolder).removeRecursively();
    ASSERT_TRUE(w.ctlPelnet1().Network()->AddNode(1));
    EXPECT_TRUE(QFile::exists(spoolFolder + QStringLiteral("/orvik00001.qsu")));
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(ServerTwins, StartDialogReadsWritesAndLogsOffOverItsOwnRequests)
{
    ASSERT_TRUE(server.started());
    frmNavigate& w = mainWindow();
    // The start dialog works through the main window: whatever it reads lands in that window's
    // diagram.
    frmViewerSplash start(w);
    ServerLogon& dialogServer = client().Logon();
    // The dialog has a logon of its own, with a timeout of 20, separate from the main window's
    // transport.
    EXPECT_EQ(dialogServer.Transport().HTTPS1().Timeout(), 20);
    ASSERT_TRUE(dialogServer.TavroConnect());
    const QString caption = w.Caption();

    ASSERT_TRUE(start.ServerRead(FakeKnowledgeServer::kQuotedGUID));
    EXPECT_TRUE(w.ctlPelnet1().Connected);
    EXPECT_EQ(w.ctlPelnet1().Network()->Name()->Font()->Name, QStringLiteral("Say \"Hi\""));
    // Reading through the dialog leaves the window's caption as it was, unlike opening through the
    // browser.
    EXPECT_EQ(w.Caption(), caption);

    doubles::RecordingParentForm::ProgressBar progress;
    EXPECT_EQ(start.ServerWrite(FakeKnowledgeServer::kQuotedGUID, QStringLiteral("<a/>"), QStringLiteral("Fonts/Quoted"), &progress),
              QStringLiteral("OK"));
    EXPECT_EQ(progress.value, 0);
    EXPECT_EQ(lastOf(QStringLiteral("written")).value(QStringLiteral("path")).toString(), QStringLiteral("Fonts/Quoted"));
    EXPECT_TRUE(start.TavroDisconnect());
    // The dialog's route opens with tavro.connect in place of the SOAP Connect, and it reads with
    // GetFileObject.
    EXPECT_EQ(asked(), (QStringList {QStringLiteral("tavro.connect"), QStringLiteral("tavro.logon"), QStringLiteral("GetFileObject"),
                                     QStringLiteral("tavro.write"), QStringLiteral("written"), QStringLiteral("tavro.logoff")}));
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(ServerTwins, WithoutAServerTheTwinsFailCleanly)
{
    ASSERT_TRUE(server.started());
    frmNavigate& w = mainWindow();
    frmViewerSplash start(w);
    // The server was started, but the address now in use refuses connections, so nothing should
    // ever reach the scripted server.
    basGlobal::ServerURL = FakeKnowledgeServer::refusingURL();
    EXPECT_FALSE(w.TavroConnect());
    EXPECT_FALSE(w.TavroDisconnect());
    EXPECT_FALSE(start.TavroDisconnect());
    // When a write cannot connect, the result is an empty string rather than "OK".
    EXPECT_TRUE(w.ServerWrite(FakeKnowledgeServer::kCarGUID, QStringLiteral("<a/>"), QStringLiteral("p")).isEmpty());
    EXPECT_TRUE(start.ServerWrite(FakeKnowledgeServer::kCarGUID, QStringLiteral("<a/>"), QStringLiteral("p")).isEmpty());
    // The two lines of the notice are separated by a lone '\r'; across these five calls, exactly
    // two notices are expected, both with this text.
    const QString refused = QStringLiteral("Cannot connect to server\rThe server refused the connection");
    EXPECT_EQ(messages(), (QStringList {refused, refused}));
    // The server's empty request log proves that none of these calls reached it by some other
    // route.
    EXPECT_TRUE(server.requests().isEmpty());
}
