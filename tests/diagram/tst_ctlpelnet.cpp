// The diagram control's core: initial state, resizing, the space key, redrawing and the
// background picture, the current network, the changed flag and the order of the networks.
#include "DiagramTestSupport.h"

#include "diagram/NamesMeasuredAhead.h"
#include "diagram/NarratorButton.h"
#include "diagram/NetworkCanvas.h"
#include "model/Layer.h"
#include "model/FontProperties.h"
#include "model/Node.h"
#include "model/TextLabel.h"
#include "platform/Colours.h"
#include "platform/Printer.h"
#include "platform/doubles/RecordingPrinter.h"

#include <QFile>

#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <mutex>

using namespace kelvane;
using namespace kelvane::test;

namespace {

// Fixture for the core tests: adds a way to deliver key releases straight to the control, and a
// list that the space-key tests fill from the control's Click signal.
class ControlCore : public DiagramTest {
protected:
    // Only a release is sent, with no press before it: the tests below expect the control to act
    // on the space key's release.
    void pressSpace() { releaseKey(Qt::Key_Space); }
    void releaseKey(int key)
    {
        // The event carries the text a real release would: a single space for the space key,
        // nothing for any other key.
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
        QCoreApplication::sendEvent(control.get(), &release);
    }

    // Filled by SpaceKey's connection to Click; in the other tests nothing writes to it.
    std::vector<std::shared_ptr<Node>> clicked;
};

// Separators become "-", so a whole menu's layout can be compared as one list of strings.
QStringList captions(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

} // namespace

// A control of its own, not the fixture's, so it shows the state straight after construction;
// Networks is indexed from 1.
TEST_F(ControlCore, StartsWithTheRootNetworkAsItsOnlyNetwork)
{
    ctlPelnet fresh;
    EXPECT_TRUE(fresh.Loaded);
    EXPECT_FALSE(fresh.Connected);
    ASSERT_EQ(fresh.Networks.Count(), 1);
    EXPECT_EQ(fresh.Networks.Item(1), fresh.Network());
    EXPECT_EQ(fresh.Network()->Index, 1);
    EXPECT_EQ(fresh.NetworkIndex(), 1);
    EXPECT_FALSE(fresh.Network()->ParentDisplay.expired());
    EXPECT_FALSE(fresh.DisplayOverview || fresh.DisplayCompleteview);
    EXPECT_EQ(fresh.ActiveNetwork(), fresh.Network());
}

TEST_F(ControlCore, MenusCarryTheirCaptionsInOrder)
{
    // The ampersands are Qt mnemonics marking each item's keyboard accelerator letter.
    EXPECT_EQ(captions(*control->mnuNode()),
              QStringList({"&Add Link", "&Move", "-", "Cu&t", "&Copy", "&Delete", "-", "Pick up", "Apply", "-",
                           "Disa&bled", "Co&lour", "&Properties"}));
    EXPECT_EQ(captions(*control->mnuNetwork()).first(), QStringLiteral("&Add Node"));
    EXPECT_EQ(captions(*control->mnuLink()), QStringList({"&Delete", "-", "&Properties"}));
    EXPECT_EQ(captions(*control->mnuApply()), QStringList({"&Answers", "&Fonts"}));
}

TEST_F(ControlCore, CanvasTakesTheControlsExtentRoundedDownToEvenNumbers)
{
    // Odd sizes lose one pixel: 1001 x 751 gives a 1000 x 750 canvas, and at 15 twips per pixel
    // the scale is 15000 x 11250 twips.
    control->resize(1001, 751);
    EXPECT_EQ(control->picnetwork()->geometry(), QRect(0, 0, 1000, 750));
    EXPECT_DOUBLE_EQ(control->picnetwork()->ScaleWidth(), 15000.0);
    EXPECT_DOUBLE_EQ(control->picnetwork()->ScaleHeight(), 11250.0);
}

TEST_F(ControlCore, RootNetworkReplacedBecomesNetworkOneAndCurrent)
{
    NetworkBuilder other({"A"});
    // The index is set to 3 first, so the test can show that replacing the root resets it to 1.
    control->setNetworkIndex(3);
    control->setNetwork(other.network);
    EXPECT_EQ(control->Network(), other.network);
    EXPECT_EQ(other.network->Index, 1);
    EXPECT_EQ(control->NetworkIndex(), 1);
    EXPECT_FALSE(other.network->ParentDisplay.expired());
    // The new root is only made current; Item(1) still holds the network the control started with.
    EXPECT_NE(control->Networks.Item(1), other.network); // not added to Networks
}

TEST_F(ControlCore, CurrentIndexSetsThePollingIntervalOnlyWhileConnected)
{
    NetworkBuilder root({"A"}), lower({"B"});
    lower.network->PollingInterval = 7;
    useNetworks({root.network, lower.network});
    // The interval is read before the change, so the first check can show that a disconnected
    // control leaves it alone.
    const int before = control->timPolling()->interval();
    control->setNetworkIndex(2);
    EXPECT_EQ(control->timPolling()->interval(), before);
    control->Connected = true;
    control->setNetworkIndex(2);
    // Once connected, the current network's PollingInterval is taken as seconds: 7 becomes a 7000
    // ms timer interval.
    EXPECT_EQ(control->timPolling()->interval(), 7000);
}

// --- The space key -------------------------------------------------------------------------------

class SpaceKey : public ControlCore {
protected:
    SpaceKey()
    {
        useNetworks({build.network});
        // Each node the control reports through Click is appended to clicked.
        QObject::connect(control.get(), &ctlPelnet::Click, [this](const std::shared_ptr<Node>& node) { clicked.push_back(node); });
    }
    // Two layers: A and B in the first, C in the second.
    NetworkBuilder build {{"A B", "C"}};
};

TEST_F(SpaceKey, OtherKeysAndNoSelectionChangeNothing)
{
    // Mode 1 is viewing; the fixture leaves the program in mode 0, editing.
    basGlobal::ApplicationMode = 1;
    build["A"]->setSelected(true);
    // Return is released while A is selected, and must do nothing; A is then deselected so the
    // space key finds no selection.
    releaseKey(Qt::Key_Return);
    build["A"]->setSelected(false);
    pressSpace();
    EXPECT_TRUE(clicked.empty());
    EXPECT_TRUE(events->events.isEmpty());
}

TEST_F(SpaceKey, InViewingModeClicksTheLastSelectedNodeInLayerOrder)
{
    basGlobal::ApplicationMode = 1;
    // C is selected before A, but C sits in the later layer, so it is the last selected node in
    // layer order and is the one clicked.
    build["C"]->setSelected(true);
    build["A"]->setSelected(true);
    pressSpace();
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked.front(), build["C"]);
    EXPECT_EQ(events->events, QStringList({"NodeMouseClick 0"}));
    EXPECT_EQ(events->nodes.front(), build["C"]);
    // The scripted UI services count the yields; the click is expected to yield at least twice.
    EXPECT_GE(ui->yields, 2);
}

TEST_F(SpaceKey, WhileEditingItOpensTheNodesPropertiesWithoutAClick)
{
    // The program is still in editing mode here, as the fixture set it.
    build["B"]->setSelected(true);
    pressSpace();
    EXPECT_EQ(control->NodeFound, build["B"]);
    EXPECT_TRUE(clicked.empty());
    EXPECT_TRUE(events->events.isEmpty());
}

TEST_F(SpaceKey, ReachesTheControlFromAFocusedNarratorButton)
{
    basGlobal::ApplicationMode = 1;
    // Builds the narrator buttons, which exist in viewing mode.
    control->UpdateButtons();
    build["B"]->setSelected(true);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // The release goes to the second narrator button, not to the control, so the test shows the
    // button passes the key on.
    QCoreApplication::sendEvent(control->cmdNarrater(2), &release);
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked.front(), build["B"]);
}

// --- Redrawing and the background ----------------------------------------------------------------

TEST_F(ControlCore, RedrawWithoutBackgroundFillsTheCanvasWithTheBackColour)
{
    const qint32 saved = basGlobal::Settings.BackColour;
    basGlobal::Settings.BackColour = platform::colours::rgb(10, 20, 30);
    control->DrawNetwork();
    // Restored right after drawing, before any check can fail, so the global setting never leaks
    // into later tests.
    basGlobal::Settings.BackColour = saved;
    const QImage shown = control->picnetwork()->Image();
    // Points near opposite corners of the 400 x 300 canvas show the whole canvas was filled.
    EXPECT_EQ(shown.pixelColor(5, 5), QColor(10, 20, 30));
    EXPECT_EQ(shown.pixelColor(395, 295), QColor(10, 20, 30));
}

TEST_F(ControlCore, NamesMeasuredAheadAreMeasuredByNoDrawingAndEachChangedNameOnce)
{
    NetworkBuilder build({"A B", "C D"});
    // A carriage return splits the name into two lines, Alpha and Beta, each measured on its own.
    build["A"]->Name()->setText(QStringLiteral("Alpha\rBeta"));
    build["D"]->setEnabled(false); // drawn without its name
    useNetworks({build.network});
    // The observer may run on several threads at once, so every access to measured is locked.
    std::mutex lock; // lines are measured on several threads
    QStringList measured;
    control->picnetwork()->textWidths().setMeasuredObserver([&](const QString& line) {
        const std::lock_guard locked(lock);
        measured << line;
    });
    // A sorted copy, because lines measured on several threads can arrive in any order.
    const auto measuredSoFar = [&] {
        const std::lock_guard locked(lock);
        QStringList lines = measured;
        lines.sort();
        return lines;
    };
    {
        // The measuring object lives only in this block; events are processed until it reports
        // done.
        const auto names = control->measureNamesAhead();
        while (!names->done())
            QCoreApplication::processEvents();
    }
    // D is missing, as disabled nodes are drawn without their names.
    const QStringList ahead {QStringLiteral("Alpha"), QStringLiteral("B"), QStringLiteral("Beta"), QStringLiteral("C")};
    EXPECT_EQ(measuredSoFar(), ahead);
    control->DrawNetwork();
    control->DrawNetwork();
    EXPECT_EQ(measuredSoFar(), ahead) << "each name is laid out once by a drawing, to be drawn";

    // A new text and a bolder font: both count as a changed name.
    build["B"]->Name()->setText(QStringLiteral("Bravo"));
    build["C"]->Name()->Font()->Bold = true;
    control->DrawNetwork();
    control->DrawNetwork();
    // "C" appears twice: its text is unchanged but its font is not, so it is measured again.
    EXPECT_EQ(measuredSoFar(), (QStringList {QStringLiteral("Alpha"), QStringLiteral("B"), QStringLiteral("Beta"),
                                             QStringLiteral("Bravo"), QStringLiteral("C"), QStringLiteral("C")}))
        << "a changed text or font is measured once";
    // A name one drawing leaves out (its node disabled for a while; another network shown, as a
    // zoom does) is kept for the next.
    build["B"]->setEnabled(false);
    control->DrawNetwork();
    build["B"]->setEnabled(true);
    control->DrawNetwork();
    // Hiding B's name for one drawing does not drop its width; showing it again measures nothing
    // new.
    EXPECT_EQ(measuredSoFar().count(QStringLiteral("Bravo")), 1);

    // The widths kept are the ones measured: the same picture as a control that keeps none yet.
    ctlPelnet fresh;
    // Same size as the fixture's control, so the two pictures can be compared pixel for pixel.
    fresh.resize(400, 300);
    fresh.show();
    showNetworks(fresh, {build.network});
    fresh.DrawNetwork();
    EXPECT_EQ(fresh.picnetwork()->Image(), control->picnetwork()->Image());
}

TEST_F(ControlCore, BackgroundPictureIsStretchedOverTheWholeCanvas)
{
    // Four single-coloured pixels: stretched over 400 x 300, each colour fills one quarter of the
    // canvas, checked near each corner.
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.setPixelColor(0, 0, Qt::red);
    picture.setPixelColor(1, 0, Qt::green);
    picture.setPixelColor(0, 1, Qt::blue);
    picture.setPixelColor(1, 1, Qt::yellow);
    control->setBackground(picture);
    const QImage shown = control->picnetwork()->Image();
    EXPECT_EQ(shown.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(390, 10), QColor(Qt::green));
    EXPECT_EQ(shown.pixelColor(10, 290), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(390, 290), QColor(Qt::yellow));
}

// --- The changed flag and the order of the networks ---------------------------------------------

TEST_F(ControlCore, DirtyWhenAnyNetworkChanged)
{
    NetworkBuilder root({"A"}), lower({"B"});
    useNetworks({root.network, lower.network});
    // Both flags cleared first, so the control's flag can only come from the lower network's
    // change.
    root.network->setDirty(false);
    lower.network->setDirty(false);
    EXPECT_FALSE(control->Dirty());
    lower.network->AddNode(1);
    EXPECT_TRUE(control->Dirty());
}

TEST_F(ControlCore, ReorderNetworksListsLevelsBreadthFirstEachOnce)
{
    // root opens first and second; first opens third; second opens third too; stray is not reached.
    NetworkBuilder root({"R1 R2 R3"}), first({"F1 F2"}), second({"S1"}), third({"T1"}), stray({"X"});
    openLowerLevel(root["R1"], root.network, first.network, first["F1"]);
    openLowerLevel(root["R2"], root.network, second.network, second["S1"]);
    openLowerLevel(root["R3"], root.network, first.network, first["F1"]);
    openLowerLevel(first["F2"], first.network, third.network, third["T1"]);
    openLowerLevel(second["S1"], second.network, third.network, third["T1"]);
    // Given out of order and with a network nothing opens, so the reordering has to find the
    // levels itself.
    useNetworks({root.network, stray.network, third.network, second.network, first.network});

    EXPECT_TRUE(control->ReorderNetworks());
    // stray is dropped, and third appears once although both first and second open it.
    ASSERT_EQ(control->Networks.Count(), 4);
    EXPECT_EQ(control->Networks.Item(1), root.network);
    // first comes before second because the root's R1 opens first before R2 opens second.
    EXPECT_EQ(control->Networks.Item(2), first.network);
    EXPECT_EQ(control->Networks.Item(3), second.network);
    EXPECT_EQ(control->Networks.Item(4), third.network);
    // The Index fields are renumbered to match the new places in Networks.
    EXPECT_EQ(first.network->Index, 2);
    EXPECT_EQ(second.network->Index, 3);
    EXPECT_EQ(third.network->Index, 4);
}

TEST_F(ControlCore, PrintingStretchesTheBackgroundOverThePageAndDrawsTheNetworkThere)
{
    // A recording printer stands in for the printer service for this test only.
    platform::ScopedService<platform::Printer, platform::doubles::RecordingPrinter> printer;
    NetworkBuilder net({"A B", "C"});
    net.links("C>A");
    useNetworks({net.network});
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::green);
    control->setBackground(picture);
    const QImage screen = control->picnetwork()->Image();

    // true sends the drawing to the printer instead of the screen.
    control->DrawNetwork(true);
    ASSERT_EQ(printer->pictures.size(), 1u);
    // The 4 x 4 background is stretched over the whole 12000 x 16000 twip page.
    EXPECT_EQ(printer->pictures.front().twips, QRectF(0, 0, 12000, 16000));
    // Circles and lines on the recorded page show that the network itself was drawn there.
    EXPECT_FALSE(printer->recordedPage.circles().empty());
    EXPECT_FALSE(printer->recordedPage.lines().empty());
    EXPECT_EQ(control->picnetwork()->Image(), screen); // the screen is left alone
    EXPECT_EQ(printer->endedJobs, 0);                   // the host ends the job
}

TEST_F(ControlCore, PictureBytesAreReadFromTheRootNetworksFiles)
{
    // Written to the working directory, so the file name alone finds it.
    const QString file = QStringLiteral("splash.gif");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("GIF89a\x01\x02");
    out.close();
    control->Network()->Picture = file;
    control->LoadSplash();
    EXPECT_TRUE(control->SplashFile.startsWith(QStringLiteral("GIF89a\x01\x02")));

    // A file that cannot be read leaves the earlier bytes in place.
    control->Network()->Picture = QStringLiteral("missing.gif");
    control->LoadSplash();
    EXPECT_TRUE(control->SplashFile.startsWith(QStringLiteral("GIF89a"))); // kept

    // An empty Picture clears the bytes.
    control->Network()->Picture.clear();
    control->LoadSplash();
    EXPECT_TRUE(control->SplashFile.isEmpty());

    // The background file is read in the same way, into BackgroundFile.
    control->Network()->Background = file;
    control->LoadBackground();
    EXPECT_TRUE(control->BackgroundFile.startsWith(QStringLiteral("GIF89a")));
}
