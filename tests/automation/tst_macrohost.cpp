// The macro project of a knowledge base: handlers found by name with the event's arguments,
// the object model reached from JavaScript, failures and runaway handlers contained, and the
// project at work in the main window.

#include "tests/automation/AutomationTestSupport.h"

#include "automation/macros/APCIntegration.h"
#include "automation/macros/frmMacroEditor.h"
#include "platform/automation/EventConnection.h"
#include "consult/AbstractConsultationEvents.h"
#include "shell/StatusBarControl.h"
#include "shell/ToolBands.h"
#include "shell/frmSplash1.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

using namespace kelvane;
using namespace std::chrono_literals;

namespace {

class MacroHandlers : public test::AutomationTest {
protected:
    std::shared_ptr<KnowledgeBase> withCode(const QString& code)
    {
        const auto knowledgeBase = startWith(network);
        projectOf(knowledgeBase)->Project()->addModule(QStringLiteral("Module1"), code);
        return knowledgeBase;
    }
    std::shared_ptr<clsNetwork> network = test::twoNodeNetwork();
};

} // namespace

// The answer handler cancels when Node1 has links, and the question handler cancels only for a
// node named "E". So the true result for the answer shows the conclusion has at least one link.
// The two false/true results for the questions show the evidence is the node named "E" and the
// conclusion is not.
TEST_F(MacroHandlers, ACancelledQuestionMarksTheNetworkChangedAndACancelledAnswerDoesNot)
{
    withCode(QStringLiteral(R"(
        function KnowledgeBase_BeforeQuestion(e) { if (e.Node1.Name.Text == "E") e.Cancel = true; }
        function KnowledgeBase_BeforeAnswer(e) { e.Cancel = e.Node1.Links.Count > 0; }
    )"));
    // The evidence is the first node of layer 1 and the conclusion the first node of layer 2; both
    // indices are 1-based, as in the object model.
    const auto evidence = test::nodeAt(*network, 1, 1);
    const auto conclusion = test::nodeAt(*network, 2, 1);

    bool cancel = false;
    // Cancel is passed by reference and the handler's value is written back into it, so a
    // cancelled answer is seen here while the network stays clean.
    consultationEvents().FireNodeAnswer(conclusion, cancel);
    EXPECT_TRUE(cancel);
    EXPECT_FALSE(network->Dirty());
    // The flag is reused as an in-out argument, so it is reset before the question events are
    // fired.
    cancel = false;
    consultationEvents().FireNodeQuestion(conclusion, cancel);
    EXPECT_FALSE(cancel);
    // Cancel is still false from the conclusion's question, so the true that follows comes from
    // this handler alone; only this cancelled question marks the network dirty.
    consultationEvents().FireNodeQuestion(evidence, cancel);
    EXPECT_TRUE(cancel);
    EXPECT_TRUE(network->Dirty());
}

// The Unload handler counts 2 nodes across both layers and needs a nonempty Application.Name. It
// ends with true only if the engine still answers after one handler threw and another was stopped.
TEST_F(MacroHandlers, ScriptErrorsAndEndlessLoopsAreContained)
{
    const auto knowledgeBase = withCode(QStringLiteral(R"(
        function KnowledgeBase_BeforePrecondition(e) { e.Cancel = true; throw new Error("broken"); }
        function KnowledgeBase_AfterPrecondition(e) { e.Cancel = 1; for (;;) {} }
        function KnowledgeBase_Unload(e) {
            let nodes = 0;
            for (const layer of KnowledgeBase.Layers) nodes += layer.Nodes.Count;
            e.Cancel = nodes == 2 && Application.Name.length > 0;
        }
    )"));
    // This second module does not compile; its failure is reported in the project output under
    // "Module Broken", and the handlers of Module1 are still found.
    projectOf(knowledgeBase)->Project()->addModule(QStringLiteral("Broken"), QStringLiteral("var = ;"));
    const auto node = test::nodeAt(*network, 1, 1);

    bool cancel = false;
    // The handler sets Cancel to true before it throws, so the false seen here shows that argument
    // changes made by a failing handler are dropped.
    consultationEvents().FireNodePrecondition(node, cancel);
    EXPECT_FALSE(cancel) << "a failed handler leaves the arguments as they were";

    // The watchdog stops the loop.
    qint16 flag = 0;
    // This handler writes 1 into the flag and then loops forever; the 0 seen after it is stopped
    // shows the same rule holds for a stopped handler.
    consultationEvents().FireNodeAfterPrecondition(node, flag);
    EXPECT_EQ(flag, 0);

    // The program and the other handlers go on.
    host().FireUnload(cancel);
    EXPECT_TRUE(cancel);

    // All three failures land in the project output: the module that did not compile, the thrown
    // message, and the stopped handler named in full.
    const QString output = projectOf(knowledgeBase)->Project()->output().join(u'\n');
    EXPECT_TRUE(output.contains(QStringLiteral("Module Broken"))) << qPrintable(output);
    EXPECT_TRUE(output.contains(QStringLiteral("broken"))) << qPrintable(output);
    EXPECT_TRUE(output.contains(QStringLiteral("KnowledgeBase_AfterPrecondition was stopped"))) << qPrintable(output);
}

// This checks that values thrown which are not Error objects still fail the handler. It also
// checks that code the host runs around the call, such as converting a thrown object to text,
// reading Cancel back through a getter, or looking up a handler through a global getter, is
// stopped by the watchdog too.
TEST_F(MacroHandlers, AnyThrowFailsTheHandlerAndCodeRunAroundTheCallIsStoppedToo)
{
    const auto knowledgeBase = withCode(QStringLiteral(R"(
        function KnowledgeBase_BeforePrecondition(e) { e.Cancel = true; throw 42; }
        function KnowledgeBase_BeforeQuestion(e) { e.Cancel = true; throw "not an Error"; }
        function KnowledgeBase_BeforeAnswer(e) { e.Cancel = true; throw { toString() { for (;;) {} } }; }
        function KnowledgeBase_AfterPrecondition(e) { Object.defineProperty(e, "Cancel", { get() { for (;;) {} } }); }
        Object.defineProperty(this, "KnowledgeBase_AfterQuestion", { get() { for (;;) {} } });
        function KnowledgeBase_Unload(e) { e.Cancel = true; }
    )"));
    const auto node = test::nodeAt(*network, 1, 1);
    // These are pointers to members for the three events that carry a bool Cancel; each is fired
    // with a fresh false flag.
    for (auto raise : {&AbstractConsultationEvents::FireNodePrecondition, &AbstractConsultationEvents::FireNodeQuestion,
                       &AbstractConsultationEvents::FireNodeAnswer}) {
        bool cancel = false;
        (consultationEvents().*raise)(node, cancel);
        EXPECT_FALSE(cancel) << "a handler that threw leaves the arguments as they were";
    }
    // These are the two events whose argument is a qint16 flag; the one handler defines a looping
    // getter on Cancel and the other is a looping getter itself, so only the watchdog ends them.
    for (auto raise : {&AbstractConsultationEvents::FireNodeAfterPrecondition, &AbstractConsultationEvents::FireNodeAfterQuestion}) {
        qint16 flag = 0;
        (consultationEvents().*raise)(node, flag);
        EXPECT_EQ(flag, 0);
    }
    bool cancel = false;
    host().FireUnload(cancel);
    EXPECT_TRUE(cancel) << "the program and the other handlers go on";

    const QString output = projectOf(knowledgeBase)->Project()->output().join(u'\n');
    // A thrown value that converts to text is reported as "handler: value", as with 42 and the
    // plain string. A value whose conversion loops is reported as stopped instead.
    for (const char* told : {"KnowledgeBase_BeforePrecondition: 42", "KnowledgeBase_BeforeQuestion: not an Error",
                             "KnowledgeBase_BeforeAnswer was stopped", "KnowledgeBase_AfterPrecondition was stopped",
                             "KnowledgeBase_AfterQuestion was stopped"})
        EXPECT_TRUE(output.contains(QString::fromLatin1(told))) << told << "\n" << qPrintable(output);
}

TEST_F(MacroHandlers, FailingMembersThrowScriptErrorsAndALoadHandlerMayOpenItsDocumentAgain)
{
    // The document gets a file in the scratch folder, so SaveProj below has somewhere to write the
    // project and OpenFile has something to read back.
    network->setFileName(test::scratchFolder() + QStringLiteral("/reopened.xml"));
    // Opening a document may take a while on a busy machine: this handler is no runaway.
    host().macroHost().setTimeLimit(5s);
    const auto knowledgeBase = withCode(QStringLiteral(R"(
        function KnowledgeBase_Load(e) {
            try { KnowledgeBase.Pages.Item("no such page"); } catch (error) { e.Cancel = String(error).includes("error 5"); }
            KnowledgeBase.OpenFile();
        }
    )"));
    // The project is saved with the document before the Load fires, so the reopened document reads
    // the same module back.
    ASSERT_TRUE(projectOf(knowledgeBase)->SaveProj({}, nullptr));
    // The running project is kept, so the test can show afterwards that OpenFile replaced it with
    // a new object holding the same modules.
    const auto running = projectOf(knowledgeBase)->Project();
    const auto loads = std::make_shared<int>(0);
    // The shared counter is raised by the EventCounter for each Load event sent through dispatch;
    // the result of advise stays in scope for the whole test.
    const auto counting = knowledgeBase->dispatch().advise(std::make_shared<test::EventCounter>(QStringLiteral("Load"), loads));

    bool cancel = false;
    host().FireLoad(cancel);
    // Cancel is true only if Pages.Item on a missing page threw a script error that names error 5.
    EXPECT_TRUE(cancel);
    EXPECT_EQ(*loads, 1) << "an open inside a Load starts no other Load";
    // The document's own project, read again from its file.
    EXPECT_NE(projectOf(knowledgeBase)->Project(), running);
    EXPECT_EQ(projectOf(knowledgeBase)->Project()->modules(), running->modules());
}

TEST_F(MacroHandlers, MacroCodeReachesTheModelThroughTheObjectModel)
{
    // Worked trace of the collection part, where Add takes the item, key, before and after in that
    // order. "b" is added under key "second", then "a" goes before "second", then "c" goes after
    // position 2, which gives "abc". The key "FIRST" is found as "first". After Remove("First")
    // two items are left, and Item(9) throws error 9. Every out-of-range degree of truth must
    // throw error 380 on both Answer and Default and leave the old values.
    const auto knowledgeBase = withCode(QStringLiteral(R"(
        function check(condition, what) { if (!condition) throw new Error(what); }
        function KnowledgeBase_Load(e) {
            // Collections: keys without regard to case, places before and after, the default member.
            const list = new Collection();
            list.Add("b", "second");
            list.Add("a", "FIRST", "second");
            list.Add("c", undefined, undefined, 2);
            check(list.Count == 3 && list(1) == "a" && list.Item("first") == "a" && list.Item(3) == "c", "collection");
            let joined = "";
            for (const item of list) joined += item;
            check(joined == "abc", "walk " + joined);
            list.Remove("First");
            let refused = false;
            try { list.Item(9); } catch (error) { refused = String(error).includes("error 9"); }
            check(refused && list.Count == 2, "out of range");

            // The model: an answer propagates, a property holds an object, labels are shared.
            const evidence = KnowledgeBase.Layers.Item(1).Nodes.Item(1);
            const conclusion = evidence.Parents.Item(1);
            check(conclusion.Name.Text == "C" && conclusion.Links.Item(1).ConnectionTo.GUID == evidence.GUID, "links");
            evidence.Answer = 1;
            check(evidence.Answered && conclusion.DOT != 0.5, "propagation");
            // A degree of truth the document cannot hold is refused, and the old one stays.
            const defaultAnswer = evidence.Default;
            for (const wrong of [NaN, Infinity, 1e308, -0.5]) {
                let kept = false;
                try { evidence.Answer = wrong; } catch (error) { kept = String(error).includes("error 380"); }
                try { evidence.Default = wrong; } catch (error) { kept = kept && String(error).includes("error 380"); }
                check(kept && evidence.Answer == 1 && evidence.Default == defaultAnswer, "refused " + wrong);
            }
            const note = new Property();
            note.Name = "Reviewer";
            note.Value = conclusion;
            const properties = new Collection();
            properties.Add(note, note.Name);
            KnowledgeBase.Properties = properties;
            check(KnowledgeBase.Properties.Item("reviewer").Value.Name.Text == "C", "property");
            conclusion.Question.Text = "Is it " + conclusion.Name.Text + "?";
            check(typeof KnowledgeBase.OpenFile == "function" && KnowledgeBase.Quiet === undefined, "members");
            e.Cancel = true;
        }
    )"));
    bool cancel = false;
    // Each failed check throws, and a handler that throws leaves Cancel false, so true here means
    // every check in the script passed; on failure the project output is printed.
    host().FireLoad(cancel);
    EXPECT_TRUE(cancel) << qPrintable(projectOf(knowledgeBase)->Project()->output().join(u'\n'));
    // The question text set from script lands on the C++ node, since that node is the conclusion
    // reached through evidence.Parents.
    EXPECT_EQ(test::nodeAt(*network, 2, 1)->Question->Text(), QStringLiteral("Is it C?"));
    ASSERT_EQ(network->Properties.Count(), 1);
    // The key keeps the case it was added with, "Reviewer", though the script looked it up as
    // "reviewer".
    EXPECT_EQ(network->Properties.KeyAt(1), QStringLiteral("Reviewer"));
}

TEST_F(MacroHandlers, AHandlerThatReplacesNode1HandsItBackFromEveryConsultationEvent)
{
    const auto knowledgeBase = withCode(QStringLiteral(R"(
        function up(e) { e.Node1 = e.Node1.Parents.Item(1); }
        function KnowledgeBase_BeforePrecondition(e) { up(e); }
        function KnowledgeBase_BeforeQuestion(e) { up(e); }
        function KnowledgeBase_BeforeAnswer(e) { up(e); }
        function KnowledgeBase_AfterPrecondition(e) { up(e); }
        function KnowledgeBase_AfterQuestion(e) { e.Node1 = null; }
        function KnowledgeBase_AfterAnswer(e) { up(e); }
    )"));
    const auto evidence = test::nodeAt(*network, 1, 1);
    const auto conclusion = test::nodeAt(*network, 2, 1);
    using Boolean = void (KnowledgeBase::*)(std::shared_ptr<Node>&, bool&);
    for (const Boolean raise : {static_cast<Boolean>(&KnowledgeBase::FireNodePrecondition),
                                static_cast<Boolean>(&KnowledgeBase::FireNodeQuestion),
                                static_cast<Boolean>(&KnowledgeBase::FireNodeAnswer)}) {
        // A fresh copy of the evidence pointer is used each round, because the event writes the
        // handler's Node1 back into it.
        auto node = evidence;
        bool cancel = false;
        (*knowledgeBase.*raise)(node, cancel);
        // up replaces Node1 with its first parent, which for the evidence is the conclusion.
        EXPECT_EQ(node, conclusion);
    }
    using Flag = void (KnowledgeBase::*)(std::shared_ptr<Node>&, qint16&);
    for (const Flag raise : {static_cast<Flag>(&KnowledgeBase::FireNodeAfterPrecondition),
                             static_cast<Flag>(&KnowledgeBase::FireNodeAfterAnswer)}) {
        auto node = evidence;
        qint16 flag = 0;
        (*knowledgeBase.*raise)(node, flag);
        EXPECT_EQ(node, conclusion);
    }
    // The AfterQuestion handler sets Node1 to null, and the null is written back as well.
    auto node = evidence;
    qint16 flag = 0;
    knowledgeBase->FireNodeAfterQuestion(node, flag);
    EXPECT_EQ(node, nullptr) << "Nothing is handed back too";
    // An empty output shows that none of the handlers failed, including the one that assigned
    // null.
    EXPECT_TRUE(projectOf(knowledgeBase)->Project()->output().isEmpty()) << qPrintable(projectOf(knowledgeBase)->Project()->output().join(u'\n'));
}

TEST_F(MacroHandlers, MembersOfTheKnowledgeBaseAndTheApplicationNeedNoObjectName)
{
    const auto knowledgeBase = withCode(QStringLiteral(R"js(
        var Copyright = "the module's own";
        function KnowledgeBase_Load(e) {
            KBName = KBName + " (checked)";
            Status = "ignored before the window is ready";
            AddLayer();
            e.Cancel = Visible === KnowledgeBase.Visible && Layers.Count == 3 && Name == Application.Name
                && typeof Refresh == "function" && Copyright == "the module's own";
        }
    )js"));
    bool cancel = false;
    host().FireLoad(cancel);
    EXPECT_TRUE(cancel) << qPrintable(projectOf(knowledgeBase)->Project()->output().join(u'\n'));
    EXPECT_EQ(network->Name()->Text(), QStringLiteral("Two nodes (checked)"));
    EXPECT_EQ(network->Layers().Count(), 3);
    EXPECT_TRUE(network->Copyright()->Text().isEmpty()) << "a global of the module's own is not the member";
}

TEST_F(MacroHandlers, TheProjectItemsNameNamesTheHandlersAndTheGlobal)
{
    const auto knowledgeBase = withCode(QStringLiteral(R"(
        function KnowledgeBase_Unload(e) { e.Cancel = false; }
        function Cars_and_vans_Unload(e) { e.Cancel = Cars_and_vans.KBName == "Two nodes"; }
    )"));
    // The project item's default name is what prefixes the handlers and names the global.
    EXPECT_EQ(knowledgeBase->Name(), QStringLiteral("KnowledgeBase"));
    knowledgeBase->setName(QStringLiteral("Cars and vans"));
    // The spaces in the given name become underscores, and that form is used for the handler
    // prefix and the global.
    EXPECT_EQ(knowledgeBase->Name(), QStringLiteral("Cars_and_vans"));
    bool cancel = false;
    host().FireUnload(cancel);
    // The handler under the old name would set Cancel to false, so a true result shows the
    // Cars_and_vans_ handler ran and had the last word.
    EXPECT_TRUE(cancel) << qPrintable(projectOf(knowledgeBase)->Project()->output().join(u'\n'));
}

namespace {

// Closes whatever modal dialog shows, and counts them; counts the knowledge-base splashes shown.
class Shown : public QObject {
public:
    // The filter sees every object's events in the application, so a splash is counted however it
    // is shown. A modal dialog's exec runs its own event loop, in which this 20 ms timer still
    // fires, so load() returns instead of waiting for a user.
    Shown()
    {
        qApp->installEventFilter(this);
        m_modals.setInterval(20);
        QObject::connect(&m_modals, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++modals;
                modal->close();
            }
        });
        m_modals.start();
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only Show events of a splash are counted; the filter returns false so the event still
        // reaches the splash.
        if (event->type() == QEvent::Show && dynamic_cast<frmSplash1*>(watched))
            ++splashes;
        return false;
    }
    int modals = 0;
    int splashes = 0;

private:
    // The timer belongs to the object, so polling stops when a Shown goes out of scope.
    QTimer m_modals;
};

class MacrosInTheWindow : public test::ShellTest {
protected:
    // The last four characters of the sample path are swapped for ".vba", so a document
    // car-diagnosis.xml gets its project from car-diagnosis.vba beside it.
    QString sideFile() const { return sample().left(sample().size() - 4) + QStringLiteral(".vba"); }
    const AutomationInstallation automation {1000ms};
};

} // namespace

TEST_F(MacrosInTheWindow, ALoadHandlerThatCancelsSuppressesTheSplashAndTheIntroduction)
{
    // The introduction is allowed again, so its absence in the first case can only come from the
    // cancelled Load.
    settingvalues::setIntroductionSuppressed(kSampleName, false);
    {
        // The project is written beside the document before loading, so its Load handler runs
        // during load().
        test::writeProject(sideFile(), QStringLiteral("function KnowledgeBase_Load(e) { e.Cancel = true; }"));
        const Shown shown;
        load(sample());
        EXPECT_EQ(shown.splashes, 0);
        EXPECT_EQ(shown.modals, 0);
    }
    {
        test::writeProject(sideFile(), QStringLiteral("function KnowledgeBase_Load(e) { }"));
        const Shown shown;
        load(sample());
        EXPECT_EQ(shown.splashes, 1);
        // The one modal counted is the introduction, closed by the Shown timer.
        EXPECT_EQ(shown.modals, 1) << "the introduction";
    }
}

TEST_F(MacrosInTheWindow, AMenuItemOfTheProjectShowsInToolsAndItsClickReachesTheHandler)
{
    test::writeProject(sideFile(), QStringLiteral(R"(
        function KnowledgeBase_Load(e) {
            const items = new Collection();
            const item = new MenuItem();
            item.Name = "Hello";
            items.Add(item, "hello");
            KnowledgeBase.MenuItems = items;
        }
        function KnowledgeBase_MenuClick(e) { KnowledgeBase.Status = "Clicked " + e.MenuItem1.Name; }
    )"));
    frmNavigate& w = load(sample());
    QMenu* tools = w.SSActiveToolBars1().Menu(ToolBands::Tools);
    // The Tools menu holds only the item the Load handler assigned, and it is made visible for it.
    ASSERT_EQ(tools->actions().size(), 1);
    EXPECT_EQ(tools->actions().first()->text(), QStringLiteral("Hello"));
    EXPECT_TRUE(tools->menuAction()->isVisible());

    // Triggering the action fires MenuClick with the item as MenuItem1; the handler writes into
    // the first status bar panel.
    tools->actions().first()->trigger();
    EXPECT_EQ(w.sbStatusBar()->Panel(1)->text(), QStringLiteral("Clicked Hello"));

    // The editor, from the window's keyboard shortcut, shows the project's module; its Save
    // writes the changed code with the document, and the code runs changed.
    QTest::keyClick(&w, Qt::Key_F11, Qt::AltModifier);
    frmMacroEditor* editor = automation.host().macroHost().editor();
    ASSERT_TRUE(editor && editor->isVisible());
    EXPECT_EQ(editor->lstModules()->currentItem()->text(), QStringLiteral("Module1"));
    QString code = editor->txtCode()->toPlainText();
    ASSERT_TRUE(code.contains(QStringLiteral("\"Clicked \"")));
    // The literal in the module is swapped, so the output after the next click shows whether the
    // running code was replaced.
    editor->txtCode()->setPlainText(code.replace(QStringLiteral("\"Clicked \""), QStringLiteral("\"Chose \"")));
    editor->cmdSave()->click();
    // No message box is reported, so the save went through without an error.
    EXPECT_TRUE(ui->messageBoxes.empty());
    // The side file now holds the single module with the new literal.
    const auto stored = projectstorage::readFile(sideFile(), false);
    ASSERT_EQ(stored.modules.size(), 1);
    EXPECT_TRUE(stored.modules.first().text.contains(QStringLiteral("\"Chose \"")));
    // The document keeps its own file name after the save.
    EXPECT_TRUE(w.ctlPelnet1().Network()->FileName().endsWith(QStringLiteral("car-diagnosis.xml")));
    // The same menu action now runs the changed handler without the document being loaded again.
    tools->actions().first()->trigger();
    EXPECT_EQ(w.sbStatusBar()->Panel(1)->text(), QStringLiteral("Chose Hello"));
}
