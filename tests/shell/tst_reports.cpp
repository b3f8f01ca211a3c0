// Reports through the style sheets of the program folder: the Reports menu, the document
// handed to xsltproc, the result opened, and the failures the user is told of.

#include "tests/shell/ShellTestSupport.h"

#include "diagram/ctlPelnet.h"
#include "model/Layer.h"
#include "model/Node.h"
#include "model/TextLabel.h"
#include "model/basLibrary.h"
#include "network/clsNetwork.h"
#include "shell/StyleSheetReports.h"
#include "shell/ToolBands.h"
#include "tests/support/FileSizeLimit.h"

#include <QAction>
#include <QMenu>
#include <QUrl>

using namespace kelvane;
namespace reports = kelvane::stylesheetreports;

namespace {

// The sample style sheet comes from the source tree, and tests copy it into the program folder
// under whatever name the report should take.
const QString kSampleSheet = QStringLiteral(KELVANE_SOURCE_DIR "/app/data/Summary.xsl");

// Writes the file and drops any earlier contents. A failed open ends only this helper, not the
// calling test, because gtest's ASSERT returns from the function it is in.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Collects each action's text() in menu order. These captions keep the doubled '&' escapes, as the
// last test shows.
QStringList menuCaptions(const QMenu* menu)
{
    QStringList captions;
    for (const QAction* entry : menu->actions())
        captions << entry->text();
    return captions;
}

// The fixture gives each test an empty program folder and a temp folder set as
// basLibrary::TempFolder. It also registers an http open command, so opening a report launches the
// program "browser".
class Reports : public test::ShellTest {
protected:
    Reports()
    {
        // The program folder is wiped first, so GetReportNames sees only the sheets this test
        // writes.
        QDir(system->program).removeRecursively(); // no style sheet of an earlier test
        QDir().mkpath(system->program);
        basLibrary::TempFolder = system->temp;
        QDir().mkpath(system->temp);
        registry->set(platform::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Classes\\http\\shell\\open\\command"), {},
                      QStringLiteral("browser \"%1\""));
    }
    // TempFolder is static, so it is cleared here and no later test inherits this test's folder.
    ~Reports() override { basLibrary::TempFolder.clear(); }

    QString programFile(const QString& name) const { return QDir(system->program).filePath(name); }
    QString tempFile(const QString& name) const { return QDir(system->temp).filePath(name); }
    void addSampleSheet(const QString& name) const { QFile::copy(kSampleSheet, programFile(name)); }
    QAction* tool(const QString& id) const { return window->SSActiveToolBars1().Tool(id); }
    // The Reports menu's entry that shows `name`.
    QAction* entry(const QString& name) const
    {
        // Matches on iconText rather than text, because text carries '&' doubled while the lookups
        // here pass the plain name, such as "&Options".
        for (QAction* shown : window->SSActiveToolBars1().Menu(ToolBands::Reports)->actions()) {
            if (shown->iconText() == name)
                return shown;
        }
        // The failure is non-fatal and returns nullptr, so callers that go on to use the entry
        // check it with ASSERT_NE.
        ADD_FAILURE() << "no report entry " << name.toStdString();
        return nullptr;
    }
};

TEST_F(Reports, StyleSheetsAreListedOnceEachInNameOrder)
{
    // Among these files, "b.XSLT", "notes.txt", "x.xsl.bak" and ".xsl" give no report, and neither
    // does the folder "folder.xsl". The extension test ignores case, as "a.Xsl" counts.
    for (const char* name : {"Summary.xsl", "b.XSLT", "b.xsl", "a.Xsl", "my.report.xsl", "notes.txt", "x.xsl.bak", ".xsl"})
        writeFile(programFile(QString::fromLatin1(name)), "<x/>");
    QDir(system->program).mkdir(QStringLiteral("folder.xsl"));

    // The name is the part before the first dot, so "my.report.xsl" lists as "my". "b" appears
    // once. The order ignores case, so "Summary" comes after "my".
    EXPECT_EQ(reports::GetReportNames(system->program), QStringList({"a", "b", "my", "Summary"}));
    EXPECT_EQ(reports::StyleSheetOf(system->program, QStringLiteral("b")), programFile(QStringLiteral("b.xsl")));
    EXPECT_EQ(reports::StyleSheetOf(system->program, QStringLiteral("a")), programFile(QStringLiteral("a.Xsl")));
    EXPECT_EQ(reports::StyleSheetOf(system->program, QStringLiteral("my")), programFile(QStringLiteral("my.report.xsl")));
    // A name with no matching sheet yields an empty path.
    EXPECT_TRUE(reports::StyleSheetOf(system->program, QStringLiteral("notes")).isEmpty());
}

TEST_F(Reports, TheSampleReportListsEveryNodeAndLeavesTheDocumentAsItWas)
{
    addSampleSheet(QStringLiteral("Summary.xsl"));
    frmNavigate& w = load(sample());
    QMenu* menu = w.SSActiveToolBars1().Menu(ToolBands::Reports);
    // With one sheet present, the Reports menu is shown and holds only that entry.
    EXPECT_TRUE(menu->menuAction()->isVisible());
    EXPECT_EQ(menuCaptions(menu), QStringList {QStringLiteral("Summary")});

    const auto network = w.ctlPelnet1().Network();
    QStringList names;
    for (const auto& layer : network->Layers())
        for (const auto& node : layer->Nodes())
            names << node->Name()->Text();
    // The sample knowledge base has nine nodes across its layers, and every one must appear in the
    // page.
    ASSERT_EQ(names.size(), 9);
    // Giving an answer and marking the base dirty lets the test check that the report reflects
    // unsaved state ("true to 100%") and leaves the flags alone.
    network->Layers().Item(1)->Nodes().Item(1)->setAnswer(1);
    network->setDirty(true);
    const QString fileName = network->FileName();

    entry(QStringLiteral("Summary"))->trigger();
    EXPECT_TRUE(ui->messageBoxes.empty());
    // There is one launch of the registered browser, whose last argument is a file URL of the HTML
    // result in the temp folder.
    ASSERT_EQ(launcher->launches.size(), 1u);
    EXPECT_EQ(launcher->launches[0].program, QStringLiteral("browser"));
    const QString result = tempFile(QStringLiteral("Summary.HTML"));
    EXPECT_EQ(QUrl(launcher->launches[0].arguments.last()).toLocalFile(), result);
    // The intermediate XML is removed after a successful report. On failure it is kept, as the
    // next test checks.
    EXPECT_FALSE(QFile::exists(tempFile(QStringLiteral("Summary.XML"))));

    QFile html(result);
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(html.readAll());
    for (const QString& name : names)
        EXPECT_TRUE(page.contains(name)) << qPrintable(name);
    EXPECT_TRUE(page.contains(QStringLiteral("true to 100%")));

    // Producing a report neither saves nor renames the knowledge base.
    EXPECT_EQ(network->FileName(), fileName);
    EXPECT_TRUE(network->Dirty());
    EXPECT_FALSE(network->Saved);
}

TEST_F(Reports, AFailingStyleSheetIsToldAndAnOddNameIsPassedSafely)
{
    // The sheet's select expression "((" is not valid XPath, so the transform fails.
    writeFile(programFile(QStringLiteral("Broken.xsl")), "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                                                         "<xsl:template match='/'><xsl:value-of select='(('/></xsl:template>"
                                                         "</xsl:stylesheet>");
    // The name holds a quote, a semicolon, double quotes and "$(x)". The report must still be
    // produced under exactly this name, so the name reaches the tool as one argument and is not
    // read by a shell.
    const QString odd = QStringLiteral("it's a; \"report\" $(x)");
    addSampleSheet(odd + QStringLiteral(".xsl"));
    frmNavigate& w = load(sample());

    // Calls the tool-click handler with the report name directly, the same path a menu entry
    // takes.
    w.SSActiveToolBars1_ToolClick(QStringLiteral("Broken"));
    ASSERT_EQ(ui->messageBoxes.size(), 1u);
    // The message starts with a fixed heading and a CR, then gives the details, which name the
    // failing sheet.
    EXPECT_TRUE(ui->messageBoxes[0].text.startsWith(QStringLiteral("Error producing report\r")));
    EXPECT_TRUE(ui->messageBoxes[0].text.contains(QStringLiteral("Broken.xsl"))) << ui->messageBoxes[0].text.toStdString();
    EXPECT_EQ(ui->messageBoxes[0].style, platform::msgbox::Exclamation);
    EXPECT_TRUE(launcher->launches.empty());
    EXPECT_TRUE(QFile::exists(tempFile(QStringLiteral("Broken.XML")))); // kept, to see what went in

    entry(odd)->trigger();
    // The odd-named report succeeds, so no second message box appears.
    EXPECT_EQ(ui->messageBoxes.size(), 1u);
    ASSERT_EQ(launcher->launches.size(), 1u);
    EXPECT_TRUE(QFile::exists(tempFile(odd + QStringLiteral(".HTML"))));
    EXPECT_EQ(QUrl(launcher->launches[0].arguments.last()).toLocalFile(), tempFile(odd + QStringLiteral(".HTML")));

    // A full disk: the system's reason is told.
    {
        // The file size limit lasts only for this block. Writing the report then fails, and the
        // message carries the system's "File too large" text.
        const test::FileSizeLimit diskFull(512);
        entry(odd)->trigger();
    }
    ASSERT_EQ(ui->messageBoxes.size(), 2u);
    EXPECT_TRUE(ui->messageBoxes[1].text.startsWith(QStringLiteral("Error producing report\r")));
    EXPECT_TRUE(ui->messageBoxes[1].text.contains(QStringLiteral("File too large"))) << ui->messageBoxes[1].text.toStdString();
    // After the failure nothing new is opened.
    EXPECT_EQ(launcher->launches.size(), 1u);
}

// A style sheet is handed the knowledge base to turn into its report, and writes nothing else.
TEST_F(Reports, AStyleSheetThatWritesAFileOfItsOwnIsRefused)
{
    const QString planted = tempFile(QStringLiteral("planted.txt"));
    // The sheet uses exsl:document to write a second file beside its report. The transform must
    // refuse this, so neither the planted file nor the HTML result exists afterwards.
    writeFile(programFile(QStringLiteral("Planter.xsl")),
              "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'"
              " xmlns:exsl='http://exslt.org/common' extension-element-prefixes='exsl'>"
              "<xsl:template match='/'><exsl:document href='" + QUrl::fromLocalFile(planted).toEncoded()
                  + "' method='text'>planted</exsl:document><html><body>report</body></html></xsl:template>"
                    "</xsl:stylesheet>");
    load(sample());

    entry(QStringLiteral("Planter"))->trigger();
    EXPECT_FALSE(QFile::exists(planted));
    ASSERT_EQ(ui->messageBoxes.size(), 1u);
    EXPECT_TRUE(ui->messageBoxes[0].text.startsWith(QStringLiteral("Error producing report\r")));
    EXPECT_TRUE(launcher->launches.empty());
    EXPECT_FALSE(QFile::exists(tempFile(QStringLiteral("Planter.HTML"))));
}

// Transform returns an engaged optional holding the reason on failure, and an empty one on
// success.
TEST_F(Reports, ATransformThatTakesTooLongOrCannotBeWrittenFailsWithItsReason)
{
    const QString slowTool = programFile(QStringLiteral("slow-tool"));
    // This tool never finishes, so with a 300 ms limit Transform must give up and report failure
    // rather than wait.
    writeFile(slowTool, "#!/bin/sh\nexec sleep 3600\n");
    QFile::setPermissions(slowTool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString result = tempFile(QStringLiteral("r.HTML"));

    EXPECT_TRUE(reports::Transform(kSampleSheet, sample(), result, std::chrono::milliseconds(300), slowTool));
    // A tool path that does not exist also fails, and does not throw.
    EXPECT_TRUE(reports::Transform(kSampleSheet, sample(), result, std::chrono::milliseconds(300),
                                   programFile(QStringLiteral("no-such-tool"))));

    // The result on a full disk.
    std::optional<QString> failure;
    {
        const test::FileSizeLimit diskFull(64);
        // Uses the default timeout and tool. A 64-byte limit is too small for the result, and the
        // partial output must not be left behind.
        failure = reports::Transform(kSampleSheet, sample(), result);
    }
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->contains(QStringLiteral("File too large"))) << failure->toStdString();
    EXPECT_FALSE(QFile::exists(result));
}

TEST_F(Reports, MacroReportItemsShareTheMenuAndRaiseTheirEvents)
{
    // The host supplies a macro report item that has no style sheet. It shares the Reports menu
    // and counts as a custom menu.
    host->reportMenuItems = {QStringLiteral("Costs")};
    frmNavigate& w = load(sample());
    QMenu* menu = w.SSActiveToolBars1().Menu(ToolBands::Reports);
    EXPECT_EQ(menuCaptions(menu), QStringList {QStringLiteral("Costs")});
    EXPECT_TRUE(w.HasCustomMenus);
    // Triggering the item raises the host's click event with its caption, and no report is
    // attempted.
    tool(QStringLiteral("Costs"))->trigger();
    EXPECT_EQ(host->menuClicks, QStringList {QStringLiteral("Costs")});
    EXPECT_TRUE(ui->messageBoxes.empty()); // no style sheet of that name: no report

    host->reportMenuItems.clear();
    // With no sheets and no macro items, repopulating hides the menu.
    w.PopulateReportsMenu();
    EXPECT_FALSE(menu->menuAction()->isVisible());
}

// A style sheet may bear any name: the name of a command, or of a tool of the window.
TEST_F(Reports, AStyleSheetNamedLikeACommandOrAToolProducesItsReportAndNothingElse)
{
    // These names match a recent-file tool id and captions with '&'. Each must still map only to
    // its report.
    for (const char* name : {"MRU1.xsl", "&Options.xsl", "E&xit.xsl"})
        addSampleSheet(QString::fromLatin1(name));
    // Filling the first recent file makes the "MRU1" tool exist in the File menu.
    basGlobal::RecentFiles[0] = sample();
    frmNavigate& w = load(sample());
    QMenu* reportsMenu = w.SSActiveToolBars1().Menu(ToolBands::Reports);
    // The captions double '&' so it shows as text, not as a mnemonic. The order is by name, and
    // '&' sorts first.
    EXPECT_EQ(menuCaptions(reportsMenu), QStringList({"&&Options", "E&&xit", "MRU1"}));
    // The recently-used entry stays in the File menu alone.
    QAction* recent = tool(QStringLiteral("MRU1"));
    ASSERT_NE(recent, nullptr);
    EXPECT_FALSE(reportsMenu->actions().contains(recent));
    EXPECT_TRUE(w.SSActiveToolBars1().Menu(ToolBands::File)->actions().contains(recent));

    // A dialog opened by mistake is closed again, so that the test goes on to fail.
    int dialogsOpened = 0;
    // Every 20 ms any modal dialog is counted and closed, so a report that wrongly opens the
    // options dialog cannot hang the test.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ++dialogsOpened;
            modal->close();
        }
    });
    closer.start(20);
    for (const char* name : {"&Options", "MRU1", "E&xit"}) {
        QAction* report = entry(QString::fromLatin1(name));
        ASSERT_NE(report, nullptr);
        // Each trigger must write that report's HTML and must not run the command that shares its
        // name.
        report->trigger();
        EXPECT_TRUE(QFile::exists(tempFile(QString::fromLatin1(name) + QStringLiteral(".HTML")))) << name;
    }
    EXPECT_EQ(dialogsOpened, 0);
    // The report named like Exit must not unload the window. Each of the three reports is launched
    // once.
    EXPECT_FALSE(w.Unloaded());
    EXPECT_EQ(launcher->launches.size(), 3u);
}

} // namespace
