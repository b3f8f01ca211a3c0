// Consultations in the main window, driven as a user drives them: a click on a node of the
// diagram, then the dialogs' own buttons, on a knowledge base of an evidence E and a
// conclusion C that depends on it, and on the sample knowledge base.

#include "tests/shell/ShellTestSupport.h"

#include "tests/consult/ConsultTestSupport.h"

#include "diagram/NetworkCanvas.h"
#include "model/Layer.h"
#include "model/Link.h"
#include "network/NetworkGrid.h"
#include "platform/Clock.h"
#include "platform/doubles/FixedClock.h"

#include <QMouseEvent>
#include <utility>

using namespace kelvane;
using namespace kelvane::test;

namespace {

// Drives consultations in the main window the way a user does and checks the stored answers, the
// recorded consultation events and whether the window is enabled again afterwards. The fixture
// builds a network of an evidence E and a conclusion C linked to it, saves it as a document named
// by kTwoNodes, and loads it as start-up does. Helpers find a node by name and turn it into a
// click point on the canvas, using the same grid the canvas lays nodes out on. Each test gets a
// fixed clock and a recording events service, which also lets a test give a flag back for chosen
// events. A document must be opened before any click, because centreOf reads the network the
// loaded window shows. kTwoNodes names the top network and is also the key under which the
// introduction is suppressed.
const QString kTwoNodes = QStringLiteral("Two questions");

// Builds an expected event list from plain literals, each read as Latin-1.
QStringList list(std::initializer_list<const char*> items)
{
    QStringList result;
    for (const char* item : items)
        result << QString::fromLatin1(item);
    return result;
}

class WindowConsultation : public ShellTest {
protected:
    // Runs before each test: E gets two answers and C gets three, so answer 1 is "Yes" on both and
    // answer 3 on C is "No". toE is C's first link, the one that "C>E" makes. The later tests show
    // that with both weights at 1 the knowledge base answers C "Yes" when E is "Yes".
    WindowConsultation()
    {
        net.links("C>E");
        for (const char* name : {"E", "C"})
            net[name]->Question->setText(QStringLiteral("Is %1 so?").arg(QLatin1String(name)));
        setAnswerTexts(*net["E"], {"Yes", "No"});
        setAnswerTexts(*net["C"], {"Yes", "Perhaps", "No"});
        Link& toE = *net["C"]->Links().Item(1);
        toE.WeightDeny = 1;
        toE.WeightAffirm = 1;
    }

    // Saves the networks as one document (the first is the top network) and opens it in the
    // main window as start-up does.
    frmNavigate& open(const std::vector<std::shared_ptr<clsNetwork>>& networks)
    {
        // The file is removed first, so that if this save fails the load cannot read a document
        // left by an earlier test; FileSave is only checked with EXPECT, which does not stop the
        // test.
        const QString path = scratchFolder() + QStringLiteral("/consulted.xml");
        QFile::remove(path);
        // The top network's name becomes the document's name, which is also the key given to
        // setIntroductionSuppressed, so load opens straight onto the diagram.
        networks.front()->Name()->setText(kTwoNodes);
        networks.front()->setFileName(path);
        {
            // The writer is a separate diagram control that lives only for the save; the window
            // opens the file afresh, so the test covers loading as well as consulting.
            ctlPelnet writer;
            showNetworks(writer, networks);
            EXPECT_TRUE(writer.FileSave());
        }
        settingvalues::setIntroductionSuppressed(kTwoNodes, true);
        return load(path);
    }
    frmNavigate& openTwoNodes() { return open({net.network}); }

    ctlPelnet& diagram() { return window->ctlPelnet1(); }

    // The node of that name in any network of the open document.
    std::shared_ptr<Node> node(const QString& name)
    {
        // Searches every network of the open document in order and returns the first node of that
        // name; when none is found it records a failure and returns null, so the caller's next use
        // of it stops the test.
        for (const auto& network : diagram().Networks)
            for (const auto& layer : network->Layers())
                for (const auto& each : layer->Nodes())
                    if (each->Name()->Text() == name)
                        return each;
        ADD_FAILURE() << name.toStdString();
        return {};
    }

    // The centre of the node of that name in the network shown, in the canvas's pixels.
    QPoint centreOf(const QString& name)
    {
        std::shared_ptr<Node> target;
        // Only the network being shown is searched, and a later node of the same name replaces an
        // earlier one. When nothing matches, the empty point returned sends the click to the
        // canvas's corner.
        for (const auto& layer : diagram().ActiveNetwork()->Layers())
            for (const auto& each : layer->Nodes())
                if (each->Name()->Text() == name)
                    target = each;
        EXPECT_TRUE(target) << name.toStdString() << " is not shown";
        if (!target)
            return {};
        auto* canvas = diagram().picnetwork();
        const auto layer = target->Layer.lock();
        // The grid is built from the canvas's scale and the layer count, as the canvas places
        // nodes, so the centre matches where the node is drawn even after the window is resized.
        const NetworkGrid grid(canvas->ScaleWidth(), canvas->ScaleHeight(), diagram().ActiveNetwork()->Layers().Count());
        const QPointF centre = grid.cell(layer->Index, layer->Nodes().Count(), target->Index()).centre;
        // The grid works in twips and the mouse in pixels, at 15 twips a pixel: a centre at (1500,
        // 750) twips is clicked at (100, 50).
        return QPoint(qRound(centre.x() / 15), qRound(centre.y() / 15));
    }

    // A left click on the node of that name in the network shown, at its centre.
    void click(const QString& name) { QTest::mouseClick(diagram().picnetwork(), Qt::LeftButton, {}, centreOf(name)); }

    // The dialog of that type currently shown over the main window, or null when there is none.
    template <class Dialog>
    Dialog* showing()
    {
        return test::showing<Dialog>(*window);
    }
    qsizetype showingCount() { return test::showingCount(*window); }
    QStringList& events() { return m_events->events; }
    QHash<QString, int>& macro() { return m_events->answers; }

    // A fixed clock, so any time the consultation reads is the same on every run.
    platform::ScopedService<platform::Clock, platform::doubles::FixedClock> clock {
        0, QDateTime(QDate(2024, 5, 1), QTime(9, 0, 0, 999))};
    // Records each consultation event as its name followed by the node's name. Its answers map
    // gives a flag back for an event, keyed by the bare event name or by the event name with the
    // node's name.
    platform::ScopedService<AbstractConsultationEvents, doubles::RecordingConsultationEvents> m_events;
    // Declared last, so it is built after the services above and before the constructor body uses
    // it.
    NetworkBuilder net {"E", "C"};
};

} // namespace

TEST_F(WindowConsultation, AnsweringEvidenceStoresTheAnswerAndGivesTheMainWindowBack)
{
    openTwoNodes();
    click(QStringLiteral("E"));
    EXPECT_FALSE(window->isEnabled());
    frmQuestion* question = showing<frmQuestion>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->windowTitle(), QStringLiteral("E"));
    EXPECT_EQ(question->parentWidget(), window.get());

    // Choosing E's second answer, "No", stores an answer of 0.0, as checked below.
    choose(*question, 2);
    QTest::keyClicks(question->txtJustification(), QStringLiteral("The lamp is out"));
    QTest::mouseClick(question->cmdOK(), Qt::LeftButton);

    const auto E = node(QStringLiteral("E"));
    EXPECT_TRUE(E->Answered);
    EXPECT_EQ(E->Answer(), 0.0);
    EXPECT_EQ(E->Justification->Text(), QStringLiteral("The lamp is out"));
    EXPECT_TRUE(diagram().Dirty());
    EXPECT_EQ(events(), list({"BeforeQuestion E", "AfterQuestion E"}));
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(showingCount(), 0);
}

TEST_F(WindowConsultation, AnAnswerTheKnowledgeBaseDisagreesWithIsExplainedKeptTakenOrReasonedAgain)
{
    openTwoNodes();
    click(QStringLiteral("E"));
    answer(*showing<frmQuestion>(), 1);
    // Cleared so the later check covers only C's events.
    events().clear();
    const auto C = node(QStringLiteral("C"));

    // "Perhaps" against a knowledge base that says "Yes" because of E; rejecting that reason
    // leaves nothing against the user's answer.
    click(QStringLiteral("C"));
    // Answer 2 is C's "Perhaps"; the knowledge base derives "Yes" from E's "Yes".
    answer(*showing<frmQuestion>(), 2);
    frmAnswer* verdict = showing<frmAnswer>();
    ASSERT_NE(verdict, nullptr);
    EXPECT_EQ(verdict->lblYourAnswer()->text(), QStringLiteral("Perhaps"));
    EXPECT_EQ(verdict->lblMyAnswer()->text(), QStringLiteral("Yes"));
    EXPECT_EQ(verdict->Label4()->text(), QStringLiteral("The knowledge base disagrees"));
    ASSERT_EQ(verdict->lineCount(), 1);
    EXPECT_EQ(verdict->lblReason(1)->text(), QStringLiteral("Because E is Yes"));
    EXPECT_EQ(verdict->cmdAgree()->text(), QStringLiteral("Proceed"));
    EXPECT_EQ(verdict->cmdDisagree()->text(), QStringLiteral("Proceed"));
    // Rejecting the only reason leaves nothing against the user's answer, so the dialog turns to
    // agreeing and hides Disagree. Agreeing then leaves C not overridden and its link still
    // active.
    QTest::mouseClick(verdict->cmdReject(1), Qt::LeftButton);
    EXPECT_EQ(verdict->Label4()->text(), QStringLiteral("The knowledge base agrees"));
    EXPECT_EQ(verdict->lineCount(), 0);
    EXPECT_FALSE(verdict->cmdDisagree()->isVisible());
    QTest::mouseClick(verdict->cmdAgree(), Qt::LeftButton);
    EXPECT_FALSE(C->Overridden());
    EXPECT_TRUE(C->Links().Item(1)->Active);
    EXPECT_EQ(events(), list({"BeforeQuestion C", "AfterQuestion C", "BeforeAnswer C", "AfterAnswer C"}));
    EXPECT_TRUE(window->isEnabled());

    // "No", kept against the knowledge base.
    click(QStringLiteral("C"));
    // "No" against the knowledge base's "Yes": Agree here keeps the user's answer, which marks C
    // as overridden with an answer of 0.0.
    answer(*showing<frmQuestion>(), 3);
    QTest::mouseClick(showing<frmAnswer>()->cmdAgree(), Qt::LeftButton);
    EXPECT_TRUE(C->Overridden());
    EXPECT_EQ(C->Answer(), 0.0);

    // "No" again, and the knowledge base's answer taken instead.
    click(QStringLiteral("C"));
    answer(*showing<frmQuestion>(), 3);
    // Disagree takes the knowledge base's answer instead, which clears the override and gives C an
    // answer of 1.0.
    QTest::mouseClick(showing<frmAnswer>()->cmdDisagree(), Qt::LeftButton);
    EXPECT_FALSE(C->Overridden());
    EXPECT_EQ(C->Answer(), 1.0);
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(showingCount(), 0);
}

TEST_F(WindowConsultation, PendingPreconditionsAreListedAnsweredFromTheListThenTheQuestionIsAsked)
{
    openTwoNodes();
    // C is clicked while E is still unanswered, so the list of its preconditions comes before C's
    // own question.
    click(QStringLiteral("C"));
    frmPreconditions* preconditions = showing<frmPreconditions>();
    ASSERT_NE(preconditions, nullptr);
    EXPECT_EQ(preconditions->windowTitle(), QStringLiteral("C preconditions"));
    // The line holds a backslash followed by "t", not a tab character, between the name and its
    // state.
    EXPECT_EQ(preconditions->lineText(0), QStringLiteral("E\\tUnanswered"));

    // A double-click hides the list while E is asked; once E is answered, the same dialog comes
    // back with its lines rebuilt.
    doubleClickLine(*preconditions, 0);
    EXPECT_FALSE(preconditions->isVisible());
    frmQuestion* question = showing<frmQuestion>();
    ASSERT_NE(question, nullptr);
    answer(*question, 1);

    // Back at the list, rebuilt with E answered.
    ASSERT_EQ(showing<frmPreconditions>(), preconditions);
    EXPECT_EQ(preconditions->lineText(0), QStringLiteral("E\\tAnswered"));
    EXPECT_FALSE(window->isEnabled());
    QTest::mouseClick(preconditions->cmdProceed(), Qt::LeftButton);
    answer(*showing<frmQuestion>(), 1);
    EXPECT_EQ(showing<frmAnswer>()->Label4()->text(), QStringLiteral("The knowledge base agrees"));
    QTest::mouseClick(showing<frmAnswer>()->cmdAgree(), Qt::LeftButton);

    // E's question and its own precondition event fall inside C's precondition phase, and
    // rebuilding the list raises BeforePrecondition C again before C is asked.
    EXPECT_EQ(events(), list({"BeforePrecondition C", "BeforePrecondition C", "AfterPrecondition C", "BeforeQuestion E",
                              "AfterQuestion E", "BeforePrecondition E", "BeforePrecondition C", "AfterPrecondition C",
                              "BeforeQuestion C", "AfterQuestion C", "BeforeAnswer C", "AfterAnswer C"}));
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(showingCount(), 0);
}

TEST_F(WindowConsultation, ARequiredQuestionHoldsTheListAndCloseEndsTheConsultation)
{
    // An irrelevant evidence that still needs information: listed as irrelevant, so Proceed
    // stays on, but Proceed refuses it.
    defineControl(*net["E"], QStringLiteral("string"), QStringLiteral("NEED INFO"), QStringLiteral("TRUE"));
    defineControl(*net["E"], QStringLiteral("string"), QStringLiteral("IRRELEVANT"), QStringLiteral("true"));
    openTwoNodes();
    click(QStringLiteral("C"));
    frmPreconditions* preconditions = showing<frmPreconditions>();
    ASSERT_NE(preconditions, nullptr);
    EXPECT_EQ(preconditions->lineText(0), QStringLiteral("E\\tIrrelevant"));
    ASSERT_TRUE(preconditions->cmdProceed()->isEnabled());
    // Cleared so that only the message raised by Proceed is counted.
    ui->messageBoxes.clear();
    QTest::mouseClick(preconditions->cmdProceed(), Qt::LeftButton);
    ASSERT_EQ(ui->messageBoxes.size(), 1u);
    EXPECT_EQ(ui->messageBoxes[0].text, QStringLiteral("Please answer the required questions before proceeding"));
    EXPECT_EQ(ui->messageBoxes[0].style, platform::msgbox::Exclamation);
    EXPECT_TRUE(preconditions->isVisible());

    // History is seeded by hand, to check that Navigate empties it as it closes the consultation.
    diagram().NestedHistory.Add(node(QStringLiteral("E")));
    QTest::mouseClick(preconditions->cmdNavigate(), Qt::LeftButton);
    EXPECT_EQ(showingCount(), 0);
    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(diagram().NestedHistory.isEmpty());
    EXPECT_EQ(events().last(), QStringLiteral("AfterPrecondition C"));
}

TEST_F(WindowConsultation, AnExternalNodeIsConsultedInItsLowerLevelAndTheListZoomsBackOut)
{
    // T depends on X, which stands for L of a lower-level network.
    NetworkBuilder upper({"X", "T"});
    upper.links("T>X");
    NetworkBuilder lower({"L"});
    // Makes X stand for L in the lower network, so consulting X asks L there.
    openLowerLevel(upper["X"], upper.network, lower.network, lower["L"]);
    setAnswerTexts(*lower["L"], {"Yes", "No"});
    open({upper.network, lower.network});
    ASSERT_EQ(diagram().Networks.Count(), 2);
    click(kTwoNodes); // in the overview of the networks

    click(QStringLiteral("T"));
    frmPreconditions* preconditions = showing<frmPreconditions>();
    ASSERT_NE(preconditions, nullptr);
    doubleClickLine(*preconditions, 0);
    ASSERT_EQ(diagram().NestedHistory.Count(), 1);
    EXPECT_EQ(diagram().ActiveNetwork()->Layers().Item(1)->Nodes().Item(1), node(QStringLiteral("L")));
    frmQuestion* question = showing<frmQuestion>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->node, node(QStringLiteral("L")));
    EXPECT_FALSE(window->isEnabled()); // until the consultation at the lower level ends

    answer(*question, 1);
    EXPECT_TRUE(diagram().NestedHistory.isEmpty());
    // Back at the top network once the lower-level answer is in.
    EXPECT_EQ(diagram().NetworkIndex(), 1);
    EXPECT_EQ(showing<frmPreconditions>(), preconditions);
    EXPECT_EQ(preconditions->lineText(0), QStringLiteral("X\\tAnswered"));

    // Clicked in the main window, the consultation stays at the lower level afterwards.
    QTest::mouseClick(preconditions->cmdNavigate(), Qt::LeftButton);
    // Clicked directly rather than from the list: the diagram moves to the lower network and stays
    // there, with one entry left in the history.
    click(QStringLiteral("X"));
    EXPECT_EQ(diagram().NetworkIndex(), 2);
    answer(*showing<frmQuestion>(), 2);
    EXPECT_EQ(diagram().NestedHistory.Count(), 1);
    EXPECT_EQ(diagram().NetworkIndex(), 2);
    EXPECT_TRUE(window->isEnabled());
}

TEST_F(WindowConsultation, EachCancelledStepTakesItsOwnRoad)
{
    struct Road {
        const char* macro;
        const char* clicked;
        bool pending;
        const char* dialogs; // the dialogs shown on the way, each one answered or agreed to
    };
    // Each road sets a flag of 1 for every event in its macro; pending leaves E unanswered, so
    // clicking C shows the list first. The dialogs listed are the ones expected before everything
    // is closed.
    const std::vector<Road> roads {
        {"BeforeQuestion", "E", false, ""},                         // no links: the backward chain
        {"BeforeQuestion", "C", false, "frmAnswer"},                // flag 0: the answer dialog
        {"BeforeQuestion|AfterQuestion", "C", false, ""},           // flag set: the backward chain
        {"BeforeAnswer", "C", false, "frmQuestion"},                // no answer dialog after it
        {"BeforePrecondition", "C", true, "frmQuestion frmAnswer"}, // the question without the list
        {"BeforePrecondition|AfterPrecondition", "C", true, ""},    // the backward chain
    };
    openTwoNodes();
    const auto E = node(QStringLiteral("E"));
    // E is answered once here; each road then only sets whether it counts as answered.
    E->setAnswer(1);
    for (const Road& road : roads) {
        SCOPED_TRACE(road.macro);
        macro().clear();
        for (const QString& event : QString::fromLatin1(road.macro).split(u'|'))
            macro().insert(event, 1);
        E->Answered = !road.pending;
        click(QString::fromLatin1(road.clicked));
        QStringList shown;
        // Answers every question with its first answer and agrees to every verdict until nothing
        // is showing; break ends the loop if a dialog of any other kind is left, so it cannot spin
        // forever.
        while (showingCount() > 0) {
            if (auto* question = test::showingDialogs<frmQuestion>(*window).value(0)) {
                shown << QStringLiteral("frmQuestion");
                answer(*question, 1);
            } else if (auto* verdict = test::showingDialogs<frmAnswer>(*window).value(0)) {
                shown << QStringLiteral("frmAnswer");
                QTest::mouseClick(verdict->cmdAgree(), Qt::LeftButton);
            } else {
                break;
            }
        }
        EXPECT_EQ(shown.join(u' '), QString::fromLatin1(road.dialogs));
        EXPECT_EQ(showingCount(), 0);
        EXPECT_TRUE(window->isEnabled());
    }
}

TEST_F(WindowConsultation, ACancelledPreconditionOnTheWayBackLeavesTheListHiddenAndTheMainWindowEnabled)
{
    openTwoNodes();
    click(QStringLiteral("C"));
    frmPreconditions* preconditions = showing<frmPreconditions>();
    ASSERT_NE(preconditions, nullptr);
    // A flag on AfterPrecondition, given back for every node.
    macro().insert(QStringLiteral("AfterPrecondition"), 1);
    doubleClickLine(*preconditions, 0);
    QTest::mouseClick(preconditions->cmdNavigate(), Qt::LeftButton);
    EXPECT_TRUE(preconditions->isVisible()); // a macro's flag keeps the list on both

    macro().clear();
    // A key that includes the node's name, so only E's BeforePrecondition gets the flag.
    macro().insert(QStringLiteral("BeforePrecondition E"), 1);
    doubleClickLine(*preconditions, 0);
    answer(*showing<frmQuestion>(), 1);
    EXPECT_FALSE(preconditions->isVisible());
    // Hidden but not unloaded: the list still exists after its consultation is cancelled.
    EXPECT_FALSE(preconditions->isUnloaded());
    EXPECT_TRUE(window->isEnabled());
}

TEST_F(WindowConsultation, TheCloseBoxAndEscapeAreEachDialogsOwnWayOut)
{
    openTwoNodes();
    const auto E = node(QStringLiteral("E"));
    const auto C = node(QStringLiteral("C"));
    // Escape is pressed in one of the dialog's controls, which passes it on to the dialog.
    const std::pair<const char*, std::function<void(QWidget& dialog, QWidget& control)>> ways[] = {
        {"close box", [](QWidget& dialog, QWidget&) { dialog.close(); }},
        {"Escape", [](QWidget&, QWidget& control) { QTest::keyClick(&control, Qt::Key_Escape); }},
    };
    for (const auto& [way, leave] : ways) {
        SCOPED_TRACE(way);
        events().clear();
        // Reset on each pass, so both ways out start from the same state.
        E->Answered = false;
        C->setOverridden(false);

        // The question: nothing is stored.
        click(QStringLiteral("E"));
        frmQuestion* question = showing<frmQuestion>();
        leave(*question, *question->txtJustification());
        EXPECT_FALSE(E->Answered);
        EXPECT_EQ(events(), list({"BeforeQuestion E", "AfterQuestion E"}));
        EXPECT_TRUE(window->isEnabled());

        // The answer: the user's answer is kept and the consultation goes back.
        E->setAnswer(1);
        click(QStringLiteral("C"));
        answer(*showing<frmQuestion>(), 3);
        frmAnswer* verdict = showing<frmAnswer>();
        leave(*verdict, *verdict->cmdAgree());
        EXPECT_TRUE(C->Overridden());
        EXPECT_TRUE(window->isEnabled());

        // The list: closed as by its Close button.
        E->Answered = false;
        click(QStringLiteral("C"));
        frmPreconditions* list = showing<frmPreconditions>();
        leave(*list, *list->lstPreconditions());
        EXPECT_TRUE(window->isEnabled());
        EXPECT_EQ(showingCount(), 0);
    }
}

TEST_F(WindowConsultation, ASecondClickWhileTheFirstIsHandedOverStartsNothing)
{
    openTwoNodes();
    // Replaces the UI services so a test can run code at each point where the consultation hands
    // control to the message loop.
    platform::ScopedService<platform::UiServices, YieldingUiServices> yielding;
    // Wrapped in once, so the second click happens a single time; the checks below show it raised
    // no event and opened no dialog.
    yielding->onYield = once([this] { window->ctlPelnet1_Click(node(QStringLiteral("C"))); });
    window->ctlPelnet1_Click(node(QStringLiteral("E")));
    EXPECT_EQ(events(), list({"BeforeQuestion E"}));
    EXPECT_EQ(showingCount(), 1);
}

TEST_F(WindowConsultation, TheNodeClickedIsConsultedWhereverThePointerGoesMeanwhile)
{
    openTwoNodes();
    // Whenever the click is handed on through the message loop, the pointer moves over C.
    platform::ScopedService<platform::UiServices, YieldingUiServices> yielding;
    bool moving = false;
    // sendEvent can yield again while handling the move; the flag turns those nested calls away,
    // so the pointer moves only once per yield.
    yielding->onYield = [&] {
        if (std::exchange(moving, true))
            return;
        auto* canvas = diagram().picnetwork();
        const QPoint at = centreOf(QStringLiteral("C"));
        QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &move);
        moving = false;
    };
    click(QStringLiteral("E"));
    EXPECT_EQ(events().value(0), QStringLiteral("BeforeQuestion E"));
    frmQuestion* question = showing<frmQuestion>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->windowTitle(), QStringLiteral("E"));
}

TEST_F(WindowConsultation, TheSampleKnowledgeBaseIsConsultedToAConclusion)
{
    load(sample());
    // Why is the battery flat? Its three questions first, from the list.
    click(QStringLiteral("Battery flat"));
    frmPreconditions* preconditions = showing<frmPreconditions>();
    ASSERT_NE(preconditions, nullptr);
    ASSERT_EQ(preconditions->lstPreconditions()->topLevelItemCount(), 3);
    for (int row = 0; row < 3; ++row) {
        const QString name = preconditions->lineText(row).section(QStringLiteral("\\t"), 0, 0);
        doubleClickLine(*preconditions, row);
        // "Engine cranks" gets its third answer and the other two questions their first.
        answer(*showing<frmQuestion>(), name == QStringLiteral("Engine cranks") ? 3 : 1);
        EXPECT_EQ(preconditions->lineText(row), name + QStringLiteral("\\tAnswered"));
    }
    QTest::mouseClick(preconditions->cmdProceed(), Qt::LeftButton);
    frmQuestion* question = showing<frmQuestion>();
    ASSERT_NE(question, nullptr);
    // OK is pressed without choosing an answer, taking the one the dialog already shows.
    QTest::mouseClick(question->cmdOK(), Qt::LeftButton); // as the knowledge base already answered
    frmAnswer* verdict = showing<frmAnswer>();
    ASSERT_NE(verdict, nullptr);
    EXPECT_EQ(verdict->Label4()->text(), QStringLiteral("The knowledge base agrees"));
    EXPECT_EQ(verdict->lblYourAnswer()->text(), QStringLiteral("Certainly"));
    QTest::mouseClick(verdict->cmdAgree(), Qt::LeftButton);

    EXPECT_TRUE(window->isEnabled());
    EXPECT_GT(node(QStringLiteral("Battery flat"))->Answer(), 0.9);
    EXPECT_TRUE(node(QStringLiteral("Call for help"))->Answered);
    window->DrawDisplay();
    // The picture is saved under the build folder, which is created first if needed.
    QDir().mkpath(buildPath(QStringLiteral("pictures")));
    EXPECT_TRUE(window->grab().save(buildPath(QStringLiteral("pictures/consulted-sample.png"))));
}
