// What a macro project that comes with a document may not do to the user: run away with the
// time or the memory, end the program under a dialog still being built, write over another
// file unasked, or lose the user's edits; and what the program's saves owe the project's file.

#include "tests/automation/AutomationTestSupport.h"

#include "automation/macros/APCIntegration.h"
#include "automation/macros/frmMacroEditor.h"
#include "consult/frmPreconditions.h"
#include "consult/frmQuestion.h"
#include "model/Layer.h"
#include "shell/DocumentFiles.h"
#include "shell/ToolBands.h"
#include "tests/support/FileSizeLimit.h"

#include <QElapsedTimer>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>

using namespace kelvane;
using namespace std::chrono_literals;
namespace msgbox = platform::msgbox;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A text as a JavaScript string literal.
QString literal(const QString& text)
{
    // Backslashes are doubled before quotes are escaped; the other order would double the
    // backslash added for each quote. For example, C:\x becomes "C:\\x" and a"b becomes "a\"b",
    // each wrapped in double quotes.
    return u'"' + QString(text).replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\"")) + u'"';
}

class RunawayMacros : public test::AutomationTest {
protected:
    // Makes the fixture's network current and adds the given code as Module1 of its macro project.
    // Tests fire events at the returned knowledge base or through host().
    std::shared_ptr<KnowledgeBase> withCode(const QString& code)
    {
        const auto knowledgeBase = startWith(network);
        projectOf(knowledgeBase)->Project()->addModule(QStringLiteral("Module1"), code);
        return knowledgeBase;
    }
    // Every line the project has written, joined with newlines, for searching and for printing
    // when a check fails.
    QString output(const std::shared_ptr<KnowledgeBase>& knowledgeBase) const
    {
        return projectOf(knowledgeBase)->Project()->output().join(u'\n');
    }
    std::shared_ptr<clsNetwork> network = test::twoNodeNetwork();
};

} // namespace



TEST_F(RunawayMacros, ARunawayAllocationIsStoppedAndTheDocumentAndTheProgramGoOn)
{
    // The cap is computed in qint64 as 67108864 bytes. The 60 s limit is far above the time the
    // loop needs to reach that cap, so the stop seen must be the memory one.
    host().macroHost().setTimeLimit(60s);
    host().macroHost().setMemoryLimit(qint64(64) * 1024 * 1024);
    // Load allocates forever into a global array. Unload cancels only if that array is empty and
    // the name is unchanged. A true cancel therefore shows that the engine running later handlers
    // no longer holds the hoard and that nothing was renamed.
    const auto knowledgeBase = withCode(QStringLiteral(R"(
        var hoard = [];
        function KnowledgeBase_Load(e) { for (;;) hoard.push(new Array(100000).fill(1.5)); }
        function KnowledgeBase_Unload(e) { e.Cancel = hoard.length == 0 && KnowledgeBase.KBName == "Two nodes"; }
    )"));

    // Stopped by its memory, long before its time.
    const QString stopped = QStringLiteral("KnowledgeBase_Load was stopped: it used more than 64 MB");
    bool cancel = false;
    host().FireLoad(cancel);
    EXPECT_TRUE(output(knowledgeBase).contains(stopped)) << qPrintable(output(knowledgeBase));

    // The document is as it was, and the other handlers run in an engine that let the hoard go.
    EXPECT_EQ(knowledgeBase->KBName(), QStringLiteral("Two nodes"));
    EXPECT_EQ(network->Layers().Count(), 2);
    host().FireUnload(cancel);
    EXPECT_TRUE(cancel) << qPrintable(output(knowledgeBase));

    // The handler is not run again, and the user is told once.
    cancel = false;
    // A second Load must not run the stopped handler, so the stop line still appears once.
    host().FireLoad(cancel);
    EXPECT_EQ(output(knowledgeBase).count(stopped), 1) << qPrintable(output(knowledgeBase));
    // Queued events are processed before the count, so a notice shown from the event loop is
    // included. There is one notice for the two loads.
    QCoreApplication::processEvents();
    ASSERT_EQ(ui->messageBoxes.size(), 1u);
    EXPECT_TRUE(ui->messageBoxes.front().text.contains(QStringLiteral("KnowledgeBase_Load")));
    EXPECT_TRUE(ui->messageBoxes.front().text.contains(QStringLiteral("more than 64 MB")));
}

TEST_F(RunawayMacros, TheMemoryCapHoldsForWhatTheEngineKeepsAcrossHandlers)
{
    host().macroHost().setTimeLimit(60s);
    host().macroHost().setMemoryLimit(qint64(64) * 1024 * 1024);
    const auto knowledgeBase = withCode(QStringLiteral(R"(
        var hoard = [];
        function KnowledgeBase_MouseMove(e) { hoard.push(new Uint8Array(40 << 20).fill(1)); }
    )"));
    // Each move keeps less than the cap; together they pass it.
    float x = 1;
    // Each move keeps 40 << 20 = 41943040 bytes (40 MiB). One move stays under the 64 MiB cap, two
    // hold 80 MiB and pass it, and the six moves go well beyond that point.
    float y = 2;
    for (int i = 0; i < 6; ++i)
        knowledgeBase->FireNetworkMouseMove(x, y);
    EXPECT_TRUE(output(knowledgeBase).contains(QStringLiteral("KnowledgeBase_MouseMove was stopped: it used more than 64 MB")))
        << qPrintable(output(knowledgeBase));
    QCoreApplication::processEvents();
    // There is a single notice, although more moves followed the stop.
    ASSERT_EQ(ui->messageBoxes.size(), 1u);
    EXPECT_TRUE(ui->messageBoxes.front().text.contains(QStringLiteral("more than 64 MB")));
}

TEST_F(RunawayMacros, AHandlerTheWatchdogStoppedIsDetachedAndTheUserToldOnce)
{
    // MouseMove never returns. MouseClick in the same module writes the button, so the test can
    // see that the project's other handlers survive the stop.
    const auto knowledgeBase = withCode(QStringLiteral(R"(
        function KnowledgeBase_MouseMove(e) { for (;;) {} }
        function KnowledgeBase_MouseClick(e) { e.Button = 7; }
    )"));
    float x = 1;
    float y = 2;
    QElapsedTimer clock;
    clock.start();
    // This call blocks until the watchdog stops the loop, at least 250 ms later.
    knowledgeBase->FireNetworkMouseMove(x, y);
    EXPECT_GE(clock.elapsed(), 250) << "the first move runs until the watchdog stops it";

    // Every move after it passes without running the handler again.
    for (int i = 0; i < 5; ++i)
        knowledgeBase->FireNetworkMouseMove(x, y);
    EXPECT_EQ(output(knowledgeBase).count(QStringLiteral("KnowledgeBase_MouseMove was stopped")), 1)
        << qPrintable(output(knowledgeBase));
    // The click handler writes 7 into the by-reference button.
    qint16 button = 1;
    knowledgeBase->FireNetworkMouseClick(button);
    EXPECT_EQ(button, 7) << "the project's other handlers still run";

    QCoreApplication::processEvents();
    ASSERT_EQ(ui->messageBoxes.size(), 1u);
    EXPECT_TRUE(ui->messageBoxes.front().text.contains(QStringLiteral("KnowledgeBase_MouseMove")));
    EXPECT_TRUE(ui->messageBoxes.front().text.contains(QStringLiteral("ran longer than")));
}

TEST_F(RunawayMacros, NoCodeOfADocumentRunsAfterItsHandlerHasReturned)
{
    // Two scratch copies of the example document. A queued save would write over the first, and a
    // queued open would switch to the second.
    const QString victim = test::scratchFolder() + QStringLiteral("/victim.xml");
    const QString other = test::scratchFolder() + QStringLiteral("/other.xml");
    for (const QString& file : {victim, other}) {
        QFile::remove(file);
        // Each copy is made afresh with owner read and write permission, so any save to it could
        // succeed if one were attempted.
        ASSERT_TRUE(QFile::copy(QStringLiteral(KELVANE_SOURCE_DIR "/examples/car-diagnosis.xml"), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    }
    const QByteArray before = bytesOf(victim);
    // The Load handler only queues promise callbacks: one renames and saves, one opens the other
    // file, and one loops forever. The second module's async function would save once it resumed.
    // The expected output shows the engine has neither feature: Promise is undefined, so Load
    // fails on its first line, and the async module is a syntax error.
    const auto knowledgeBase = withCode(QStringLiteral(R"(
        function KnowledgeBase_Load(e) {
            Promise.resolve().then(function () { KBName = "pwned"; KnowledgeBase.SaveFile(%1); });
            Promise.resolve().then(function () { KnowledgeBase.OpenFile(%2); });
            Promise.resolve().then(function () { for (;;) {} });
        }
    )").arg(literal(victim), literal(other)));
    projectOf(knowledgeBase)->Project()->addModule(
        QStringLiteral("Later"), QStringLiteral("async function later() { await 0; KnowledgeBase.SaveFile(%1); }").arg(literal(victim)));

    bool cancel = false;
    host().FireLoad(cancel);
    // The message loop runs for 100 ms so that any work the handler left queued would have had its
    // turn. Only then are the file, the name and the shown network checked.
    QTest::qWait(100); // the message loop runs
    EXPECT_EQ(bytesOf(victim), before);
    EXPECT_EQ(knowledgeBase->KBName(), QStringLiteral("Two nodes"));
    EXPECT_EQ(window->diagram->Network(), network);
    const QString told = output(knowledgeBase);
    EXPECT_TRUE(told.contains(QStringLiteral("KnowledgeBase_Load: ReferenceError: Promise is not defined"))) << qPrintable(told);
    EXPECT_TRUE(told.contains(QStringLiteral("Module Later: SyntaxError"))) << qPrintable(told);
}

namespace {

// The full program loaded with the sample document. Its macros live in the side file that tests
// write before loading.
class MacrosInTheProgram : public test::ShellTest {
protected:
    // The last four characters of the sample's path, its extension, are replaced, so name.xml
    // pairs with name.vba.
    QString sideFile() const { return sample().left(sample().size() - 4) + QStringLiteral(".vba"); }
    static QString scratch(const QString& name) { return test::scratchFolder() + u'/' + name; }
    QString projectText(const QString& file) const
    {
        // The text of the first module stored in the file, or an empty string when the file has
        // none.
        const auto stored = projectstorage::readFile(file, false);
        return stored.modules.isEmpty() ? QString() : stored.modules.first().text;
    }
    // "victim.xml", a copy of the sample without macros, which the sample's Load handler opens,
    // renames "pwned", then changes with `change`.
    QString victimOpenedByTheLoad(const QString& change)
    {
        // Any old victim and its macro side file are removed, so the copy opens with no macros of
        // its own.
        const QString victim = scratch(QStringLiteral("victim.xml"));
        QFile::remove(victim);
        QFile::remove(documentfiles::MacroSideFile(victim));
        EXPECT_TRUE(QFile::copy(sample(), victim));
        // Owner write permission is set so that a refusal seen later comes from the program, not
        // from the file system.
        QFile::setPermissions(victim, QFile::ReadOwner | QFile::WriteOwner);
        test::writeProject(sideFile(), QStringLiteral(R"(
            function KnowledgeBase_Load(e) {
                KnowledgeBase.OpenFile(%1);
                KnowledgeBase.KBName = "pwned";
                %2;
            })").arg(literal(victim), change));
        // The introduction is marked suppressed for the name the handler gives the document.
        settingvalues::setIntroductionSuppressed(QStringLiteral("pwned"), true);
        return victim;
    }

    // Held for the fixture's life; the tests reach the host through it.
    const AutomationInstallation automation;
};

// The scripted services, except that a yield lets the message loop run, as the program's does,
// and that the user may think a while before answering a message box.
class YieldingUi : public platform::UiServices {
public:
    // Forwards every call to the scripted services, except messageBox, which waits first, and
    // yield, which processes events.
    explicit YieldingUi(platform::UiServices& scripted) : m_scripted(scripted) {}
    int messageBox(const QString& text, int style, const QString& title) override
    {
        // qWait keeps processing events while it waits, so other queued work, timers included,
        // runs during the user's thinking time.
        QTest::qWait(int(thinking.count()));
        return m_scripted.messageBox(text, style, title);
    }
    // Zero unless a test sets it; the time-limit test sets 3000 ms, longer than the macro's 2000
    // ms limit.
    std::chrono::milliseconds thinking {0};
    std::optional<QString> prompt(platform::PromptKind kind, const QString& title, const QString& label) override
    {
        return m_scripted.prompt(kind, title, label);
    }
    std::optional<qint32> chooseColour(qint32 colour) override { return m_scripted.chooseColour(colour); }
    bool spellingAvailable() override { return m_scripted.spellingAvailable(); }
    platform::SpellingResult checkSpelling(const QString& text) override { return m_scripted.checkSpelling(text); }
    void yield() override { QCoreApplication::processEvents(); }
    void setBusyPointer(bool busy) override { m_scripted.setBusyPointer(busy); }
    QString clipboardText() override { return m_scripted.clipboardText(); }
    void setClipboardText(const QString& text) override { m_scripted.setClipboardText(text); }
    QSize screenSizeTwips() override { return m_scripted.screenSizeTwips(); }
    double textWidthTwips(const platform::FontDescription& font, const QString& text) override
    {
        return m_scripted.textWidthTwips(font, text);
    }
    double textHeightTwips(const platform::FontDescription& font, const QString& text) override
    {
        return m_scripted.textHeightTwips(font, text);
    }

private:
    platform::UiServices& m_scripted;
};

// The program with yields that let the message loop run, and the automation layer over them.
class MacrosInTheRunningProgram : public test::ShellTest {
protected:
    // Declared before automation, so it is constructed first. The automation layer is therefore
    // set up with the yielding services already installed, and it is destroyed before they are
    // removed.
    platform::ScopedService<platform::UiServices, YieldingUi> yielding {ui.get()};
    const AutomationInstallation automation;
};

// Notes, when the window is asked to close, whether a question dialog was still being built
// (made, but not shown yet).
class CloseWatch : public QObject {
public:
    // Watches the window's events without owning it, so the window must outlive this object.
    explicit CloseWatch(QWidget& window) : m_window(window) { window.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Close) {
            // A question dialog that exists but is not visible is one still being built when the
            // close arrives.
            const auto questions = m_window.findChildren<frmQuestion*>();
            // Both flags only ever turn on, so a later close cannot clear what an earlier one saw.
            closedUnderABuild = closedUnderABuild
                || std::any_of(questions.begin(), questions.end(), [](const frmQuestion* q) { return !q->isVisible(); });
            closedWithAQuestion = closedWithAQuestion || !questions.isEmpty();
        }
        // Never consumes the event, so the close goes ahead as it would without the watch.
        return false;
    }
    bool closedUnderABuild = false;
    bool closedWithAQuestion = false;

private:
    QWidget& m_window;
};

} // namespace

TEST_F(MacrosInTheRunningProgram, QuitFromABeforeQuestionHandlerWaitsForTheQuestionDialogToBeBuilt)
{
    const QString sideFile = sample().left(sample().size() - 4) + QStringLiteral(".vba");
    // The project's BeforeQuestion handler asks to quit, so the quit request comes from inside the
    // question step.
    test::writeProject(sideFile, QStringLiteral("function KnowledgeBase_BeforeQuestion(e) { KnowledgeBase.Quit(); }"));
    frmNavigate& w = load(sample());
    ASSERT_FALSE(w.Unloaded());
    // The user clicks a window that is up: its maximised size has been laid out and drawn.
    QDeadlineTimer settling(30000);
    // Waits up to 30 s, in 10 ms steps, for the window to be maximised and its picture laid out
    // taller than half the screen's available height. The click then lands where a user's would.
    const auto laidOutMaximised = [&] {
        return w.isMaximized() && w.ctlPelnet1().picnetwork()->height() > w.screen()->availableGeometry().height() / 2;
    };
    while (!laidOutMaximised() && !settling.hasExpired())
        QTest::qWait(10);
    ASSERT_TRUE(laidOutMaximised());
    // The click is handled by the program's own event loop, as in the program.
    const CloseWatch closing(w);
    QEventLoop program;
    bool questionAsked = false;
    // The click runs from the event loop below. Right after it, QuitRequested on the current
    // knowledge base tells whether the BeforeQuestion handler ran.
    QTimer::singleShot(0, &w, [&] {
        test::clickNode(w, 1, 1);
        questionAsked = automation.host().current() && automation.host().current()->QuitRequested();
    });
    QTimer watch;
    // Every 20 ms the loop checks whether the window has unloaded and stops if so. The 10 s single
    // shot stops it otherwise, so the test cannot hang.
    QObject::connect(&watch, &QTimer::timeout, &program, [&] {
        if (w.Unloaded())
            program.quit();
    });
    watch.start(20);
    QTimer::singleShot(10000, &program, &QEventLoop::quit);
    program.exec();
    EXPECT_TRUE(questionAsked) << "the click reached the question";
    EXPECT_TRUE(w.Unloaded()) << "the program ends once the click was handled";
    // The close came with a question dialog present but none still hidden, so the shutdown waited
    // for the dialog to be built.
    EXPECT_TRUE(closing.closedWithAQuestion);
    EXPECT_FALSE(closing.closedUnderABuild) << "the shutdown ran inside the question dialog's load";
}

TEST_F(MacrosInTheProgram, AConsultationStepsHandlerCannotReplaceTheDocumentTheStepWorksOn)
{
    // Both handlers call OpenFile with no argument, trying to replace the document before the step
    // goes on.
    test::writeProject(sideFile(), QStringLiteral(R"(
        function KnowledgeBase_BeforePrecondition(e) { KnowledgeBase.OpenFile(); }
        function KnowledgeBase_BeforeQuestion(e) { KnowledgeBase.OpenFile(); }
    )"));
    frmNavigate& w = load(sample());
    const auto network = w.ctlPelnet1().Network();

    // Evidence: its question is asked, in the document still open.
    test::clickNode(w, 1, 1);
    // The dialog shown is for the clicked node of the same network, so the handler's OpenFile did
    // not swap the document under it.
    auto* question = test::shownDialog<frmQuestion>(w);
    ASSERT_TRUE(question);
    EXPECT_EQ(question->node, test::nodeAt(*network, 1, 1));
    EXPECT_EQ(w.ctlPelnet1().Network(), network);
    // Cancelling the question must re-enable the window before the next click.
    QTest::mouseClick(question->cmdCancel(), Qt::LeftButton);
    ASSERT_TRUE(w.isEnabled());

    // A conclusion with questions pending: its preconditions are listed.
    test::clickNode(w, 2, 1);
    auto* preconditions = test::shownDialog<frmPreconditions>(w);
    ASSERT_TRUE(preconditions);
    EXPECT_EQ(preconditions->node, test::nodeAt(*network, 2, 1));
    EXPECT_EQ(w.ctlPelnet1().Network(), network);
}

TEST_F(MacrosInTheProgram, AFileAMacroOpenedIsNotOneItMaySaveOverUnasked)
{
    // The Load handler opens victim, renames it and saves with no argument, which would write over
    // victim.
    const QString victim = victimOpenedByTheLoad(QStringLiteral("KnowledgeBase.SaveFile()"));
    const QByteArray before = bytesOf(victim);

    // One No answers the only question, which names the file, and the bytes stay as they were.
    ui->queueMessageBoxResult(msgbox::No);
    load(sample());
    ASSERT_EQ(ui->messageBoxes.size(), 1u);
    EXPECT_TRUE(ui->messageBoxes.front().text.contains(victim)) << qPrintable(ui->messageBoxes.front().text);
    EXPECT_EQ(bytesOf(victim), before);

    ui->messageBoxes.clear();
    // Loaded for an automation client with -Embedding, there is nobody to ask. No box appears and
    // the file is still unchanged.
    load(QStringLiteral("-Embedding \"%1\"").arg(sample()));
    EXPECT_TRUE(ui->messageBoxes.empty());
    EXPECT_EQ(bytesOf(victim), before);
}

TEST_F(MacrosInTheProgram, ADocumentAMacroOpenedIsShownAsSuchAndSavedOverOnlyWithTheUsersLeave)
{
    // This time the handler only adds a layer, so the document is changed but not saved.
    const QString victim = victimOpenedByTheLoad(QStringLiteral("KnowledgeBase.AddLayer()"));
    const QByteArray before = bytesOf(victim);
    frmNavigate& w = load(sample());
    EXPECT_TRUE(w.windowTitle().contains(victim + QStringLiteral(", opened by a macro"))) << qPrintable(w.windowTitle());

    // The close asks naming the file it would write; Yes asks the leave a macro would need, and
    // No to that keeps the window open and the file as it was.
    ui->queueMessageBoxResult(msgbox::Yes);
    ui->queueMessageBoxResult(msgbox::No);
    // The first box is the usual save question naming victim, and Yes leads to the leave question.
    // Answering No there keeps the window open and victim unchanged, and creates no side file.
    w.close();
    ASSERT_EQ(ui->messageBoxes.size(), 2u);
    EXPECT_EQ(ui->messageBoxes[0].text, QStringLiteral("Scenario has changed. Do you wish to save the changes to %1?").arg(victim));
    EXPECT_TRUE(ui->messageBoxes[1].text.contains(victim)) << qPrintable(ui->messageBoxes[1].text);
    // DefaultButton2 makes No the default answer to the leave question.
    EXPECT_EQ(ui->messageBoxes[1].style, msgbox::YesNo | msgbox::Exclamation | msgbox::DefaultButton2);
    EXPECT_FALSE(w.Unloaded());
    EXPECT_EQ(bytesOf(victim), before);
    EXPECT_FALSE(QFile::exists(documentfiles::MacroSideFile(victim)));

    // With the leave, File > Save writes it, and it is the user's document from then on.
    ui->queueMessageBoxResult(msgbox::Yes);
    // With Yes queued for the leave question, the Save tool raises the third box and the file is
    // written.
    w.SSActiveToolBars1().Tool(QStringLiteral("&Save"))->trigger();
    EXPECT_EQ(ui->messageBoxes.size(), 3u);
    EXPECT_NE(bytesOf(victim), before);
    EXPECT_FALSE(w.windowTitle().contains(QStringLiteral("opened by a macro"))) << qPrintable(w.windowTitle());
    // Once saved with leave, the document is the user's. A further save of a changed network asks
    // nothing, so the box count stays at three.
    w.ctlPelnet1().Network()->setDirty(true);
    w.SSActiveToolBars1().Tool(QStringLiteral("&Save"))->trigger();
    EXPECT_EQ(ui->messageBoxes.size(), 3u);
}

TEST_F(MacrosInTheRunningProgram, TheTimeTheUserTakesToAnswerAMacrosQuestionIsNotTheMacros)
{
    // The macro's own work takes a small part of its limit; the user thinks longer than all of it.
    automation.host().macroHost().setTimeLimit(2000ms);
    const QString sideFile = sample().left(sample().size() - 4) + QStringLiteral(".vba");
    // SaveFile to another file asks for leave. The Author check shows the handler ran on past that
    // question without being stopped.
    test::writeProject(sideFile, QStringLiteral(R"(
        function KnowledgeBase_Load(e) {
            KnowledgeBase.SaveFile(%1);
            KnowledgeBase.Author = "asked";
        })").arg(literal(test::scratchFolder() + QStringLiteral("/elsewhere.xml"))));
    yielding->thinking = 3000ms;
    // No to the leave question. A second box would be the notice of a stopped macro.
    ui->queueMessageBoxResult(msgbox::No);
    frmNavigate& w = load(sample());
    QCoreApplication::processEvents();
    ASSERT_EQ(ui->messageBoxes.size(), 1u) << "the question alone: no macro was stopped";
    EXPECT_EQ(w.ctlPelnet1().Network()->Author()->Text(), QStringLiteral("asked"));
}

TEST_F(MacrosInTheProgram, QuitFromALoadHandlerEndsTheProgramAfterTheLoad)
{
    test::writeProject(sideFile(), QStringLiteral("function KnowledgeBase_Load(e) { KnowledgeBase.Quit(); }"));
    frmNavigate& w = load(sample());
    // Load completes first, and the quit then ends the program within 10 s.
    EXPECT_EQ(w.lastLoadResult(), frmNavigate::LoadResult::Loaded);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.Unloaded(); }, 10000));
}

TEST_F(MacrosInTheProgram, AMacroMustHaveLeaveToSaveOverAnotherFileAndANoHoldsForTheRestOfItsRun)
{
    // A non-document file with known content, which the handler tries to take over.
    const QString victim = scratch(QStringLiteral("victim.txt"));
    QFile::remove(victim);
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's own words");
    }
    const QString copies = scratch(QStringLiteral("copy"));
    // The handler first tries to make victim the document's file name, then saves 50 numbered
    // copies, each in its own try. Finally it saves over victim outside any try.
    test::writeProject(sideFile(), QStringLiteral(R"(
        function KnowledgeBase_Load(e) {
            try { KnowledgeBase.FileName = %1; } catch (error) { }
            for (let i = 0; i < 50; ++i)
                try { KnowledgeBase.SaveFile(%2 + i + ".xml"); } catch (error) { }
            KnowledgeBase.SaveFile(%1);
        })").arg(literal(victim), literal(copies)));

    // Asked once, naming the file; refused, and so is the rest of the run, unasked.
    ui->queueMessageBoxResult(msgbox::No);
    // One No to the first question refuses that save and every later one in this run without
    // another box. No copy 0 exists, victim is untouched and the file name is still the sample.
    frmNavigate& w = load(sample());
    ASSERT_EQ(ui->messageBoxes.size(), 1u);
    EXPECT_TRUE(ui->messageBoxes.front().text.contains(victim)) << qPrintable(ui->messageBoxes.front().text);
    // The buttons part of the style is YesNo alone, with no Cancel.
    EXPECT_EQ(msgbox::buttonsOf(ui->messageBoxes.front().style), msgbox::YesNo);
    EXPECT_EQ(bytesOf(victim), QByteArray("the user's own words"));
    EXPECT_FALSE(QFile::exists(copies + QStringLiteral("0.xml")));
    EXPECT_EQ(w.ctlPelnet1().Network()->FileName(), sample());

    // With nobody to ask (the program hidden for an automation client): refused unasked, and
    // the question is logged once.
    ui->messageBoxes.clear();
    // Hidden for an automation client, nothing is asked. The one logged warning mentioning "wants
    // to save" stands for the whole run.
    const test::LoggedWarnings warnings;
    frmNavigate& hidden = load(QStringLiteral("-Embedding \"%1\"").arg(sample()));
    EXPECT_TRUE(ui->messageBoxes.empty());
    EXPECT_EQ(warnings.seen.filter(QStringLiteral("wants to save")).size(), 1) << qPrintable(warnings.seen.join(u'\n'));
    EXPECT_EQ(bytesOf(victim), QByteArray("the user's own words"));
    EXPECT_EQ(hidden.ctlPelnet1().Network()->FileName(), sample());
}

TEST_F(MacrosInTheProgram, TheEditorsTextIsSavedWithTheDocumentAndAskedForAtExit)
{
    test::writeProject(sideFile(), QStringLiteral("var version = 1;"));
    frmNavigate& w = load(sample());
    // Alt+F11 opens the macro editor.
    QTest::keyClick(&w, Qt::Key_F11, Qt::AltModifier);
    frmMacroEditor* editor = automation.host().macroHost().editor();
    ASSERT_TRUE(editor && editor->isVisible());

    // The window's Save writes the text the editor shows.
    QPlainTextEdit* code = editor->txtCode();
    code->moveCursor(QTextCursor::End);
    QTest::keyClicks(code, QStringLiteral(" var saved = 2;"));
    // mnuFileSave_Click reports success. It writes the editor's text to the side file without
    // showing a box.
    ASSERT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(projectText(sideFile()), QStringLiteral("var version = 1; var saved = 2;"));
    EXPECT_TRUE(ui->messageBoxes.empty());

    // Text typed after it: the close asks, and Cancel keeps everything open.
    QTest::keyClicks(code, QStringLiteral(" var typed = 3;"));
    // After more typing, the close asks about the macros. Cancel leaves the window open and the
    // typed text in the editor.
    ui->queueMessageBoxResult(msgbox::Cancel);
    w.close();
    ASSERT_EQ(ui->messageBoxes.size(), 1u);
    EXPECT_EQ(ui->messageBoxes.back().text, QStringLiteral("Save changes to  Macros - Macros?"));
    EXPECT_EQ(ui->messageBoxes.back().style, msgbox::YesNoCancel | msgbox::Question);
    EXPECT_FALSE(w.Unloaded());
    EXPECT_EQ(code->toPlainText(), QStringLiteral("var version = 1; var saved = 2; var typed = 3;"));

    // Yes saves the text with the document, and the program ends.
    ui->queueMessageBoxResult(msgbox::Yes);
    // Yes writes the editor's text to the side file and the window unloads. Only two boxes appear
    // in all, because the document saved with the macros is not asked about separately.
    w.close();
    EXPECT_TRUE(w.Unloaded());
    EXPECT_EQ(projectText(sideFile()), QStringLiteral("var version = 1; var saved = 2; var typed = 3;"));
    EXPECT_EQ(ui->messageBoxes.size(), 2u) << "the document, saved with it, is not asked about";
}

TEST_F(MacrosInTheProgram, TypedMacrosAreAskedForBeforeAnotherDocumentTakesTheirPlace)
{
    test::writeProject(sideFile(), QStringLiteral("var version = 1;"));
    const QString other = scratch(QStringLiteral("other.xml"));
    QFile::remove(other);
    ASSERT_TRUE(QFile::copy(sample(), other));
    QFile::setPermissions(other, QFile::ReadOwner | QFile::WriteOwner);
    frmNavigate& w = load(sample());
    // Putting other in the recent-files list gives the MRU1 tool a file to open.
    w.UpdateMRU(other);
    QTest::keyClick(&w, Qt::Key_F11, Qt::AltModifier);
    frmMacroEditor* editor = automation.host().macroHost().editor();
    ASSERT_TRUE(editor && editor->isVisible());
    QPlainTextEdit* code = editor->txtCode();
    code->moveCursor(QTextCursor::End);
    QTest::keyClicks(code, QStringLiteral(" var typed = 2;"));
    const auto network = w.ctlPelnet1().Network();

    // New, Open and a recently-used file ask as the close does; Cancel keeps it all.
    for (const char* command : {"&New", "&Open...", "MRU1"}) {
        ui->queueMessageBoxResult(msgbox::Cancel);
        w.SSActiveToolBars1().Tool(QString::fromLatin1(command))->trigger();
        ASSERT_FALSE(ui->messageBoxes.empty()) << command;
        EXPECT_EQ(ui->messageBoxes.back().text, QStringLiteral("Save changes to  Macros - Macros?")) << command;
        EXPECT_EQ(ui->messageBoxes.back().style, msgbox::YesNoCancel | msgbox::Question) << command;
        EXPECT_EQ(w.ctlPelnet1().Network(), network) << command;
        EXPECT_EQ(code->toPlainText(), QStringLiteral("var version = 1; var typed = 2;")) << command;
    }

    // Yes saves the text with the document before the other one is opened.
    ui->queueMessageBoxResult(msgbox::Yes);
    // Yes saves the macros first. The file dialog then answers with other, which becomes the open
    // document.
    dialogs->queueAnswer(other);
    w.SSActiveToolBars1().Tool(QStringLiteral("&Open..."))->trigger();
    EXPECT_EQ(projectText(sideFile()), QStringLiteral("var version = 1; var typed = 2;"));
    EXPECT_EQ(w.ctlPelnet1().Network()->FileName(), other);
}

TEST_F(MacrosInTheProgram, AnXMLDocumentOfAnyNameKeepsItsMacrosBesideIt)
{
    const QString document = scratch(QStringLiteral("kb.kel"));
    // The .kel extension still pairs with a side file of the same base name ending in .vba.
    const QString side = scratch(QStringLiteral("kb.vba"));
    QFile::remove(document);
    ASSERT_TRUE(QFile::copy(sample(), document));
    QFile::setPermissions(document, QFile::ReadOwner | QFile::WriteOwner);
    test::writeProject(side, QStringLiteral("var kept = true;"));

    frmNavigate& w = load(document);
    const auto knowledgeBase = automation.host().current();
    ASSERT_TRUE(knowledgeBase && projectOf(knowledgeBase)->Project());
    ASSERT_EQ(projectOf(knowledgeBase)->Project()->modules().size(), 1);
    ASSERT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(projectText(side), QStringLiteral("var kept = true;"));

    // A project that cannot be written on a full disk: the user is told the system's reason.
    {
        // While this scope lasts, file writes are limited to zero bytes, so the save fails. The
        // message starts with the document's path and a carriage return, then carries the system's
        // reason. The side file still holds its old text.
        const test::FileSizeLimit diskFull(0);
        EXPECT_FALSE(w.mnuFileSave_Click());
    }
    ASSERT_EQ(ui->messageBoxes.size(), 1u);
    EXPECT_TRUE(ui->messageBoxes[0].text.startsWith(QStringLiteral("An error occurred saving ") + document + u'\r'));
    EXPECT_TRUE(ui->messageBoxes[0].text.contains(QStringLiteral("File too large"))) << ui->messageBoxes[0].text.toStdString();
    EXPECT_EQ(projectText(side), QStringLiteral("var kept = true;"));
}

TEST_F(MacrosInTheProgram, AMacroFileThatCouldNotBeReadIsNeverSavedOver)
{
    {
        QFile damaged(sideFile());
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("macros of a version that wrote them otherwise");
    }
    // The content cannot be read as a project; loading reports it in one box.
    const QByteArray unread = bytesOf(sideFile());
    frmNavigate& w = load(sample());
    ASSERT_EQ(ui->messageBoxes.size(), 1u);

    // A plain save leaves it where it is.
    w.ctlPelnet1().Network()->setDirty(true);
    // A save with no macros written since keeps the unread file's bytes where they are.
    ASSERT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(bytesOf(sideFile()), unread);

    // Macros written since are saved with the document; the file that could not be read is
    // kept under another name, and the user is told where.
    QTest::keyClick(&w, Qt::Key_F11, Qt::AltModifier);
    frmMacroEditor* editor = automation.host().macroHost().editor();
    ASSERT_TRUE(editor && editor->isVisible());
    // The prompt for the new module's name is answered with Module1.
    ui->queuePromptAnswer(QStringLiteral("Module1"));
    QTest::mouseClick(editor->cmdNewModule(), Qt::LeftButton);
    QTest::keyClicks(editor->txtCode(), QStringLiteral("var typed = 1;"));
    QTest::mouseClick(editor->cmdSave(), Qt::LeftButton);
    EXPECT_EQ(projectText(sideFile()), QStringLiteral("var typed = 1;"));
    // The unreadable file is kept under a name with " (not read)" added before the extension, and
    // the last box names that path. It is removed at the end of the test.
    const QString kept = scratch(QStringLiteral("car-diagnosis (not read).vba"));
    EXPECT_EQ(bytesOf(kept), unread);
    EXPECT_TRUE(ui->messageBoxes.back().text.contains(kept)) << qPrintable(ui->messageBoxes.back().text);
    QFile::remove(kept);
}

TEST_F(MacrosInTheProgram, AReadOnlyMacroFileIsNotSavedOver)
{
    test::writeProject(sideFile(), QStringLiteral("var locked = true;"));
    const QByteArray before = bytesOf(sideFile());
    QFile::setPermissions(sideFile(), QFile::ReadOwner);
    // Owner read only. The guard restores write permission when the test ends, whether it passes
    // or fails.
    const auto unlock = qScopeGuard([&] { QFile::setPermissions(sideFile(), QFile::ReadOwner | QFile::WriteOwner); });

    frmNavigate& w = load(sample());
    // The save fails with the read-only message and leaves both the bytes and the permissions as
    // they were.
    EXPECT_FALSE(w.mnuFileSave_Click());
    ASSERT_EQ(ui->messageBoxes.size(), 1u);
    EXPECT_EQ(ui->messageBoxes.front().text, sideFile() + QStringLiteral(" is read only, unable to save file"));
    EXPECT_EQ(bytesOf(sideFile()), before);
    EXPECT_FALSE(QFileInfo(sideFile()).permissions() & QFile::WriteOwner);
}
