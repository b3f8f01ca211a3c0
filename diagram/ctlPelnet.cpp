// The diagram control's core: child controls, initialisation, resizing, the keyboard, the
// current-network properties, redrawing, pictures, and the order of the network collection.

#include "diagram/ctlPelnet.h"

#include "diagram/AbstractKnowledgeBaseEvents.h"
#include "diagram/AbstractServerSession.h"
#include "diagram/DiagramHostDisplay.h"
#include "diagram/DiagramSupport.h"
#include "diagram/NamesMeasuredAhead.h"
#include "diagram/NarratorButton.h"
#include "diagram/NetworkCanvas.h"
#include "model/ErrorTrap.h"
#include "model/Layer.h"
#include "model/basGlobal.h"
#include "model/basLibrary.h"
#include "platform/HostPath.h"
#include "platform/PointerCodes.h"
#include "platform/Printer.h"
#include "platform/UiServices.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <unordered_set>
#include <utility>

namespace kelvane {

using namespace diagramsupport;

namespace {

// Compared with QKeyEvent::key(), where this value is Qt::Key_Space.
constexpr int kSpaceKey = 32;

} // namespace

ctlPelnet::ctlPelnet(QWidget* parent)
    : QWidget(parent)
    , m_display(std::make_shared<DiagramHostDisplay>(*this))
    , m_picnetwork(new NetworkCanvas(this))
    , m_timPolling(new QTimer(this))
    , m_linLinks(*m_picnetwork)
    , m_cmdNarrater(*this)
{
    // Lets eventFilter see the narrator buttons' focus changes, which it turns into
    // cmdNarrater_GotFocus calls.
    m_cmdNarrater.installEventFilter(this);
    connect(m_timPolling, &QTimer::timeout, this, &ctlPelnet::timPolling_Timer);
    // The menus are created, then connected, before UserControl_Initialize. That call sets their
    // captions through setMenuCaptions, so every action must already exist.
    createMenus();
    connectMenus();
    createPointerFeedback();
    UserControl_Initialize();
}

ctlPelnet::~ctlPelnet()
{
    unloadNarratorButtons();
    // The networks may outlive the control; they stop calling it now.
    m_display.reset();
    // Levels that open each other hold each other: the document lets go of those references
    // so it is freed with the control.
    for (const auto& network : Networks) {
        // Each network is tried on its own, so one that throws while being walked does not stop
        // the others from letting go.
        try {
            if (network)
                forEachNode(*network, [](const std::shared_ptr<Node>& node) { node->LowerLevelNetwork.reset(); });
        } catch (...) {
            // A damaged network keeps what it holds.
        }
    }
}

// --- Child controls ---------------------------------------------------------------------------

NarratorButton* ctlPelnet::cmdNarrater(qint32 index)
{
    // element gives null for an index with no button; that is raised as a subscript error instead
    // of being returned.
    NarratorButton* button = m_cmdNarrater.element(index);
    if (!button)
        raiseError(err::SubscriptOutOfRange);
    return button;
}


void ctlPelnet::createMenus()
{
    // Among the visible items of each menu, no accelerator letter repeats. The hidden picture Copy
    // is the only second &C.
    m_mnuNetwork = new QMenu(QStringLiteral("&Network"), this);
    mnuNodeAdd = m_mnuNetwork->addAction(QStringLiteral("Add &Node"));
    mnuNetworkLayerAdd = m_mnuNetwork->addAction(QStringLiteral("Add &Layer"));
    mnuNetworkRefresh = m_mnuNetwork->addAction(QStringLiteral("&Restructure"));
    m_mnuNetwork->addSeparator();
    mnuNetworkCut = m_mnuNetwork->addAction(QStringLiteral("Cu&t"));
    mnuPictureCopy = m_mnuNetwork->addAction(QStringLiteral("&Copy"));
    mnuPictureCopy->setVisible(false); // no command behind it
    mnuNetworkCopy = m_mnuNetwork->addAction(QStringLiteral("&Copy"));
    mnuNetworkPaste = m_mnuNetwork->addAction(QStringLiteral("&Paste"));
    mnunetworkDelete = m_mnuNetwork->addAction(QStringLiteral("&Delete"));
    m_mnuNetwork->addSeparator();
    mnuNetworkSpellCheck = m_mnuNetwork->addAction(QStringLiteral("&Spell check"));
    m_mnuNetwork->addSeparator();
    mnuNetworkProperties = m_mnuNetwork->addAction(QStringLiteral("Pr&operties")); // P is Paste's

    m_mnuNode = new QMenu(QStringLiteral("&Node"), this);
    mnuLinkAdd = m_mnuNode->addAction(QStringLiteral("&Add Link"));
    mnuNodeMove = m_mnuNode->addAction(QStringLiteral("&Move"));
    m_mnuNode->addSeparator();
    mnuNodeCut = m_mnuNode->addAction(QStringLiteral("Cu&t"));
    mnuNodeCopy = m_mnuNode->addAction(QStringLiteral("&Copy"));
    mnuNodeDelete = m_mnuNode->addAction(QStringLiteral("&Delete"));
    m_mnuNode->addSeparator();
    m_mnuPickup = m_mnuNode->addMenu(QStringLiteral("Pick up"));
    mnuPickUpAnswers = m_mnuPickup->addAction(QStringLiteral("A&nswers"));
    mnuNodePickupFont = m_mnuPickup->addAction(QStringLiteral("&Fonts"));
    m_mnuApply = m_mnuNode->addMenu(QStringLiteral("Apply"));
    mnuNodeApplyAnswers = m_mnuApply->addAction(QStringLiteral("&Answers"));
    mnuNodeApplyFonts = m_mnuApply->addAction(QStringLiteral("&Fonts"));
    m_mnuNode->addSeparator();
    mnuNodeDisabled = m_mnuNode->addAction(QStringLiteral("Disa&bled"));
    mnuNodeDisabled->setCheckable(true);
    mnuNodeColour = m_mnuNode->addAction(QStringLiteral("Co&lour")); // C is Copy's
    mnuNodeProperties = m_mnuNode->addAction(QStringLiteral("&Properties"));

    m_mnuLink = new QMenu(QStringLiteral("&Link"), this);
    mnuLinkDelete = m_mnuLink->addAction(QStringLiteral("&Delete"));
    m_mnuLink->addSeparator();
    mnuLinkProperties = m_mnuLink->addAction(QStringLiteral("&Properties"));
}

void ctlPelnet::setMenuCaptions()
{
    // Run from UserControl_Initialize after createMenus. It moves Add Node's accelerator from N to
    // A ("&Add Node"); the other captions set here are the texts they were made with.
    mnuNodeAdd->setText(QStringLiteral("&") + QStringLiteral("Add Node"));
    mnuNetworkRefresh->setText(QStringLiteral("&Restructure"));
    mnuNetworkCut->setText(QStringLiteral("Cu&t"));
    mnuNetworkCopy->setText(QStringLiteral("&Copy"));
    mnuNetworkPaste->setText(QStringLiteral("&Paste"));
    mnunetworkDelete->setText(QStringLiteral("&Delete"));
    mnuNetworkProperties->setText(QStringLiteral("Pr&operties"));
    mnuLinkAdd->setText(QStringLiteral("&") + QStringLiteral("Add Link"));
    mnuNodeMove->setText(QStringLiteral("&Move"));
    mnuNodeCut->setText(QStringLiteral("Cu&t"));
    mnuNodeCopy->setText(QStringLiteral("&Copy"));
    mnuNodeDelete->setText(QStringLiteral("&Delete"));
    mnuNodeDisabled->setText(QStringLiteral("Disa&bled"));
    mnuNodeProperties->setText(QStringLiteral("&Properties"));
    mnuLinkDelete->setText(QStringLiteral("&Delete"));
    mnuLinkProperties->setText(QStringLiteral("&Properties"));
}

// --- Initialisation, resizing, keyboard, timer --------------------------------------------------

void ctlPelnet::UserControl_Initialize()
{
    // Network() makes the root on this first call. The root is attached to the control's display
    // and added as entry 1 of Networks before index 1 is chosen, because a connected control then
    // reads Networks.Item(1).
    trappedVoid(kModule, "UserControl_Initialize", [&] {
        setMenuCaptions();
        const auto root = Network();
        attach(*root);
        root->Index = 1;
        Networks.Add(root);
        setNetworkIndex(1);
        Loaded = true;
    });
}

void ctlPelnet::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UserControl_Resize();
}

// No yield here: the next resize of a drag would be handled inside this one.
void ctlPelnet::UserControl_Resize()
{
    // For example, a 301 by 199 control gets a 300 by 198 canvas at its top left corner.
    trappedVoid(kModule, "UserControl_Resize", [&] {
        // The canvas takes the control's extent rounded down to even numbers.
        m_picnetwork->setGeometry(0, 0, 2 * (width() / 2), 2 * (height() / 2));
    });
}

void ctlPelnet::keyReleaseEvent(QKeyEvent* event)
{
    // Auto-repeated releases are dropped, so holding the space bar acts once, on the real release.
    if (!event->isAutoRepeat())
        UserControl_KeyUp(event->key(), platform::pointer::shiftCode(event->modifiers()));
    QWidget::keyReleaseEvent(event);
}

namespace {

// The focus comes back to a button when a popup menu, the menu bar or another window lets
// go of it: the user moved nowhere, and the selection stays as it is.
bool focusMovedToTheButton(const QEvent& event)
{
    // Reached only for FocusIn events, so the cast to QFocusEvent holds.
    switch (static_cast<const QFocusEvent&>(event).reason()) {
    case Qt::PopupFocusReason:
    case Qt::ActiveWindowFocusReason:
    case Qt::MenuBarFocusReason:
        return false;
    default:
        return true;
    }
}

} // namespace

bool ctlPelnet::eventFilter(QObject* watched, QEvent* event)
{
    if (auto* button = dynamic_cast<NarratorButton*>(watched)) {
        // Focus changes while the buttons are being built are not the user's, so they are ignored.
        if (event->type() == QEvent::FocusIn && !m_buildingButtons && focusMovedToTheButton(*event))
            cmdNarrater_GotFocus(button->Index());
    }
    return QWidget::eventFilter(watched, event);
}

void ctlPelnet::UserControl_KeyUp(int KeyCode, int Shift)
{
    trappedVoid(kModule, "UserControl_KeyUp", [&] {
        if (KeyCode != kSpaceKey)
            return;
        // The last selected node in layer-then-node order.
        std::shared_ptr<Node> candidate;
        forEachNode(*ActiveNetwork(), [&](const std::shared_ptr<Node>& node) {
            if (node->Selected())
                candidate = node;
        });
        if (!candidate)
            return;
        // In overview, the space bar zooms to the node and leaves overview. In application mode 1
        // it goes to the knowledge base as a node click, then out as Click. Otherwise it opens the
        // node through NodeFound, as a double click would.
        if (DisplayOverview) {
            ZoomIn(candidate);
            DisplayOverview = false;
            DrawNetwork(false);
        } else if (basGlobal::ApplicationMode == 1) {
            qint16 button = 0;
            liveKnowledgeBase().FireNodeMouseClick(button, candidate);
            // Events are processed between the knowledge-base notice and Click, and again after
            // Click.
            platform::ui().yield();
            Q_EMIT Click(candidate);
            platform::ui().yield();
        } else {
            NodeFound = candidate;
            picnetwork_DblClick();
        }
    });
}

void ctlPelnet::timPolling_Timer()
{
    // Polling has nothing to do.
}

// --- Properties -------------------------------------------------------------------------------

void ctlPelnet::setSplash(const QImage& picture)
{
    m_imgSplash = picture;
    Refresh();
}

void ctlPelnet::setBackground(const QImage& picture)
{
    m_picBackground = picture;
    Refresh();
}

void ctlPelnet::setNetworkIndex(qint16 index)
{
    trappedVoid(kModule, "NetworkIndex", [&] {
        m_networkIndex = index;
        // The index is stored even when not connected. Only a connected control reads that
        // network's PollingInterval, in seconds, and sets the timer in milliseconds: 2.5 gives
        // 2500. Networks must then hold an item at this index.
        if (Connected) {
            const double seconds = requireObject(Networks.Item(index))->PollingInterval;
            m_timPolling->setInterval(conv::toInt32(seconds * 1000.0));
        }
    });
}

std::shared_ptr<clsNetwork> ctlPelnet::Network()
{
    if (!m_network)
        m_network = clsNetwork::create();
    return m_network;
}

void ctlPelnet::setNetwork(const std::shared_ptr<clsNetwork>& network)
{
    trappedVoid(kModule, "Network", [&] {
        m_network = requireObject(network);
        m_notOpened = false; // a document of its own
        // The new document takes index 1 and this control's display; Networks is left as it was.
        m_network->Index = 1;
        attach(*m_network);
        setNetworkIndex(1);
    });
}

bool ctlPelnet::Enabled() const
{
    // Reports and sets the canvas's enabled state, not the control widget's own.
    return m_picnetwork->isEnabled();
}

void ctlPelnet::setEnabled(bool enabled)
{
    m_picnetwork->setEnabled(enabled);
}

void ctlPelnet::attach(clsNetwork& network)
{
    network.ParentDisplay = m_display;
}

void ctlPelnet::setServerSession(std::shared_ptr<AbstractServerSession> session)
{
    m_serverSession = std::move(session);
}

// --- Drawing ----------------------------------------------------------------------------------

void ctlPelnet::loadBackgroundFile(const QString& fileName)
{
    // An empty name or a missing file leaves the current background picture as it was.
    if (!fileName.isEmpty() && basLibrary::FileExists(fileName))
        m_picBackground = QImage(platform::hostPath(fileName));
}

void ctlPelnet::Refresh()
{
    trappedVoid(kModule, "Refresh", [&] {
        // Reloads from the active network's background file. When that file exists, its picture
        // replaces the one DrawNetwork would otherwise keep.
        loadBackgroundFile(ActiveNetwork()->Background);
        DrawNetwork(false);
    });
}

void ctlPelnet::DrawNetwork(bool bPrint)
{
    // While drawing is held, a screen drawing is only noted, and releaseDrawing makes it later;
    // printing is never held back.
    if (m_drawingHeld && !bPrint) {
        m_drawingWanted = true;
        return;
    }
    trappedVoid(kModule, "DrawNetwork", [&] {
        if (m_picBackground.isNull())
            loadBackgroundFile(Network()->Background);
        // Without a background picture, the canvas is cleared to the settings colour. With one,
        // the picture fills the printed page or the canvas at their scale sizes.
        if (m_picBackground.isNull()) {
            m_picnetwork->setBackColor(basGlobal::Settings.BackColour);
        } else if (bPrint) {
            auto& printer = platform::printer();
            printer.PaintPicture(m_picBackground, QRectF(0, 0, printer.page().ScaleWidth(), printer.page().ScaleHeight()));
        } else {
            m_picnetwork->PaintPicture(m_picBackground, QRectF(0, 0, m_picnetwork->ScaleWidth(), m_picnetwork->ScaleHeight()));
        }
        const auto shown = ActiveNetwork();
        if (bPrint) {
            shown->DrawNetwork(platform::printer().page());
        } else {
            ++m_drawings;
            // Each screen drawing first forgets the recorded picture, so a drawing that throws or
            // comes out partial leaves nothing for a repaint to build on.
            m_shownPicture.network.reset();
            m_shownPicture.linkMark.reset();
            // Over a background picture the marks are drawn whole.
            const bool whole =
                shown->DrawNetwork(m_picnetwork->canvas(), m_picBackground.isNull() ? &m_shownPicture.drawn : nullptr);
            m_picnetwork->drawingDone();
            // The picture is recorded only when drawn whole on a plain background, together with
            // the edit count, application mode and canvas change count it was drawn under.
            // showsDrawingOf compares all of them before any repaint.
            if (whole && m_picBackground.isNull()) {
                m_shownPicture.network = shown;
                m_shownPicture.edits = shown->EditCount();
                m_shownPicture.mode = basGlobal::ApplicationMode;
                m_shownPicture.pictureChanges = m_picnetwork->pictureChanges();
            }
        }
        m_picnetwork->update();
    });
}

void ctlPelnet::drawMarks()
{
    // Only the marks are repainted while the shown picture is still current; otherwise the whole
    // network is drawn.
    if (!repaintShownPicture())
        DrawNetwork(false);
}

bool ctlPelnet::showsDrawingOf(const std::shared_ptr<clsNetwork>& shown) const
{
    return showsDrawingOf(shown, shown->EditCount());
}

bool ctlPelnet::showsDrawingOf(const std::shared_ptr<clsNetwork>& shown, quint64 edits) const
{
    // While drawing is held, the picture never counts as current. Edits made then fall back to
    // DrawNetwork, which defers to releaseDrawing.
    return !m_drawingHeld && m_shownPicture.network.lock() == shown && m_shownPicture.edits == edits
           && m_shownPicture.mode == basGlobal::ApplicationMode
           && m_shownPicture.pictureChanges == m_picnetwork->pictureChanges();
}

bool ctlPelnet::repaintShownPicture()
{
    return showsDrawingOf(ActiveNetwork()) && repaintShownPicture([&](drawing::DrawnNetwork& drawn, const clsNetwork& shown, const std::vector<QRectF>& drawnOver) {
        return drawn.repaintMarks(shown.markedNodes(), m_picnetwork->canvas(), drawnOver);
    });
}

auto ctlPelnet::editStart() -> EditStart
{
    const auto shown = ActiveNetwork();
    // The hit index is handed on only while it still describes the shown network at the canvas's
    // present size; otherwise the edit starts with none.
    const bool laidOut = m_hitIndex && m_hitIndex->describes(*shown, m_picnetwork->ScaleWidth(), m_picnetwork->ScaleHeight());
    return {shown, shown->EditCount(), laidOut ? m_hitIndex : nullptr};
}

void ctlPelnet::showEdit(const EditStart& start, const PictureRepaint& repaint, bool layoutHolds)
{
    // Draws the whole network when the active network changed, when the picture no longer matches
    // the state before the edit, or when the repaint declines.
    if (!(ActiveNetwork() == start.shown && showsDrawingOf(start.shown, start.edits) && repaintShownPicture(repaint))) {
        DrawNetwork(false);
        return;
    }
    // Only a looks-only edit keeps the old layout, and only while m_hitIndex is empty at this
    // point. takeEditsOfLooks lets the index count this edit as moving nothing, so describes()
    // accepts it again.
    if (layoutHolds && start.layout && !m_hitIndex) {
        start.layout->takeEditsOfLooks(*start.shown);
        m_hitIndex = start.layout;
    }
}

void ctlPelnet::editLooksOf(const std::vector<std::shared_ptr<Node>>& nodes, const std::function<void()>& edit)
{
    // The start is taken before Change() and the edit, so showEdit checks the picture against the
    // edit count from before both.
    const EditStart start = editStart();
    Change();
    edit();
    showEdit(
        start,
        [&](drawing::DrawnNetwork& drawn, const clsNetwork& shown, const std::vector<QRectF>& drawnOver) {
            return drawn.repaintEdited(nodes, shown.markedNodes(), shown.ShowAnswer, m_picnetwork->canvas(), drawnOver);
        },
        true);
}

void ctlPelnet::showLinksEditOf(const std::shared_ptr<Node>& holder, const EditStart& start)
{
    // Without a holder there are no links to repaint, so the whole network is drawn.
    if (!holder) {
        DrawNetwork(false);
        return;
    }
    // Link edits pass false, so the hit index from before the edit is not carried over.
    showEdit(
        start,
        [&](drawing::DrawnNetwork& drawn, const clsNetwork& shown, const std::vector<QRectF>& drawnOver) {
            return drawn.repaintLinksOf(holder, shown.markedNodes(), shown.ShowAnswer, m_picnetwork->canvas(), drawnOver);
        },
        false);
}

bool ctlPelnet::repaintShownPicture(const PictureRepaint& repaint)
{
    const auto shown = ActiveNetwork();
    std::vector<QRectF> drawnOver;
    // A link mark drawn over the picture is passed as an area drawn over, so the repaint covers it
    // too; the mark is then forgotten.
    if (m_shownPicture.linkMark)
        drawnOver.push_back(m_shownPicture.linkMark->box);
    bool repainted = false;
    try {
        // A RuntimeError from the repaint counts as a failed repaint, and the callers then draw
        // the whole network.
        repainted = repaint(m_shownPicture.drawn, *shown, drawnOver);
    } catch (const RuntimeError&) {
        // drawn whole, which reports it
    }
    if (!repainted)
        return false;
    // After a repaint, the picture stands for the network's current edit count and canvas change
    // count, so later repaints can build on it.
    m_shownPicture.edits = shown->EditCount();
    m_shownPicture.linkMark.reset();
    m_shownPicture.pictureChanges = m_picnetwork->pictureChanges();
    m_picnetwork->update();
    return true;
}

std::unique_ptr<NamesMeasuredAhead> ctlPelnet::measureNamesAhead()
{
    std::weak_ptr<clsNetwork> shown; // none when it cannot be found: nothing is measured
    // skippingErrors leaves shown empty when shownNetwork fails, instead of letting the error stop
    // the call.
    skippingErrors([&] { shown = shownNetwork(); });
    return std::make_unique<NamesMeasuredAhead>(shown, *m_picnetwork);
}

void ctlPelnet::holdDrawing()
{
    m_drawingHeld = true;
}

void ctlPelnet::releaseDrawing()
{
    m_drawingHeld = false;
    // Draws once on release, however many drawings were asked for while drawing was held.
    if (std::exchange(m_drawingWanted, false))
        DrawNetwork(false);
}

// --- Pictures of the document -------------------------------------------------------------------

void ctlPelnet::LoadSplash()
{
    trappedVoid(kModule, "LoadSplash", [&] {
        const QString fileName = Network()->Picture;
        // An existing file is read whole, and an empty name clears the contents. A named file that
        // does not exist leaves the previous contents.
        if (basLibrary::FileExists(fileName))
            SplashFile = basLibrary::ReadWholeFile(fileName);
        else if (fileName.isEmpty())
            SplashFile.clear();
    });
}

void ctlPelnet::LoadBackground()
{
    trappedVoid(kModule, "LoadBackground", [&] {
        // Works as LoadSplash does, for the background file.
        const QString fileName = Network()->Background;
        if (basLibrary::FileExists(fileName))
            BackgroundFile = basLibrary::ReadWholeFile(fileName);
        else if (fileName.isEmpty())
            BackgroundFile.clear();
    });
}

// --- The network collection -----------------------------------------------------------------------

bool ctlPelnet::Dirty()
{
    return trapped(kModule, "Dirty", false, [&] {
        // The collection is dirty as soon as any of its networks is.
        for (const auto& network : Networks) {
            if (requireObject(network)->Dirty())
                return true;
        }
        return false;
    });
}

bool ctlPelnet::ReorderNetworks()
{
    return trapped(kModule, "ReorderNetworks", false, [&] {
        // Breadth-first from the root: each network in turn adds the lower-level networks of its
        // nodes that were not seen yet (by GUID), each numbered by its new position. For example,
        // root A opens B and C, and B opens C again: A is 1, B is 2, C is 3, and the second C is
        // skipped. Networks not reachable from the root drop out.
        Collection<std::shared_ptr<clsNetwork>> ordered;
        std::unordered_set<QString> guids;
        const auto root = Network();
        ordered.Add(root);
        guids.insert(root->GUID());
        // ordered grows while it is walked, so Count() is read again on each pass and the loop
        // reaches the networks added below.
        for (qsizetype position = 1; position <= ordered.Count(); ++position) {
            forEachNode(*ordered.Item(position), [&](const std::shared_ptr<Node>& node) {
                if (!node->LowerLevelNetwork)
                    return;
                const auto lower = lowerLevelNetworkOf(*node);
                if (!guids.insert(lower->GUID()).second)
                    return;
                // Count() + 1 before the Add equals the network's position after it.
                lower->Index = conv::toInt16(double(ordered.Count() + 1));
                ordered.Add(lower);
            });
        }
        Networks = std::move(ordered);
        return true;
    });
}

} // namespace kelvane
