// What an author's own operations on a large knowledge base cost in the diagram, as the program
// does them: pointer events sent to the canvas of a shown control as the window system delivers
// them, and the items of its popup menus chosen (triggered) as the menus do; the program's own UI
// services measure the texts. The document has 10 layers of n / 10 nodes, each node above the
// first linked to the node of the same place in the layer below, and one node of the top layer
// opens a small lower level (for the zoom and the overview); it is opened from its file in an
// 800 x 600 control in the editor and drawn, as a user opens it.
//
// Every operation runs in a process of its own ("--child <document> <nodes> <operation>") where
// the work lies: the pointer between layers, over links; selections of about a hundred nodes of a
// layer, of a whole layer (a tenth of the nodes) or two (a fifth, with a link from each node of
// the upper one into the lower); a rubber band's release is timed apart from the gesture. The
// sizes (10,000 and 100,000 nodes; "--sizes 10000,200000 --only pointer-viewing" for the pointer
// at 200,000) run in interleaved rounds; each figure is the median, printed for every size with
// the ratio of the last to the first and the machine's load (a layer of more than 18,000 nodes
// gets a taller control, a twip to a row, so that the pointer meets its nodes and links). Besides the menus and the pointer:
// the redraw every edit ends with, the snapshot every edit begins with, and 40 edits (a node
// disabled or enabled through the node menu; "BENCH_EDITS=<n>" makes another number) with the
// memory resident after them; "BENCH_REDRAWS=<n>" times n redraws instead of 5.
//
// Options: "--rounds <n>" (3), "--only <operation,...>", "--sizes <n,...>", "--documents <folder>"
// keeps the documents there (made when missing).
#include "bench/BenchTiming.h"
#include "bench/ScaleDocuments.h"
#include "diagram/NetworkCanvas.h"
#include "diagram/ctlPelnet.h"
#include "model/Layer.h"
#include "model/Link.h"
#include "model/Node.h"
#include "model/TextLabel.h"
#include "model/basGlobal.h"
#include "network/clsNetwork.h"
#include "platform/Service.h"
#include "platform/gui/QtUiServices.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

using namespace kelvane;
using kelvane::bench::median;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kWidth = 800;  // pixels
constexpr double kHeight = 600; // pixels, unless a layer's rows would round to nothing

constexpr int kLayers = 10;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A figure of this process's memory, in MB ("VmRSS", "VmHWM").
double memoryMB(const char* name)
{
    return double(bench::memoryFigure(name)) / (1024 * 1024);
}

// --- The document ---------------------------------------------------------------------------------

// 10 layers, each node above the first linked to the node of its place in the layer below; the
// first node of the top layer opens a lower level of three nodes.
bool writeDocument(const QString& path, int nodeCount)
{
    ctlPelnet control;
    const auto root = bench::layeredNetwork(kLayers, nodeCount / kLayers, 1);
    root->Name()->setText(QStringLiteral("Benchmark"));
    const auto lower = bench::layeredNetwork(1, 3, 0);
    lower->Name()->setText(QStringLiteral("Lower level"));
    control.setNetwork(root);
    control.Networks.Clear();
    control.Networks.Add(root);
    control.Networks.Add(lower);
    lower->Index = 2;
    const auto external = root->Layers().Item(kLayers)->Nodes().Item(1);
    const auto entry = lower->Layers().Item(1)->Nodes().Item(1);
    external->setExternal(true);
    external->LowerLevelNetwork = lower;
    external->ExternalNetworkGUID = lower->GUID();
    external->setExternalGUID(entry->GUID);
    root->setFileName(path);
    return control.FileSave();
}

// --- The child: one operation on the shown document ---------------------------------------------------

// The program's own UI services (text measured in the real fonts, the spelling dictionary),
// whose message boxes (the spell check's "complete") answer at once instead of waiting for a user.
class UnattendedUi : public platform::gui::QtUiServices {
public:
    int messageBox(const QString& text, int style, const QString&) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return platform::msgbox::buttonResult(style, 1);
    }
};

class Session {
public:
    Session(const QString& path, int nodeCount) : m_nodeCount(nodeCount)
    {
        platform::Service<platform::UiServices>::replace(std::make_unique<UnattendedUi>());
        warmUp();
        control = std::make_unique<ctlPelnet>();
        control->resize(int(kWidth), int(height()));
        control->show();
        QApplication::processEvents();
        control->Network()->setFileName(path);
        // In the editor, drawn once opened, as the program's window does.
        basGlobal::ApplicationMode = 0;
        m_opened = control->FileOpen(nullptr, true) && root()->NodeCount() == nodeCount;
        control->DrawNetwork();
        QApplication::processEvents();
    }

    bool opened() const { return m_opened; }
    std::shared_ptr<clsNetwork> root() { return control->Network(); }
    int perLayer() const { return m_nodeCount / kLayers; }
    std::shared_ptr<Node> node(int layer, int place) { return root()->Layers().Item(layer)->Nodes().Item(place); }

    // Canvas points in pixels: the centre of a node, and a point on the link from the node at
    // `place` of `layer` into the layer below (a quarter of the way from its holder).
    QPointF centre(int layer, int place) const
    {
        const double column = kWidth / kLayers;
        const double row = rowTwips() / 15.0;
        return QPointF(layer * column - column / 2.0, place * row - row / 2.0);
    }
    QPointF onLink(int layer, int place) const
    {
        const QPointF from = centre(layer, place);
        return QPointF(from.x() - kWidth / kLayers / 4.0, from.y());
    }
    // Left of the first layer's nodes, where no link reaches: empty canvas.
    static QPointF emptyCanvas(double y) { return QPointF(2.0, y); }

    double send(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::KeyboardModifiers keys = {})
    {
        QWidget* canvas = control->picnetwork();
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::MouseButtons() : button;
        QMouseEvent event(type, at, canvas->mapToGlobal(at), button, type == QEvent::MouseMove ? m_held : held, keys);
        const auto started = Clock::now();
        QCoreApplication::sendEvent(canvas, &event);
        QApplication::processEvents();
        if (type == QEvent::MouseButtonPress)
            m_held = button;
        else if (type == QEvent::MouseButtonRelease)
            m_held = Qt::NoButton;
        return secondsSince(started);
    }
    double press(QPointF at, Qt::KeyboardModifiers keys = {}) { return send(QEvent::MouseButtonPress, at, Qt::LeftButton, keys); }
    double release(QPointF at, Qt::KeyboardModifiers keys = {}) { return send(QEvent::MouseButtonRelease, at, Qt::LeftButton, keys); }
    double move(QPointF at) { return send(QEvent::MouseMove, at, Qt::NoButton); }
    double click(QPointF at, Qt::KeyboardModifiers keys = {}) { return press(at, keys) + release(at, keys); }

    // A rubber band from `from` to `to`: the whole gesture's time and its release's.
    struct BandTimes {
        double gesture;
        double release;
    };
    BandTimes rubberBand(QPointF from, QPointF to)
    {
        const double drawn = press(from) + move((from + to) / 2.0) + move(to);
        const double released = release(to);
        return {drawn + released, released};
    }
    // All nodes of the first `layers` layers selected; the band is let go over links.
    BandTimes selectLayers(int layers)
    {
        return rubberBand(emptyCanvas(0.5), QPointF(layers * kWidth / kLayers + 5.0, height() - 0.5));
    }
    // 600 pixels, or as many as keep each row a twip high where more than 18,000 nodes share a
    // layer (whose rows would otherwise round to nothing, with nothing under the pointer).
    double height() const { return perLayer() > 18000 ? std::ceil(perLayer() / 15.0) : kHeight; }

    double trigger(QAction* action)
    {
        const auto started = Clock::now();
        action->setEnabled(true);
        action->trigger();
        QApplication::processEvents();
        return secondsSince(started);
    }

    std::unique_ptr<ctlPelnet> control;

private:
    double rowTwips() const { return std::round(height() * 15.0 / perLayer()); }

    // Loads what the first drawing of a process loads (fonts, glyph caches).
    static void warmUp()
    {
        ctlPelnet control;
        control.resize(int(kWidth), int(kHeight));
        control.show();
        control.Network()->AddNode(1);
        control.DrawNetwork();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    int m_nodeCount = 0;
    bool m_opened = false;
    Qt::MouseButtons m_held;
};

using Figures = std::map<std::string, double>;

void moves(Session& s, Figures& figures, const char* name)
{
    QRandomGenerator random(37);
    std::vector<double> times;
    for (int i = 0; i < 100; ++i) {
        const int layer = 2 + int(random.bounded(kLayers - 1));
        times.push_back(s.move(s.onLink(layer, 1 + int(random.bounded(s.perLayer())))));
    }
    figures[std::string(name) + " median"] = median(times);
    figures[std::string(name) + " slowest"] = *std::max_element(times.begin(), times.end());
}

template <class Gesture>
double medianOf(int count, Gesture&& gesture)
{
    std::vector<double> times;
    QRandomGenerator random(41);
    for (int i = 0; i < count; ++i)
        times.push_back(gesture(random));
    return median(times);
}

// The redraws timed: 5, or "BENCH_REDRAWS=<n>" (many, for a profile of the drawing).
int redraws()
{
    return qEnvironmentVariableIsSet("BENCH_REDRAWS") ? qEnvironmentVariableIntValue("BENCH_REDRAWS") : 5;
}

// Presses and releases a node in the middle of a layer (NodeFound, untimed).
void findNode(Session& s, int layer)
{
    s.click(s.centre(layer, s.perLayer() / 2));
}

const std::map<std::string, std::function<void(Session&, Figures&)>>& operations()
{
    static const std::map<std::string, std::function<void(Session&, Figures&)>> table {
        {"pointer-viewing",
         [](Session& s, Figures& f) {
             basGlobal::ApplicationMode = 1;
             s.control->DrawNetwork(); // as switching to the viewer does
             f["first move (lays the network out for the hit tests)"] = s.move(s.onLink(2, 1));
             moves(s, f, "move (viewing, over links)");
             f["click on a node (viewing)"] = medianOf(10, [&](QRandomGenerator& r) {
                 return s.click(s.centre(1 + int(r.bounded(kLayers)), 1 + int(r.bounded(s.perLayer()))));
             });
             f["click on a link (viewing)"] = medianOf(10, [&](QRandomGenerator& r) {
                 return s.click(s.onLink(2 + int(r.bounded(kLayers - 1)), 1 + int(r.bounded(s.perLayer()))));
             });
         }},
        {"pointer-editing",
         [](Session& s, Figures& f) {
             moves(s, f, "move (editing, over links)");
             f["click on a link (editing)"] = medianOf(7, [&](QRandomGenerator& r) {
                 return s.click(s.onLink(2 + int(r.bounded(kLayers - 1)), 1 + int(r.bounded(s.perLayer()))));
             });
             f["select a node (editing)"] = medianOf(7, [&](QRandomGenerator& r) {
                 return s.click(s.centre(1 + int(r.bounded(kLayers)), 1 + int(r.bounded(s.perLayer()))));
             });
             f["ctrl: add a node to the selection"] = medianOf(7, [&](QRandomGenerator& r) {
                 return s.click(s.centre(1 + int(r.bounded(kLayers)), 1 + int(r.bounded(s.perLayer()))), Qt::ControlModifier);
             });
         }},
        {"redraw",
         [](Session& s, Figures& f) {
             f["redraw of the network (what every edit ends with)"] = medianOf(redraws(), [&](QRandomGenerator&) {
                 const auto started = Clock::now();
                 s.control->DrawNetwork();
                 QApplication::processEvents();
                 return secondsSince(started);
             });
         }},
        {"snapshot",
         [](Session& s, Figures& f) {
             const auto changeTime = [&] {
                 const auto started = Clock::now();
                 s.control->Change();
                 return secondsSince(started);
             };
             f["snapshot before an edit: the first"] = changeTime();
             f["snapshot before an edit: the next (one node changed)"] = medianOf(5, [&](QRandomGenerator& r) {
                 s.node(1 + int(r.bounded(kLayers)), 1 + int(r.bounded(s.perLayer())))->Color += 1;
                 return changeTime();
             });
         }},
        {"rubber-band",
         [](Session& s, Figures& f) {
             // About 100 nodes of the first layer banded, from the empty canvas beside them to the
             // link of the last of them; then the whole layer (the first band's nodes among it).
             const int first = s.perLayer() / 2;
             const auto small = s.rubberBand(Session::emptyCanvas(s.centre(1, first).y()), s.onLink(2, first + 99));
             f["small rubber band (100 nodes), let go on a link"] = small.gesture;
             f["small rubber band (100 nodes): its release"] = small.release;
             const auto layer = s.selectLayers(1);
             f["rubber band over a layer, let go on links"] = layer.gesture;
             f["rubber band over a layer: its release"] = layer.release;
         }},
        {"delete",
         [](Session& s, Figures& f) {
             s.selectLayers(1);
             f["delete a tenth of the nodes (a layer)"] = s.trigger(s.control->mnunetworkDelete);
         }},
        {"cut",
         [](Session& s, Figures& f) {
             s.selectLayers(1);
             f["cut a tenth of the nodes (a layer)"] = s.trigger(s.control->mnuNetworkCut);
         }},
        {"copy-paste",
         [](Session& s, Figures& f) {
             s.selectLayers(2);
             f["copy a fifth of the nodes with their links"] = s.trigger(s.control->mnuNetworkCopy);
             f["paste them"] = s.trigger(s.control->mnuNetworkPaste);
         }},
        {"link",
         [](Session& s, Figures& f) {
             // From a node of layer 3 to one of layer 1 (no link yet), dragged.
             const QPointF from = s.centre(3, s.perLayer() / 2);
             const QPointF to = s.centre(1, s.perLayer() / 3);
             f["link two nodes (drag)"] = s.press(from) + s.move((from + to) / 2.0) + s.move(to) + s.release(to);
         }},
        {"unlink",
         [](Session& s, Figures& f) {
             s.click(s.onLink(5, s.perLayer() / 2));
             f["delete a link (link menu)"] = s.trigger(s.control->mnuLinkDelete);
         }},
        {"nodes",
         [](Session& s, Figures& f) {
             f["properties (network menu)"] = s.trigger(s.control->mnuNetworkProperties);
             findNode(s, 4);
             f["node properties (node menu)"] = s.trigger(s.control->mnuNodeProperties);
             f["copy a node (node menu)"] = s.trigger(s.control->mnuNodeCopy);
             findNode(s, 4);
             f["cut a node (node menu)"] = s.trigger(s.control->mnuNodeCut);
             findNode(s, 5);
             f["delete a node (node menu)"] = s.trigger(s.control->mnuNodeDelete);
             // Last: these change the places of the nodes.
             f["add a node (network menu)"] = s.trigger(s.control->mnuNodeAdd);
             f["add a layer (network menu)"] = s.trigger(s.control->mnuNetworkLayerAdd);
         }},
        {"restructure", [](Session& s, Figures& f) { f["restructure (network menu)"] = s.trigger(s.control->mnuNetworkRefresh); }},
        {"pickup",
         [](Session& s, Figures& f) {
             findNode(s, 3);
             f["pick up fonts"] = s.trigger(s.control->mnuNodePickupFont);
             f["pick up answers"] = s.trigger(s.control->mnuPickUpAnswers);
             findNode(s, 6);
             f["apply fonts"] = s.trigger(s.control->mnuNodeApplyFonts);
             f["apply answers"] = s.trigger(s.control->mnuNodeApplyAnswers);
         }},
        {"move-node",
         [](Session& s, Figures& f) {
             findNode(s, 5);
             f["move a node: start (node menu)"] = s.trigger(s.control->mnuNodeMove);
             std::vector<double> times;
             for (int i = 0; i < 20; ++i)
                 times.push_back(s.move(s.centre(5, s.perLayer() / 4 + i * s.perLayer() / 40)));
             f["move a node: pointer moves"] = median(times);
             f["move a node: the press that puts it"] = s.click(s.centre(5, s.perLayer() / 4));
         }},
        {"spell-check", [](Session& s, Figures& f) { f["spell check (network menu)"] = s.trigger(s.control->mnuNetworkSpellCheck); }},
        {"zoom",
         [](Session& s, Figures& f) {
             const auto external = s.node(kLayers, 1);
             auto started = Clock::now();
             s.control->ZoomIn(external);
             QApplication::processEvents();
             f["zoom into the lower level"] = secondsSince(started);
             started = Clock::now();
             s.control->ZoomOut(external);
             QApplication::processEvents();
             f["zoom out to the network"] = secondsSince(started);
         }},
        {"overview",
         [](Session& s, Figures& f) {
             auto started = Clock::now();
             s.control->ViewOverview();
             QApplication::processEvents();
             f["overview shown"] = secondsSince(started);
             // Its two nodes stand in the two layers' columns, a quarter and three quarters across.
             f["overview: click into the network"] = s.click(QPointF(kWidth * 3 / 4, s.height() / 2));
         }},
        {"edits",
         [](Session& s, Figures& f) {
             std::vector<double> times;
             std::vector<double> clicks;
             const int edits = qEnvironmentVariableIsSet("BENCH_EDITS") ? qEnvironmentVariableIntValue("BENCH_EDITS") : 40;
             for (int i = 0; i < edits; ++i) {
                 clicks.push_back(s.click(s.centre(1 + i % kLayers, s.perLayer() / 2)));
                 times.push_back(s.trigger(s.control->mnuNodeDisabled));
             }
             f["edit (disable a node, node menu), median"] = median(times);
             f["click on a node after an edit, median"] = median(clicks);
             f["edit, slowest"] = *std::max_element(times.begin(), times.end());
             f["resident after the edits (MB)"] = memoryMB("VmRSS");
         }},
    };
    return table;
}

int child(const QString& path, int nodeCount, const std::string& operation)
{
    const auto found = operations().find(operation);
    if (found == operations().end())
        return 2;
    Session session(path, nodeCount);
    if (!session.opened()) {
        std::fprintf(stderr, "opening %s failed\n", qPrintable(path));
        return 1;
    }
    Figures figures;
    figures["resident after the open (MB)"] = memoryMB("VmRSS");
    found->second(session, figures);
    for (const auto& [name, value] : figures)
        std::printf("%s\t%.9g\n", name.c_str(), value);
    std::fflush(stdout);
    std::_Exit(0); // closing is not part of the figures
}

// --- The parent: rounds of children -------------------------------------------------------------------

Figures childFigures(const QString& path, int nodeCount, const std::string& operation)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--child"), path, QString::number(nodeCount), QString::fromStdString(operation)});
    Figures figures;
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return figures;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        const auto fields = line.split('\t');
        if (fields.size() == 2)
            figures[fields[0].toStdString()] = fields[1].toDouble();
    }
    return figures;
}

std::vector<int> numbers(const QString& text)
{
    std::vector<int> values;
    for (const QString& part : text.split(u','))
        values.push_back(part.toInt());
    return values;
}

int parent(const QStringList& arguments)
{
    int rounds = 3;
    std::vector<int> sizes {10000, 100000};
    QStringList only;
    QTemporaryDir temporary;
    QString folder = temporary.path();
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == QStringLiteral("--rounds"))
            rounds = arguments[i + 1].toInt();
        else if (arguments[i] == QStringLiteral("--sizes"))
            sizes = numbers(arguments[i + 1]);
        else if (arguments[i] == QStringLiteral("--only"))
            only = arguments[i + 1].split(u',');
        else if (arguments[i] == QStringLiteral("--documents"))
            folder = arguments[i + 1];
    }
    std::map<int, QString> documents;
    for (const int size : sizes) {
        documents[size] = folder + QStringLiteral("/diagram-%1.xml").arg(size);
        if (!QFile::exists(documents[size]) && !writeDocument(documents[size], size)) {
            std::fprintf(stderr, "writing %d nodes failed\n", size);
            return 1;
        }
    }
    std::printf("%-52s", "operation");
    for (const int size : sizes)
        std::printf(" %12d", size);
    std::printf(" %8s  %s\n", "ratio", "load");
    for (const auto& [operation, run] : operations()) {
        if (!only.isEmpty() && !only.contains(QString::fromStdString(operation)))
            continue;
        std::map<std::string, std::map<int, std::vector<double>>> collected;
        for (int round = 0; round < rounds; ++round) {
            for (const int size : sizes) {
                const Figures figures = childFigures(documents[size], size, operation);
                if (figures.empty())
                    std::fprintf(stderr, "%s at %d nodes failed\n", operation.c_str(), size);
                for (const auto& [name, value] : figures)
                    collected[name][size].push_back(value);
            }
        }
        for (const auto& [name, bySize] : collected) {
            const bool memory = name.find("MB") != std::string::npos;
            const auto shown = [&](int size) {
                const auto found = bySize.find(size);
                return found == bySize.end() ? 0.0 : median(found->second) * (memory ? 1.0 : 1000.0);
            };
            std::printf("%-52s", name.c_str());
            for (const int size : sizes)
                std::printf(" %9.1f %s", shown(size), memory ? "MB" : "ms");
            const double small = shown(sizes.front());
            std::printf(" %8.2f  %s\n", small > 0 ? shown(sizes.back()) / small : 0.0, qPrintable(bench::loadAverage()));
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 5 && arguments[1] == QStringLiteral("--child"))
        return child(arguments[2], arguments[3].toInt(), arguments[4].toStdString());
    return parent(arguments);
}
