// Snapshots before edits on the shared clipboard, the toolbar notice, undo levels, and the
// server updates of edits.
#include "DiagramTestSupport.h"

#include "diagram/CurrentUndoLevel.h"
#include "diagram/NetworkSnapshot.h"
#include "diagram/doubles/ScriptedServerSession.h"
#include "model/FontProperties.h"
#include "model/Layer.h"
#include "model/Link.h"
#include "model/Node.h"
#include "model/Property.h"
#include "model/TextLabel.h"
#include "model/clsControl.h"
#include "tests/support/HeldAllocations.h"

#include <QAction>
#include <QRegularExpression>

using namespace kelvane;
using namespace kelvane::test;

namespace {

// A network's document without the time it was written at, which two writings a second
// apart do not share.
QString written(clsNetwork& network)
{
    // Built once and reused across calls; `[^<]*` stops at the next tag, so only the lastmodified
    // element and its text are cut out, and two writings that differ only in that element compare
    // equal.
    static const QRegularExpression writtenAt(QStringLiteral("<lastmodified>[^<]*</lastmodified>"));
    return network.SerializeOutXML().remove(writtenAt);
}

class Snapshots : public DiagramTest {
protected:
    // Each test starts with the builder's single network handed to the control, so
    // control->Change() snapshots that network.
    Snapshots() { useNetworks({net.network}); }

    // Positions on the shared clipboard start at 1, and position 1 is the oldest entry still kept.
    std::shared_ptr<clsNetwork> snapshotNetwork(qsizetype position)
    {
        const auto snapshot = sharedClipboard()->Actions.Item(position)->OriginalObject.object<NetworkSnapshot>();
        // Yields null when the entry at that position holds no NetworkSnapshot, such as a plain
        // clsAction a test adds itself.
        return snapshot ? snapshot->network() : nullptr;
    }

    // Layer 1 holds A and B and layer 2 holds C, which is why C is found below as node 1 of layer
    // 2.
    NetworkBuilder net {{"A B", "C"}};
};

} // namespace

TEST_F(Snapshots, SnapshotCopiesTheShownNetworkWithItsGUIDsAndMarksItChanged)
{
    // Cleared first, so the Dirty check further down shows that Change itself marks the network
    // changed.
    net.network->setDirty(false);
    ASSERT_TRUE(control->Change());
    // After a single Change the clipboard has one entry, at position 1.
    const auto& action = sharedClipboard()->Actions.Item(1);
    EXPECT_EQ(action->action, 5);
    EXPECT_EQ(action->ObjectType, 2);
    EXPECT_EQ(action->NetworkGUID, net.network->GUID());
    const auto copy = snapshotNetwork(1);
    ASSERT_TRUE(copy);
    // The copy is a separate object, not a second reference to the live network, yet the next two
    // checks show that it keeps the network's GUID and the node GUIDs.
    EXPECT_NE(copy, net.network);
    EXPECT_EQ(copy->GUID(), net.network->GUID());
    EXPECT_EQ(copy->Layers().Item(2)->Nodes().Item(1)->GUID, net["C"]->GUID);
    EXPECT_TRUE(net.network->Dirty());
    // A single Change sends a single toolbar notice to the host form.
    EXPECT_EQ(form.toolbarUpdates, 1);
}

// What a snapshot keeps of each node is what a copy of the network takes: its copy is the same.
TEST_F(Snapshots, ASnapshotHoldsWhatACopyOfTheNetworkHolds)
{
    // Links C to A and then to B, so C's link 1 leads to A and its link 2 leads to B, node 2 of
    // layer 1.
    net.links("C>A C>B");
    const auto c = net["C"];
    c->Links().Item(1)->WeightAffirm = 0.9;
    c->Links().Item(2)->AlwaysDeny = true;
    c->Question->setText(QStringLiteral("Is it <A href=\"x\">on</A>?"));
    c->Question->Font()->Bold = true;
    // A node with no Reason label has to be copied without failing.
    c->Reason = nullptr;
    c->Justification->setText(QStringLiteral("<A href=\"y\">because</A>"));
    auto answer = std::make_shared<TextLabel>();
    answer->setText(QStringLiteral("Yes"));
    answer->ForeColor = 255;
    c->Answers.Add(answer);
    auto score = std::make_shared<clsControl>();
    score->Name = QStringLiteral("Score");
    score->Value = QStringLiteral("3");
    c->Controls().Add(score, score->Name);
    auto property = std::make_shared<Property>();
    property->Name = QStringLiteral("Weight");
    property->Value = 2.5;
    c->Properties.Add(property);
    c->DOT = 0.75;
    c->Answered = true;
    c->setEnabled(false);
    net["A"]->NodeNumber = 7; // unnamed: a copy names it after its number
    net["A"]->Name()->setText(QString());

    control->Change();
    const auto copy = snapshotNetwork(1);
    // The uncopied network's own Clone is the reference; written() removes the write times, so the
    // two documents must match in full.
    const auto clone = net.network->Clone(false);
    EXPECT_EQ(written(*copy), written(*clone));
    const auto copiedC = copy->Layers().Item(2)->Nodes().Item(1);
    EXPECT_EQ(copiedC->DOT, 0.75);
    EXPECT_TRUE(copiedC->Answered);
    // Link targets and parent references point into the copy, not back into the live network: C's
    // link 2 leads to the copied B, and the copied B's first parent is the copied C.
    EXPECT_EQ(copiedC->Links().Item(2)->ConnectionTo, copy->Layers().Item(1)->Nodes().Item(2));
    EXPECT_EQ(copy->Layers().Item(1)->Nodes().Item(2)->Parents().Item(1).lock(), copiedC);
    // Only the link text "because" is expected here, without the anchor markup that was set on the
    // Justification.
    EXPECT_EQ(copiedC->Justification->HTML, QStringLiteral("because"));
    EXPECT_EQ(copy->Layers().Item(1)->Nodes().Item(1)->Name()->Text(), QStringLiteral("Node 7"));

    // What changes in place after a snapshot is in the next one.
    c->Question->Font()->Bold = false;
    answer->setText(QStringLiteral("No"));
    c->Links().Item(1)->WeightAffirm = 0.6;
    score->Value = QStringLiteral("4");
    property->Value = QStringLiteral("heavy");
    // This second Change adds its snapshot at position 2.
    control->Change();
    EXPECT_EQ(written(*snapshotNetwork(2)), written(*net.network->Clone(false)));
    // The first snapshot still differs from the second, so the in-place edits made after it did
    // not reach it.
    EXPECT_NE(written(*snapshotNetwork(2)), written(*copy));
}

// Each edit's snapshot records the nodes that changed since the one before and shares the rest:
// forty edits of a large network hold less than another copy of it would.
TEST_F(Snapshots, FortyEditsHoldWhatChangedNotFortyCopies)
{
    // Ten layers of 200 nodes each, 2000 nodes in all. Each node above layer 1 is linked to the
    // node at the same position in the layer below.
    NetworkBuilder large;
    for (qint16 layer = 1; layer <= 10; ++layer) {
        for (int i = 1; i <= 200; ++i) {
            const auto node = large.node(layer);
            node->Question->setText(QStringLiteral("What does the gauge read?"));
            if (layer > 1)
                large.network->AddLink(node, large.network->Layers().Item(layer - 1)->Nodes().Item(i));
        }
    }
    useNetworks({large.network});
    // Maps i to layer 1 + i % 10 and node 1 + i % 200. For example, i = 37 gives layer 8, node 38,
    // and i = 0 gives node 1 of layer 1.
    const auto nodeAt = [&](int i) { return large.network->Layers().Item(1 + i % 10)->Nodes().Item(1 + i % 200); };
    const auto edit = [&](int i) {
        control->NodeFound = nodeAt(i);
        // The check is set opposite to the node's Enabled state before the trigger, so each edit
        // flips that state. Edit 0 disables node 1 of layer 1, as the checks at the end show.
        control->mnuNodeDisabled->setChecked(!control->NodeFound->Enabled()); // as the menu sets it
        control->mnuNodeDisabled->trigger();
    };

    // The first edit takes the first snapshot, so its growth in held bytes is the cost of one full
    // snapshot.
    const qint64 before = test::heldAllocations().bytes;
    edit(0);
    const qint64 first = test::heldAllocations().bytes - before;
    for (int i = 1; i < 40; ++i)
        edit(i * 37);
    const qint64 further = test::heldAllocations().bytes - before - first;
    EXPECT_EQ(sharedClipboard()->Actions.Count(), 40);
    // Together, the 39 later edits must hold less than half of what the first one held.
    EXPECT_LT(further, first / 2) << "first " << first << " bytes, the 39 after it " << further;

    // Each snapshot still holds the network as it stood before its edit.
    EXPECT_TRUE(snapshotNetwork(1)->Layers().Item(1)->Nodes().Item(1)->Enabled());
    EXPECT_FALSE(snapshotNetwork(2)->Layers().Item(1)->Nodes().Item(1)->Enabled());
    // The last snapshot still holds all 2000 nodes.
    EXPECT_EQ(snapshotNetwork(40)->NodeCount(), 2000);
}

TEST_F(Snapshots, TheClipboardKeepsTheLatestFortyEntries)
{
    for (int i = 1; i <= 45; ++i) {
        // With 45 Changes and 40 entries kept, the first five drop out, leaving counters 6 to 45.
        net.network->cintCounter = qint16(i); // tells the snapshots apart
        control->Change();
    }
    const auto& actions = sharedClipboard()->Actions;
    ASSERT_EQ(actions.Count(), 40);
    EXPECT_EQ(snapshotNetwork(1)->cintCounter, 6);
    EXPECT_EQ(snapshotNetwork(40)->cintCounter, 45);
}

TEST_F(Snapshots, ACopyIsDroppedOnceFortyEditsFollowIt)
{
    // An entry that holds no snapshot. It stays at position 1 through 39 Changes, which bring the
    // clipboard to 40 entries, and the fortieth Change pushes it out.
    auto copy = std::make_shared<clsAction>();
    copy->action = 2;
    sharedClipboard()->Actions.Add(copy);
    for (int i = 0; i < 39; ++i)
        control->Change();
    EXPECT_EQ(sharedClipboard()->Actions.Item(1), copy);
    control->Change();
    EXPECT_NE(sharedClipboard()->Actions.Item(1), copy);
}

TEST_F(Snapshots, WhileTheOverviewIsShownTheOverviewIsCopied)
{
    // The overview has 2 nodes against the 3 in net, so its node count shows which network the
    // snapshot came from.
    showOverview(net, net["A"]);
    ASSERT_TRUE(control->DisplayOverview);
    control->Change();
    EXPECT_EQ(sharedClipboard()->Actions.Item(1)->NetworkGUID, control->Overview->GUID());
    EXPECT_EQ(snapshotNetwork(1)->GUID(), control->Overview->GUID());
    EXPECT_EQ(snapshotNetwork(1)->NodeCount(), 2);
}

TEST_F(Snapshots, ToolbarNoticeIgnoresAMissingOrFailingHost)
{
    // With no host, UpdateToolbar has to return without reaching the form. The count of 1 below
    // can only come from the later, refused call.
    control->ParentForm = nullptr;
    control->UpdateToolbar();
    control->ParentForm = &form;
    form.refuseToolbar = true;
    // Set up before the failing call, so any error raised while the host refuses would be counted.
    ReportedErrors reported;
    control->UpdateToolbar();
    EXPECT_EQ(form.toolbarUpdates, 1);
    EXPECT_EQ(reported.count(), 0u);
}

TEST_F(Snapshots, UndoLevelsMoveTheCurrentItemsIntoTheHistories)
{
    // The current lists are taken before the call. Afterwards the histories hold those same lists,
    // and the current ones are new lists.
    const auto added = CurrentUndoLevel::AddedItems;
    const auto deleted = CurrentUndoLevel::DeletedItems;
    EXPECT_FALSE(control->IncreaseUndoLevel());
    ASSERT_EQ(control->AddedHistory.Count(), 1);
    EXPECT_EQ(control->AddedHistory.Item(1), added);
    EXPECT_EQ(control->DeletedHistory.Item(1), deleted);
    EXPECT_NE(CurrentUndoLevel::AddedItems, added);
    EXPECT_NE(CurrentUndoLevel::DeletedItems, deleted);
}

TEST_F(Snapshots, EditsAreSentToTheServerOnlyWhileLoadedAndConnected)
{
    // The scripted session records each update sent, so an empty record shows that nothing was
    // sent.
    const auto session = std::make_shared<doubles::ScriptedServerSession>();
    control->setServerSession(session);
    net.network->AddNode(1); // offline
    control->Connected = true;
    // Connected but not loaded still sends nothing.
    control->Loaded = false;
    net.network->AddNode(1); // a load under way
    EXPECT_TRUE(session->updates.empty());

    control->Loaded = true;
    // Only this third added node, with the control both loaded and connected, produces an update,
    // carrying the network's GUID and its written document.
    net.network->AddNode(1);
    ASSERT_EQ(session->updates.size(), 1u);
    EXPECT_EQ(session->updates.front().guid, net.network->GUID());
    EXPECT_TRUE(session->updates.front().xml.startsWith(QStringLiteral("<kelvanenetwork>\r\n<network ")));
}
