// The main window driven as a user drives it: loading the sample, its menus and toolbar, the
// views, printing, help, the clock, and closing.

#include "tests/shell/ShellTestSupport.h"

#include "diagram/ctlPelnet.h"
#include "model/AbstractKnowledgeBase.h"
#include "model/Layer.h"
#include "model/TextLabel.h"
#include "model/basLibrary.h"
#include "network/clsNetwork.h"
#include "platform/Clock.h"
#include "platform/Colours.h"
#include "platform/QtColour.h"
#include "platform/doubles/FixedClock.h"
#include "consult/frmAnswer.h"
#include "consult/frmPreconditions.h"
#include "consult/frmQuestion.h"
#include "shell/HelpKey.h"
#include "shell/StatusBarControl.h"
#include "shell/ToolBands.h"
#include "shell/frmIntroduction.h"
#include "shell/frmOptions.h"
#include "shell/frmSplash1.h"
#include "shell/frmViewerSplash.h"
#include "platform/RegularFileReader.h"
#include "platform/gui/QtPrinter.h"
#include "tests/support/FilePermissionsHold.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/PipeWithoutWriter.h"
#include "tests/support/ShownText.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QWindow>

#include <map>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelvane;
using platform::msgbox::Exclamation;

namespace {

// The captions of a menu's visible entries, "-" for a separator.
QStringList captionsOf(const QWidget* menu)
{
    QStringList captions;
    // Hidden entries are left out, so the list matches what the user sees, in the order the menu
    // or toolbar holds them.
    for (const QAction* entry : menu->actions()) {
        if (entry->isVisible())
            captions << (entry->isSeparator() ? QStringLiteral("-") : entry->text());
    }
    return captions;
}

// Returns the first visible start dialog among the top-level windows, or null when none shows. It
// is called from a timer that fires inside the dialog's own modal loop, while the load that opened
// it is still running.
frmViewerSplash* shownStartDialog()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* start = qobject_cast<frmViewerSplash*>(top); start && start->isVisible())
            return start;
    }
    return nullptr;
}

// Counts the times a file is put in place whole (a new file renamed over it), from the events of
// its folder. Events of other kinds are watched too: the kernel merges an event into the one
// queued just before it when the two are alike.
class Replacements {
public:
    // Only the file's own name is kept, as bytes, because inotify reports names relative to the
    // watched folder. The queue is non-blocking, so `count` gets an error back instead of waiting
    // once no events are left. The folder is watched rather than the file: a file renamed over it
    // replaces the old one, so a watch on the old file would never see the new one arrive.
    explicit Replacements(const QString& file)
        : m_name(QFile::encodeName(QFileInfo(file).fileName())), m_events(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        ::inotify_add_watch(m_events, QFile::encodeName(QFileInfo(file).absolutePath()).constData(),
                            IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_CLOSE_WRITE | IN_MODIFY);
    }
    // Closing the descriptor also drops its watch. Copying is deleted so that two objects never
    // close the same descriptor.
    ~Replacements() { ::close(m_events); }
    Replacements(const Replacements&) = delete;
    Replacements& operator=(const Replacements&) = delete;

    // The replacements since the last call.
    int count()
    {
        // Reads every queued event and counts those that put a file of the watched name in place.
        // For example, a save that writes a new file and renames it over the old one gives one
        // `IN_MOVED_TO` and counts 1. A write into the existing file gives only `IN_MODIFY` and
        // counts 0.
        int replacements = 0;
        // One read returns only whole events. The buffer is aligned so that each `inotify_event`
        // header inside it can be read in place.
        alignas(inotify_event) char buffer[64 * 1024];
        // The loop ends when `read` returns -1 on an empty non-blocking queue (or 0), so one call
        // drains everything queued so far.
        for (ssize_t size; (size = ::read(m_events, buffer, sizeof buffer)) > 0;) {
            for (const char* at = buffer; at < buffer + size;) {
                // Each record is a header followed by `len` bytes of name, padding included, so
                // the next record starts at `sizeof(inotify_event) + len`.
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                // An event on the folder itself has `len` 0 and no name, which is why `len` is
                // tested first. `name` is NUL-terminated and compared as a C string.
                replacements += (event->mask & IN_MOVED_TO) && event->len > 0 && m_name == event->name;
                at += sizeof(inotify_event) + event->len;
            }
        }
        return replacements;
    }

private:
    // The watched file's name alone, without its folder, in the file system's encoding.
    QByteArray m_name;
    // The inotify descriptor, owned by this object and closed in the destructor.
    int m_events;
};

// The system's printer as the user sets it to print to a PDF file.
class PdfPrinter : public platform::QtPrinter {
public:
    using QtPrinter::QtPrinter;
    // The print dialog counts as accepted without being shown. The print test builds this printer
    // with the path of a PDF file, so output goes to that file.
    bool ShowPrinter() override { return true; }
};

// Gives an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The helpers find actions by their id in the window's tool bands. `click` triggers the action
// just as a menu pick or toolbar press would, so every view and command runs through the same
// handlers as for the user.
class MainWindow : public test::ShellTest {
protected:
    QAction* tool(const QString& id) const { return window->SSActiveToolBars1().Tool(id); }
    QMenu* menu(const QString& id) const { return window->SSActiveToolBars1().Menu(id); }
    void click(const QString& id) const { tool(id)->trigger(); }
};

TEST_F(MainWindow, TheSampleLoadsWithItsCaptionMenusToolbarAndDiagram)
{
    // A fixed clock makes the status bar's time known. 14:05:17.900 shows as 14:05:17 in the time
    // panel checked at the end of this test.
    platform::ScopedService<platform::Clock, platform::doubles::FixedClock> clock(
        0, QDateTime(QDate(2024, 3, 1), QTime(14, 5, 17, 900)));
    frmNavigate& w = load(sample());

    EXPECT_EQ(w.lastLoadResult(), frmNavigate::LoadResult::Loaded);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.isMaximized());
    EXPECT_EQ(w.Caption(), kSampleName);
    EXPECT_EQ(basGlobal::ApplicationMode, 1);
    EXPECT_EQ(basGlobal::MainWindowReady, 1);
    EXPECT_TRUE(w.DocumentReady);
    // The list is copied, so the fixture's record stays untouched.
    QStringList calls = host->calls;
    // The number of polls depends on timing, so they are counted and removed. What remains must
    // then match exactly, in order.
    EXPECT_GT(calls.removeAll(QStringLiteral("PollMacroHost")), 0); // the clock runs from the start of the load
    EXPECT_EQ(calls, (QStringList {QStringLiteral("StartMacroHost"), QStringLiteral("CreateKnowledgeBase ") + sample(),
                                   QStringLiteral("FireLoad")}));
    ASSERT_TRUE(basGlobal::CurrentKnowledgeBase);
    EXPECT_TRUE(basGlobal::CurrentKnowledgeBase->AutoAnswer()); // the sample answers automatically
    EXPECT_FALSE(w.splash()->isVisible());
    EXPECT_TRUE(ui->messageBoxes.empty());

    // An "&" marks the mnemonic letter of each caption.
    EXPECT_EQ(captionsOf(w.menuBar()), (QStringList {QStringLiteral("&File"), QStringLiteral("&View"), QStringLiteral("&Help")}));
    EXPECT_EQ(captionsOf(menu(ToolBands::File)), QStringList({"&New", "&Open...", "-", "&Save", "Save &As...", "-",
                                                              "P&roperties...", "-", "&Print", "-", "E&xit"}));
    EXPECT_EQ(captionsOf(menu(ToolBands::View)), QStringList({"&Toolbar", "Status &Bar", "-", "&Overview", "&Complete",
                                                              "T&ree", "&Structure", "-", "O&ptions"}));
    EXPECT_EQ(captionsOf(menu(ToolBands::Help)),
              QStringList({"&Contents", "&Web Site...", "-", "&About Car will not start..."}));
    // The toolbar ends with a separator, shown as "-".
    EXPECT_EQ(captionsOf(w.SSActiveToolBars1().ToolBar()), QStringList({"&New", "&Open...", "&Save", "&Print", "-"}));
    EXPECT_EQ(tool(QStringLiteral("&Open..."))->toolTip(), QStringLiteral("Open"));
    EXPECT_FALSE(tool(QStringLiteral("&Print"))->icon().isNull());

    // The diagram is drawn: its canvas holds far more than the plain background.
    const QImage picture = w.grab().toImage();
    // The image is saved for a person to look at. Nothing here compares against it.
    picture.save(test::buildPath(QStringLiteral("tests/shell/frmNavigate.png")));
    const QImage diagram = w.ctlPelnet1().grab().toImage();
    const QRgb background = platform::toQColor(basGlobal::Settings.BackColour).rgb();
    // Every second pixel is sampled in each direction, a quarter of all pixels. A 400×300 canvas
    // gives 200 × 150 = 30000 samples, of which more than 500 must differ from the background
    // colour.
    int drawn = 0;
    for (int y = 0; y < diagram.height(); y += 2)
        for (int x = 0; x < diagram.width(); x += 2)
            drawn += diagram.pixel(x, y) != background;
    EXPECT_GT(drawn, 500);
    // A count of 1 shows the diagram was not drawn once at a first size and again after the window
    // sized it.
    EXPECT_EQ(w.ctlPelnet1().Drawings(), 1) << "drawn once, at the size the window gives it";

    EXPECT_EQ(w.sbStatusBar()->Panel(3)->text(), StatusBarControl::timeText(QTime(14, 5, 17)));
    EXPECT_TRUE(w.Timer1()->isActive());
}

TEST_F(MainWindow, ThePlacementIsStoredAtShutdownAndRestoredAtTheNextLoad)
{
    frmNavigate& first = load(sample());
    // The window is shown normal first, so that the move and resize set its normal geometry and
    // not a maximised one.
    first.showNormal();
    first.move(40, 60);
    first.resize(500, 400);
    QSignalSpy ended(&first, &frmNavigate::programEnded);
    // The watcher starts just before closing, so only writes made at shutdown are counted.
    Replacements settingsWritten(test::settingsFile());
    EXPECT_TRUE(first.close());
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(settingsWritten.count(), 1) << "the placement and the other settings in one write";
    EXPECT_EQ(basGlobal::ApplicationMode, 0);
    EXPECT_EQ(host->calls.last(), QStringLiteral("FireUnload"));
    const auto stored = settingvalues::readPlacement();
    // The stored placement is 15 units per pixel: left 40 is stored as 600, and width 500 as 7500.
    EXPECT_EQ(stored.Left, 600);
    EXPECT_EQ(stored.Width, 7500);
    EXPECT_EQ(settingvalues::readText(QStringLiteral("ShowAnswer")), QStringLiteral("True")); // settings saved

    frmNavigate& second = load(sample());
    // The normal size comes back in pixels: 7500 / 15 = 500.
    EXPECT_EQ(second.normalGeometry().size(), QSize(500, 400));
    // Closing maximised keeps what is stored.
    EXPECT_TRUE(second.isMaximized());
    second.close();
    // The width is still the 7500 stored by the first close. The maximised close did not replace
    // it.
    EXPECT_EQ(settingvalues::readPlacement().Width, 7500);
}

TEST_F(MainWindow, AStoredPlacementTooSmallOrOffEveryScreenGivesWayToTheDefault)
{
    const settingvalues::Placement defaults;
    // The defaults are stored in the same 15-per-pixel units, so they are divided down to pixels
    // for comparison.
    const QSize defaultSize(qRound(defaults.Width / 15), qRound(defaults.Height / 15));
    // Each call writes a placement and then loads the sample afresh, returning the window's normal
    // geometry.
    const auto loadWithPlacement = [&](double left, double top, double width, double height) {
        settingvalues::writePlacement({left, top, width, height});
        return load(sample()).normalGeometry();
    };
    // A negative width is refused.
    EXPECT_EQ(loadWithPlacement(500, 500, -99999, 4800).size(), defaultSize);
    // A height of 30 units is 2 pixels, too small to keep.
    EXPECT_EQ(loadWithPlacement(500, 500, 6400, 30).size(), defaultSize);
    // A position this far away lies on no screen, so the default position is used.
    EXPECT_EQ(loadWithPlacement(9.0e7, 9.0e7, 6400, 4800).topLeft(), QPoint(qRound(defaults.Left / 15), qRound(defaults.Top / 15)));
    // One that a screen shows, even in part, is kept.
    EXPECT_EQ(loadWithPlacement(-1500, 600, 7500, 6000), QRect(-100, 40, 500, 400));
}

TEST_F(MainWindow, TheKnowledgeBaseOrTheChangedDocumentQuestionMayKeepTheWindowOpen)
{
    frmNavigate& w = load(sample());
    // When the knowledge base refuses to unload, the close is refused without asking the user
    // anything.
    host->cancelUnload = true;
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(ui->messageBoxes.empty());
    host->cancelUnload = false;

    // Marking the network changed makes closing ask whether to save.
    w.ctlPelnet1().Network()->setDirty(true);
    // The answer is queued before `close`, which then takes it from the scripted message box.
    ui->queueMessageBoxResult(platform::msgbox::Cancel);
    EXPECT_FALSE(w.close());
    ASSERT_EQ(ui->messageBoxes.size(), 1u);
    EXPECT_EQ(ui->messageBoxes[0].text, QStringLiteral("Scenario has changed. Do you wish to save the changes to %1?").arg(sample()));
    EXPECT_EQ(ui->messageBoxes[0].style, 35);

    // Yes, but the save cannot write the file: the window stays, with its changes.
    QFile::setPermissions(sample(), QFile::ReadOwner);
    ui->queueMessageBoxResult(platform::msgbox::Yes);
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.ctlPelnet1().Dirty());
    EXPECT_EQ(basGlobal::ApplicationMode, 1);

    // Write permission is restored before "No", so the file is left as it was for the tests that
    // follow.
    QFile::setPermissions(sample(), QFile::ReadOwner | QFile::WriteOwner);
    ui->queueMessageBoxResult(platform::msgbox::No);
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(w.Unloaded());
}

TEST_F(MainWindow, ABadSettingsFileStillLoadsWithTheDefaults)
{
    QFile file(test::settingsFile());
    // The file is opened to append, so the bad entries follow whatever the fixture already wrote.
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("[Settings]\nMainWidth=wide\nMainHeight=\nLinkMode=x\nAutoAnswer=sometimes\n\x01\x02garbage[[\n");
    file.close();

    frmNavigate& w = load(sample());
    EXPECT_EQ(w.lastLoadResult(), frmNavigate::LoadResult::Loaded);
    // The default 6400 × 4800 units become 427 × 320 pixels, since 6400 / 15 = 426.67 rounds to
    // 427.
    EXPECT_EQ(w.normalGeometry().size(), QSize(qRound(6400 / 15.0), qRound(4800 / 15.0)));
    // The unreadable "x" leaves the link mode at its default of 1.
    EXPECT_EQ(basGlobal::LinkMode, 1);

    // A settings file that is a named pipe, larger than any file is read for, or one its user may
    // not read, is neither waited on nor read (nor taken for an empty one): the user is told, the
    // window comes up with the defaults, and closing it leaves the file as it is.
    enum class Unread { Pipe, Huge, Forbidden };
    for (const Unread kind : {Unread::Pipe, Unread::Huge, Unread::Forbidden}) {
        SCOPED_TRACE(int(kind));
        QFile::remove(test::settingsFile());
        // These are declared inside the loop, so a pipe or permission hold from one kind is gone
        // before the next kind begins.
        std::optional<test::PipeWithoutWriter> pipe;
        std::optional<test::FilePermissionsHold> permissions;
        // The content is kept so that the file can later be shown to be unchanged.
        const QByteArray forbidden = "[Settings]\nLinkMode=2\nMRU0=/home/someone/kept.qkb\n";
        if (kind == Unread::Pipe) {
            pipe.emplace(test::settingsFile());
        } else if (kind == Unread::Huge) {
            QFile huge(test::settingsFile());
            // The size is one byte past the largest file that is read. Resizing leaves the file
            // sparse, so no disk is filled.
            ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(platform::kMaxFileBytes + 1)); // sparse
        } else {
            QFile file(test::settingsFile());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(forbidden) == forbidden.size());
            file.close();
            // An empty permission set clears every permission bit.
            ASSERT_TRUE(file.setPermissions({}));
            // The test goes on only if the hold reports that it is in place.
            ASSERT_TRUE(permissions.emplace().held());
        }
        ui->messageBoxes.clear();
        {
            // Any modal dialog that opens during the load is closed at once, so the load can
            // return.
            test::WhenModalShows closeIntroduction([](QWidget& introduction) { introduction.close(); });
            EXPECT_EQ(load(sample()).lastLoadResult(), frmNavigate::LoadResult::Loaded);
        }
        ASSERT_FALSE(ui->messageBoxes.empty());
        // The first message names the settings file and says it cannot be read.
        EXPECT_TRUE(ui->messageBoxes[0].text.startsWith(test::settingsFile() + QStringLiteral(" cannot be read")))
            << ui->messageBoxes[0].text.toStdString();
        EXPECT_EQ(basGlobal::LinkMode, 1);
        // The window still closes, but saving the settings is refused with its own message, so the
        // file is not replaced.
        EXPECT_TRUE(window->close());
        EXPECT_EQ(ui->messageBoxes.back().text, QStringLiteral("The settings could not be saved."));
        // The permission hold is released before the file is examined.
        permissions.reset();
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(test::settingsFile()).constData(), &status), 0);
        if (kind == Unread::Pipe)
            EXPECT_TRUE(S_ISFIFO(status.st_mode));
        else if (kind == Unread::Huge)
            EXPECT_EQ(status.st_size, platform::kMaxFileBytes + 1);
        else {
            QFile file(test::settingsFile());
            EXPECT_EQ(status.st_mode & 07777, 0u);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), forbidden);
        }
        // The pipe reports whether a reader ever blocked on it. A reader that was never stuck
        // shows the pipe was not waited on.
        EXPECT_FALSE(pipe && pipe->readerWasStuck());
    }
    // The file is removed so that later tests start without it.
    QFile::remove(test::settingsFile());
}

TEST_F(MainWindow, AMissingFileIsReportedAndTheWindowComesUpWithoutADocument)
{
    // A path in the scratch folder that is never created.
    const QString missing = test::scratchFolder() + QStringLiteral("/gone.qkb");
    frmNavigate& w = load(missing);
    EXPECT_EQ(w.lastLoadResult(), frmNavigate::LoadResult::Failed);
    ASSERT_EQ(ui->messageBoxes.size(), 1u);
    EXPECT_EQ(ui->messageBoxes[0].text, missing + QStringLiteral(" could not be opened."));
    EXPECT_EQ(ui->messageBoxes[0].style, Exclamation);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.Unloaded());
    EXPECT_EQ(w.Caption(), QStringLiteral("Kelvane"));
    // With no document, the diagram holds one network that has no layers.
    EXPECT_EQ(w.ctlPelnet1().Networks.Count(), 1);
    EXPECT_TRUE(w.ctlPelnet1().Network()->Layers().isEmpty());
    EXPECT_FALSE(host->calls.contains(QStringLiteral("FireLoad")));
    EXPECT_EQ(captionsOf(w.menuBar()).size(), 3);
    {
        // Without a document the tree is empty, and nothing fails on the way.
        const QScopedValueRollback reportsShown(basLibrary::DebugMode, true);
        click(QStringLiteral("&Tree"));
    }
    EXPECT_EQ(ui->messageBoxes.size(), 1u);
    EXPECT_EQ(w.Caption(), QStringLiteral("Kelvane - Tree View"));
    // Leaving the tree restores the diagram's caption, which without a document is just the
    // program name.
    click(QStringLiteral("&Structure"));
    EXPECT_EQ(w.Caption(), QStringLiteral("Kelvane"));

    // A read-only file is refused with one message that says so.
    QFile::setPermissions(sample(), QFile::ReadOwner);
    ui->messageBoxes.clear();
    EXPECT_EQ(load(sample()).lastLoadResult(), frmNavigate::LoadResult::Failed);
    ASSERT_EQ(ui->messageBoxes.size(), 1u);
    EXPECT_EQ(ui->messageBoxes[0].text, sample() + QStringLiteral(" is read only"));
    QFile::setPermissions(sample(), QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(MainWindow, AnAutomationStartStaysHiddenAndOpensOnlyANamedFile)
{
    // The automation switch given alone opens no file and shows nothing.
    frmNavigate& bare = load(QStringLiteral("-Embedding"));
    EXPECT_TRUE(basGlobal::AutomationMode);
    EXPECT_FALSE(bare.isVisible());
    EXPECT_FALSE(bare.Unloaded());
    EXPECT_TRUE(ui->messageBoxes.empty());
    EXPECT_TRUE(dialogs->calls.empty()); // no start dialog either

    settingvalues::setIntroductionSuppressed(kSampleName, false);
    // The switch is also recognised in capitals, followed by the file to open.
    frmNavigate& named = load(QStringLiteral("-EMBEDDING ") + sample());
    EXPECT_EQ(named.lastLoadResult(), frmNavigate::LoadResult::Loaded);
    EXPECT_FALSE(named.isVisible());
    EXPECT_EQ(named.ctlPelnet1().Network()->Name()->Text(), kSampleName);
    // The introduction was enabled just above, yet no caption is set, so the introduction is not
    // shown either.
    EXPECT_NE(named.Caption(), kSampleName); // no caption, no introduction in automation mode
    EXPECT_EQ(basGlobal::MainWindowReady, 1);
}

TEST_F(MainWindow, TheStartDialogChoosesTheFileOrEndsTheProgram)
{
    // The file dialog opened from the start dialog takes this queued answer.
    dialogs->queueAnswer(sample());
    // `load` blocks in the start dialog's modal loop, so the dialog is driven from a timer that
    // fires inside that loop.
    QTimer::singleShot(50, [] {
        frmViewerSplash* start = shownStartDialog();
        ASSERT_NE(start, nullptr);
        EXPECT_FALSE(start->cmdOnLine()->isEnabled()); // no server client
        start->cmdOffline()->click();
    });
    frmNavigate& chosen = load({});
    EXPECT_EQ(chosen.lastLoadResult(), frmNavigate::LoadResult::Loaded);
    ASSERT_EQ(dialogs->calls.size(), 1u);
    EXPECT_EQ(dialogs->calls[0].request.title, QStringLiteral("Select Knowledge Base"));
    EXPECT_EQ(basGlobal::DocumentPath, sample());
    EXPECT_EQ(chosen.Caption(), kSampleName);
    // No start dialog is left behind as a child of the window.
    EXPECT_EQ(chosen.findChildren<frmViewerSplash*>().size(), 0);

    QTimer::singleShot(50, [] {
        frmViewerSplash* start = shownStartDialog();
        ASSERT_NE(start, nullptr);
        start->close();
    });
    // The old window is destroyed first. The settings are then reloaded empty and a new window is
    // built, as at a fresh start.
    window.reset();
    basGlobal::LoadSettings({});
    window = std::make_unique<frmNavigate>();
    // The spy is connected before `Show`, because the program ends inside that call.
    QSignalSpy ended(window.get(), &frmNavigate::programEnded);
    window->Show({});
    // Closing the start dialog without choosing ends the program without a document and leaves the
    // window hidden.
    EXPECT_EQ(window->lastLoadResult(), frmNavigate::LoadResult::Unloaded);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(basGlobal::ApplicationMode, 0);
}

TEST_F(MainWindow, ViewsSwitchPanesAndCaptionsAndTheTogglesHideTheirBands)
{
    frmNavigate& w = load(sample());
    click(QStringLiteral("&Tree"));
    EXPECT_EQ(w.Caption(), kSampleName + QStringLiteral(" - Tree View"));
    EXPECT_TRUE(w.picReport()->isVisible());
    EXPECT_FALSE(w.ctlPelnet1().isVisible());

    click(QStringLiteral("&Overview"));
    EXPECT_EQ(w.Caption(), kSampleName + QStringLiteral(" - Overview"));
    EXPECT_FALSE(w.picReport()->isVisible());
    EXPECT_TRUE(w.ctlPelnet1().isVisible());

    click(QStringLiteral("&Complete"));
    EXPECT_EQ(w.Caption(), kSampleName + QStringLiteral(" - Complete View"));
    // Switching to the tree and back through Structure returns the diagram with the caption of the
    // view it had before.
    click(QStringLiteral("&Tree"));
    click(QStringLiteral("&Structure"));
    EXPECT_TRUE(w.ctlPelnet1().isVisible());
    EXPECT_FALSE(w.VScroll1()->isVisible());
    EXPECT_EQ(w.Caption(), kSampleName + QStringLiteral(" - Complete View")); // the diagram's caption again
    // A second Structure leaves the diagram and its caption as they are.
    click(QStringLiteral("&Structure"));
    EXPECT_EQ(w.Caption(), kSampleName + QStringLiteral(" - Complete View"));

    const int paneHeight = w.ctlPelnet1().height();
    click(QStringLiteral("Status &Bar"));
    EXPECT_FALSE(w.Picture1()->isVisible());
    EXPECT_FALSE(tool(QStringLiteral("Status &Bar"))->isChecked());
    // Hiding the status band gives its height to the diagram.
    EXPECT_EQ(w.ctlPelnet1().height(), paneHeight + w.Picture1()->height());
    click(QStringLiteral("&Toolbar"));
    EXPECT_FALSE(w.SSActiveToolBars1().ToolBar()->isVisible());
    EXPECT_FALSE(tool(QStringLiteral("&Toolbar"))->isChecked());
    click(QStringLiteral("&Toolbar"));
    EXPECT_TRUE(w.SSActiveToolBars1().ToolBar()->isVisible());

    // A click toggles link impacts. Opening the View menu refreshes the entry's check mark, and a
    // second click restores link mode 1.
    w.mnuViewLinkImpacts_Click();
    w.mnuView_Click();
    EXPECT_FALSE(w.mnuViewLinkImpactsChecked);
    w.mnuViewLinkImpacts_Click();
    EXPECT_EQ(basGlobal::LinkMode, 1);
}

// Every menu of the window and of the diagram, submenus included, gives each entry a mnemonic of
// its own, so that a letter pressed in an open menu runs its entry.
TEST_F(MainWindow, NoTwoEntriesOfAMenuShareAMnemonic)
{
    frmNavigate& w = load(sample());
    // A `std::function` is used so the lambda can call itself on submenus.
    std::function<void(const QString&, const QList<QAction*>&)> walk = [&](const QString& path, const QList<QAction*>& entries) {
        // Letters are collected per menu, so the same letter may appear in different menus but not
        // twice in one.
        std::map<QString, QString> taken;
        for (const QAction* entry : entries) {
            if (entry->isSeparator() || !entry->isVisible())
                continue;
            // `mnemonic` gives an empty sequence when a caption has no "&" letter. Such entries
            // are skipped.
            const QString letter = QKeySequence::mnemonic(entry->text()).toString();
            if (!letter.isEmpty()) {
                // `emplace` fails on a repeated letter. `first` then points at the entry that took
                // the letter first, so the message names both entries.
                const auto [first, added] = taken.emplace(letter, entry->text());
                EXPECT_TRUE(added) << path.toStdString() << ": " << first->second.toStdString() << " and "
                                   << entry->text().toStdString();
            }
            if (entry->menu())
                walk(path + QStringLiteral(" > ") + entry->text(), entry->menu()->actions());
        }
    };
    walk(QStringLiteral("menu bar"), w.menuBar()->actions());
    // The diagram's pop-up menus are checked as well.
    for (QMenu* popup : {w.ctlPelnet1().mnuNetwork(), w.ctlPelnet1().mnuNode(), w.ctlPelnet1().mnuLink()})
        walk(popup->title(), popup->actions());

    QMenu* view = menu(ToolBands::View);
    view->popup(w.mapToGlobal(QPoint(0, 0)));
    // With the View menu open, R picks "T&ree", which the new caption proves.
    QTest::keyClick(view, Qt::Key_R);
    EXPECT_EQ(w.Caption(), kSampleName + QStringLiteral(" - Tree View"));
}

TEST_F(MainWindow, PrintingTheDiagramPrintsInLandscapeAndLeavesThePrinterAsItWas)
{
    load(sample());
    // When the print dialog is refused, no job is started.
    printer->printerDialogAccepts = false;
    click(QStringLiteral("&Print"));
    EXPECT_EQ(printer->printerDialogs, 1);
    EXPECT_EQ(printer->endedJobs, 0);

    printer->printerDialogAccepts = true;
    click(QStringLiteral("&Print"));
    // The job runs in landscape, and the printer is back in portrait afterwards.
    EXPECT_EQ(printer->jobOrientations, std::vector<int> {platform::Printer::kLandscape});
    EXPECT_EQ(printer->orientation, platform::Printer::kPortrait);
    EXPECT_FALSE(printer->recordedPage.primitives().empty());

    // Printed to a PDF file on a full disk, the diagram and the tree: the file printed before
    // stays as it was, and the user is told why.
    const QString pdf = QDir(test::scratchFolder()).filePath(QStringLiteral("printed.pdf"));
    // A file left from an earlier run would hide a failed first print.
    QFile::remove(pdf);
    // For this scope, the program's printer is a `PdfPrinter` writing to that path.
    platform::ScopedService<platform::Printer, PdfPrinter> paper(pdf);
    click(QStringLiteral("&Print"));
    const QByteArray whole = fileBytes(pdf);
    // A real PDF is more than 1000 bytes.
    ASSERT_GT(whole.size(), 1000);
    for (const char* view : {"&Structure", "&Tree"}) {
        click(QString::fromLatin1(view));
        ui->messageBoxes.clear();
        {
            // The limit holds only inside the braces, so the checks below read the file without
            // it.
            const test::FileSizeLimit diskFull(512);
            click(QStringLiteral("&Print"));
        }
        // The full first print must still be there, byte for byte, after the failed print.
        EXPECT_TRUE(fileBytes(pdf) == whole) << view;
        ASSERT_EQ(ui->messageBoxes.size(), 1u) << view;
        // The message starts with a fixed line, then "\r", then the file's path.
        EXPECT_TRUE(ui->messageBoxes[0].text.startsWith(QStringLiteral("An error occurred printing.\r") + pdf))
            << ui->messageBoxes[0].text.toStdString();
        EXPECT_TRUE(ui->messageBoxes[0].text.contains(QStringLiteral("File too large"))) << view;
        EXPECT_EQ(ui->messageBoxes[0].style, Exclamation);
    }
}

TEST_F(MainWindow, HelpOpensTheHelpPagesOrSaysThereAreNone)
{
    frmNavigate& bare = load(sample());
    // Without help pages, each request says so in a message box. The second is checked here.
    click(QStringLiteral("&Contents"));
    bare.SSActiveToolBars1_ToolClick(QStringLiteral("&Search for help on..."));
    ASSERT_EQ(ui->messageBoxes.size(), 2u);
    EXPECT_EQ(ui->messageBoxes[1].text,
              QStringLiteral("Unable to display Help Contents. There is no Help associated with this project."));
    EXPECT_EQ(ui->messageBoxes[1].style, platform::msgbox::Information);
    EXPECT_EQ(ui->messageBoxes[1].title, kSampleName);

    // Empty pages are made in a help folder under the program's folder.
    QDir(system->program).mkpath(QStringLiteral("help"));
    for (const char* page : {"help/index.html", "help/topics.html"}) {
        QFile file(QDir(system->program).filePath(QString::fromLatin1(page)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // ".html" maps to a type whose open command is "opener", and http links open with "browser".
    registry->set(platform::HKEY_CLASSES_ROOT, QStringLiteral(".html"), {}, QStringLiteral("htmlfile"));
    registry->set(platform::HKEY_CLASSES_ROOT, QStringLiteral("htmlfile\\shell\\open\\command"), {},
                  QStringLiteral("opener \"%1\""));
    registry->set(platform::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Classes\\http\\shell\\open\\command"), {},
                  QStringLiteral("browser \"%1\""));
    // The sample is loaded again before the help commands are tried with the pages and
    // associations in place.
    load(sample());
    click(QStringLiteral("&Contents"));
    window->SSActiveToolBars1_ToolClick(QStringLiteral("&Search for help on..."));
    click(QStringLiteral("&Web Site..."));
    // Contents, Search and the web site each make one launch, in that order.
    ASSERT_EQ(launcher->launches.size(), 3u);
    EXPECT_TRUE(launcher->launches[0].arguments.last().endsWith(QStringLiteral("help/index.html")));
    EXPECT_TRUE(launcher->launches[1].arguments.last().endsWith(QStringLiteral("help/topics.html")));
    EXPECT_EQ(launcher->launches[2].program, QStringLiteral("browser"));
    EXPECT_EQ(launcher->launches[2].arguments.last(), QStringLiteral("https://kelvane.example/support"));

    // Without the programs that open the pages, each way to the help and to the web site says
    // which page it could not open, as More Info does.
    launcher->missingPrograms << QStringLiteral("opener") << QStringLiteral("browser");
    ui->messageBoxes.clear();
    click(QStringLiteral("&Contents"));
    window->SSActiveToolBars1_ToolClick(QStringLiteral("&Search for help on..."));
    // F1 in the diagram ends at index.html, because there is no page for its context number in
    // this folder.
    QTest::keyClick(&window->ctlPelnet1(), Qt::Key_F1);
    click(QStringLiteral("&Web Site..."));
    const QString help = QDir(system->program).filePath(QStringLiteral("help/"));
    ASSERT_EQ(ui->messageBoxes.size(), 4u);
    EXPECT_EQ(ui->messageBoxes[0].text, help + QStringLiteral("index.html could not be opened."));
    EXPECT_EQ(ui->messageBoxes[1].text, help + QStringLiteral("topics.html could not be opened."));
    EXPECT_EQ(ui->messageBoxes[2].text, help + QStringLiteral("index.html could not be opened."));
    EXPECT_EQ(ui->messageBoxes[2].style, Exclamation);
    EXPECT_EQ(ui->messageBoxes[3].text, QStringLiteral("https://kelvane.example/support could not be opened."));
}

// F1 opens the help page of the window or dialog it is pressed in, by its help context
// number; a place without a number or without a page opens the contents.
TEST_F(MainWindow, F1OpensTheHelpPageOfTheWindowOrDialogItIsPressedIn)
{
    QDir(system->program).mkpath(QStringLiteral("help"));
    // Pages for three context numbers are made, as well as the contents page.
    for (const char* page : {"help/index.html", "help/402.html", "help/536.html", "help/21.html"}) {
        QFile file(QDir(system->program).filePath(QString::fromLatin1(page)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    registry->set(platform::HKEY_CLASSES_ROOT, QStringLiteral(".html"), {}, QStringLiteral("htmlfile"));
    registry->set(platform::HKEY_CLASSES_ROOT, QStringLiteral("htmlfile\\shell\\open\\command"), {},
                  QStringLiteral("opener \"%1\""));
    frmNavigate& w = load(sample());
    // Gives the file name of the page passed to the last launch, or an empty string before any
    // launch.
    const auto lastPage = [&] {
        return launcher->launches.empty() ? QString() : QFileInfo(launcher->launches.back().arguments.last()).fileName();
    };

    QTest::keyClick(&w.ctlPelnet1(), Qt::Key_F1);
    EXPECT_EQ(lastPage(), QStringLiteral("402.html"));

    {
        // The options dialog is modal, so F1 is pressed from inside its loop and the dialog is
        // then closed.
        test::WhenModalShows pressF1([](QWidget& options) {
            QTest::keyClick(&options, Qt::Key_F1);
            options.close();
        });
        click(QStringLiteral("&Options"));
    }
    EXPECT_EQ(lastPage(), QStringLiteral("536.html"));
    {
        test::WhenModalShows pressHelp([](QWidget& options) {
            options.findChild<QPushButton*>(QStringLiteral("cmdHelp"))->click();
            options.close();
        });
        click(QStringLiteral("&Options"));
    }
    // The Help button launched once more, with the same page as F1.
    EXPECT_EQ(launcher->launches.size(), 3u);
    EXPECT_EQ(lastPage(), QStringLiteral("536.html"));

    // The question dialog of a consultation, with its page and without it.
    const auto lights = w.ctlPelnet1().Network()->Layers().Item(1)->Nodes().Item(1);
    // A click on this node opens the question dialog.
    w.ctlPelnet1_Click(lights);
    QWidget* question = w.findChild<QWidget*>(QStringLiteral("frmQuestion"));
    ASSERT_NE(question, nullptr);
    // F1 on a button inside the dialog opens the dialog's page.
    QTest::keyClick(question->findChild<QWidget*>(QStringLiteral("cmdOK")), Qt::Key_F1);
    EXPECT_EQ(lastPage(), QStringLiteral("21.html"));
    // With its page removed, the dialog falls back to the contents.
    QFile::remove(QDir(system->program).filePath(QStringLiteral("help/21.html")));
    QTest::keyClick(question, Qt::Key_F1);
    EXPECT_EQ(lastPage(), QStringLiteral("index.html"));

    // The about box has no help of its own.
    {
        test::WhenModalShows pressF1([](QWidget& about) {
            QTest::keyClick(&about, Qt::Key_F1);
            about.close();
        });
        w.mnuHelpAbout_Click();
    }
    EXPECT_EQ(lastPage(), QStringLiteral("index.html"));
    // Six launches in all: 402, 536, 536, 21, index, index.
    EXPECT_EQ(launcher->launches.size(), 6u);
    EXPECT_TRUE(ui->messageBoxes.empty());
}

TEST_F(MainWindow, EveryHelpContextOfTheProgramHasItsPageInTheHelpFolder)
{
    frmNavigate& w = load(sample());
    frmOptions options(&w.ctlPelnet1(), &w);
    frmPreconditions preconditions(&w);
    frmQuestion question(&w);
    frmAnswer answer(&w);
    // The help folder of the source tree, not the program folder used by other tests.
    const QDir help(QStringLiteral(KELVANE_SOURCE_DIR "/app/data/help"));
    for (const QWidget* place : std::initializer_list<const QWidget*> {&w, &options, &preconditions, &question, &answer}) {
        // Each window and dialog must have a positive context number that has a page named after
        // it.
        const int context = HelpKey::ContextOf(*place);
        EXPECT_GT(context, 0) << place->objectName().toStdString();
        EXPECT_TRUE(help.exists(QString::number(context) + QStringLiteral(".html"))) << context;
    }
}

TEST_F(MainWindow, MacroMenuItemsFillTheToolsMenuInItsPlaceAndRaiseTheirEvents)
{
    // A name appears twice, and another matches the Tree command.
    host->menuItems = {QStringLiteral("Check battery"), QStringLiteral("&Tree"), QStringLiteral("Check battery")};
    frmNavigate& w = load(sample());
    EXPECT_EQ(captionsOf(w.menuBar()),
              (QStringList {QStringLiteral("&File"), QStringLiteral("&Tools"), QStringLiteral("&View"), QStringLiteral("&Help")}));
    // The item named like the Tree command is that command's entry, with its caption.
    EXPECT_EQ(captionsOf(menu(ToolBands::Tools)), (QStringList {QStringLiteral("Check battery"), QStringLiteral("T&ree")}));
    EXPECT_TRUE(w.HasCustomMenus);

    click(QStringLiteral("Check battery"));
    // One trigger raises the event for each item of that name, so 2.
    EXPECT_EQ(host->menuClicks.size(), 2); // once for each item of that name
    menu(ToolBands::Tools)->actions().at(1)->trigger();
    EXPECT_TRUE(w.Caption().endsWith(QStringLiteral(" - Tree View"))); // the item also runs the command

    host->menuItems.clear();
    // Rebuilding with no items removes the Tools menu, and the Tree entry goes back to the View
    // menu.
    w.PopulateToolsMenu();
    EXPECT_EQ(captionsOf(w.menuBar()), (QStringList {QStringLiteral("&File"), QStringLiteral("&View"), QStringLiteral("&Help")}));
    EXPECT_FALSE(w.HasCustomMenus);
    EXPECT_TRUE(captionsOf(menu(ToolBands::View)).contains(QStringLiteral("T&ree")));
}

TEST_F(MainWindow, TheRecentlyUsedEntriesFollowTheListAndAScenarioOpenedMovesToTheTop)
{
    frmNavigate& w = load(sample());
    // With no recent files there are no numbered entries.
    EXPECT_EQ(captionsOf(menu(ToolBands::File)).filter(QStringLiteral("&1")).size(), 0);
    EXPECT_EQ(captionsOf(menu(ToolBands::File)).count(QStringLiteral("-")), 4); // no separator above no entries

    basGlobal::RecentFiles = {QStringLiteral("/kb/a.qks"), QStringLiteral("/kb/b.qks"), QStringLiteral("/kb/c.qks"),
                              QStringLiteral("/kb/d.qks")};
    // An entry already in the list moves to the top, and the rest keep their order.
    w.UpdateMRU(QStringLiteral("/kb/c.qks"));
    EXPECT_EQ(basGlobal::RecentFiles, (std::array<QString, 4> {QStringLiteral("/kb/c.qks"), QStringLiteral("/kb/a.qks"),
                                                               QStringLiteral("/kb/b.qks"), QStringLiteral("/kb/d.qks")}));
    // A new file goes to the top and the last entry drops out: [c,a,b,d] becomes [e,c,a,b].
    w.UpdateMRU(QStringLiteral("/kb/e.qks"));
    EXPECT_EQ(basGlobal::RecentFiles[0], QStringLiteral("/kb/e.qks"));
    EXPECT_EQ(basGlobal::RecentFiles[3], QStringLiteral("/kb/b.qks"));
    const QStringList file = captionsOf(menu(ToolBands::File));
    // A fifth separator now sits above the recent entries.
    EXPECT_EQ(file.count(QStringLiteral("-")), 5);
    // The first recent entry follows Print and a separator.
    EXPECT_TRUE(file.at(file.indexOf(QStringLiteral("&Print")) + 2).startsWith(QStringLiteral("&1 ")));
    EXPECT_TRUE(file.at(file.indexOf(QStringLiteral("&Print")) + 2).endsWith(QStringLiteral("e.qks")));
}

// A menu reads "&" as a mnemonic mark; names of files and knowledge bases show theirs.
TEST_F(MainWindow, AmpersandsInPathsAndKnowledgeBaseNamesShowInTheMenusAsTheyAre)
{
    QFile file(sample());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray xml = file.readAll();
    file.close();
    // In the document's XML, "&amp;" is a plain "&", so the name becomes "R&D cars".
    xml.replace("<string>Car will not start</string>", "<string>R&amp;D cars</string>");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(xml);
    file.close();
    // The introduction is turned off for the new name so the load does not wait on it.
    settingvalues::setIntroductionSuppressed(QStringLiteral("R&D cars"), true);

    frmNavigate& w = load(sample());
    QAction* about = menu(ToolBands::Help)->actions().last();
    EXPECT_EQ(about->iconText(), QStringLiteral("About R&D cars")); // shown without mnemonics or "..."

    // There is an "&" in both the folder and the file name.
    const QString scenario = test::scratchFolder() + QStringLiteral("/R&D/a&b.qks");
    w.UpdateMRU(scenario);
    // The first recent entry has the id "MRU1".
    QAction* recent = tool(QStringLiteral("MRU1"));
    ASSERT_NE(recent, nullptr);
    EXPECT_TRUE(recent->iconText().endsWith(QStringLiteral("R&D/a&b.qks"))) << recent->iconText().toStdString();
    EXPECT_TRUE(recent->iconText().startsWith(QStringLiteral("1 ")));

    // The entry still opens its own file: here one that is gone, which the user is told.
    recent->trigger();
    ASSERT_FALSE(ui->messageBoxes.empty());
    EXPECT_EQ(ui->messageBoxes.back().text, scenario + QStringLiteral(" does not exist"));
}

TEST_F(MainWindow, TheIntroductionShowsUntilTheUserTurnsItOffAndNotAfterACancelledLoad)
{
    settingvalues::setIntroductionSuppressed(kSampleName, false);
    {
        test::WhenModalShows closeIt([](QWidget& modal) {
            auto* introduction = dynamic_cast<frmIntroduction*>(&modal);
            ASSERT_NE(introduction, nullptr);
            EXPECT_EQ(introduction->windowTitle(), QStringLiteral("About Car will not start"));
            // Checking the box turns the introduction off for this knowledge base.
            introduction->Check1()->setChecked(true);
            introduction->close();
        });
        load(sample());
    }
    EXPECT_TRUE(settingvalues::introductionSuppressed(kSampleName));
    load(sample()); // would wait on the introduction if it showed

    settingvalues::setIntroductionSuppressed(kSampleName, false);
    // The knowledge base cancels the load. The introduction must not show, but the window still
    // loads and shows.
    host->cancelLoad = true;
    load(sample());
    EXPECT_EQ(window->lastLoadResult(), frmNavigate::LoadResult::Loaded);
    EXPECT_TRUE(window->isVisible());
}

// A knowledge base's texts hold no markup of the toolkit's: what looks like a tag (a deep nest of
// them included), an entity or the caption's changed mark is shown as written.
TEST_F(MainWindow, TheKnowledgeBasesTextsShowAsTheyAreWrittenFromSplashToIntroduction)
{
    const QString name = QStringLiteral("Quoted <font> & more [*]");
    const QString author = QStringLiteral("<i>Ann</i>");
    // 3000 nested tags test a nest far deeper than usual.
    const QString description =
        QStringLiteral("<b>Why</b> ") + QStringLiteral("<a>").repeated(3000) + QStringLiteral("</a>").repeated(3000);
    // Each text as the document stores it: the label's own markup, escaped for XML.
    const auto stored = [](QString markup) {
        // "&" is escaped first, so the "&" of the entities added after it is not escaped again.
        markup.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;"));
        return QStringLiteral("<string>") + markup.replace(u'>', QStringLiteral("&gt;")) + QStringLiteral("</string>");
    };
    QFile file(sample());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString document = QString::fromUtf8(file.readAll());
    file.close();
    // The stored name is label markup, so "&lt;font&gt;" is shown as "<font>".
    document.replace(QStringLiteral("<string>Car will not start</string>"),
                     stored(QStringLiteral("Quoted &lt;font&gt; & more [*]")));
    document.replace(QStringLiteral("<string>Kelvane examples</string>"), stored(author));
    // The description is matched whatever follows its opening question.
    document.replace(QRegularExpression(QStringLiteral("<string>Why does the car not start\\?[^<]*</string>")),
                     stored(description));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(document.toUtf8());
    file.close();

    settingvalues::setIntroductionSuppressed(name, false);
    {
        test::WhenModalShows check([&](QWidget& modal) {
            auto* introduction = dynamic_cast<frmIntroduction*>(&modal);
            ASSERT_NE(introduction, nullptr);
            EXPECT_EQ(test::shownText(*introduction->lblTitle()), name);
            EXPECT_EQ(test::shownText(*introduction->lblVersion()), QStringLiteral("Author: ") + author);
            EXPECT_EQ(test::shownText(*introduction->lblKBDescription()), description);
            // The "[*]" in the title shows as written, not as a changed mark.
            EXPECT_EQ(introduction->windowHandle()->title(), QStringLiteral("About ") + name);
            introduction->close();
        });
        load(sample());
    }
    EXPECT_EQ(window->windowHandle()->title(), name);
    EXPECT_EQ(window->Caption(), name);
    ASSERT_NE(window->splash(), nullptr);
    EXPECT_EQ(test::shownText(*window->splash()->txtProductName()), name);
    EXPECT_EQ(test::shownText(*window->splash()->lblAuthor()), QStringLiteral("Author: ") + author);
    // The status panel shows a macro's text as written too.
    window->sbStatusBar()->Panel(1)->setText(author); // as a macro's status line sets it
    EXPECT_EQ(test::shownText(*window->sbStatusBar()->Panel(1)), author);
}

// The desktop's own message loop: a yield handles whatever is pending, as the program's does.
// What arrives meanwhile (the next size of a drag) is delivered by `arriving`.
class LoopingUiServices : public platform::doubles::ScriptedUiServices {
public:
    std::function<void()> arriving;
    // The base yield runs first. Any next size is then delivered, and pending events are handled.
    void yield() override
    {
        ScriptedUiServices::yield();
        if (arriving)
            arriving();
        QCoreApplication::processEvents();
    }
};

// The window's border dragged: a stream of sizes, each delivered while the last is laid out.
TEST_F(MainWindow, DraggingTheBorderLaysOutEverySizeWithoutYieldingInside)
{
    platform::ScopedService<platform::UiServices, LoopingUiServices> looping;
    frmNavigate& w = load(sample());
    // The window must be normal for resizes to take effect. Pending events are handled before
    // yields are counted.
    w.showNormal();
    QCoreApplication::processEvents();
    const int yieldsBefore = looping->yields;
    int step = 0;
    // Sizes vary in a fixed pattern: step 1 is 337×303, step 2 is 374×356.
    const auto nextSize = [&] {
        ++step;
        return QSize(300 + (step * 37) % 500, 250 + (step * 53) % 400);
    };
    // Inside a yield, a new size would arrive while the last one is still being laid out. The
    // equal yield count below shows that no layout yielded.
    looping->arriving = [&] {
        if (step < 60)
            w.resize(nextSize());
    };
    // The sizes are all given here. After the 60th, `arriving` adds no more.
    while (step < 60)
        w.resize(nextSize());
    looping->arriving = nullptr;
    QCoreApplication::processEvents();
    EXPECT_EQ(looping->yields, yieldsBefore);
    // The panes follow the last size.
    EXPECT_EQ(w.ctlPelnet1().width(), w.centralWidget()->width());
    EXPECT_EQ(w.ctlPelnet1().height() + w.Picture1()->height(), w.centralWidget()->height());
    EXPECT_EQ(w.Picture1()->y() + w.Picture1()->height(), w.centralWidget()->height());
}

} // namespace
