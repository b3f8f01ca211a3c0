// The cost of the work that grows with a knowledge base, each figure printed with its limit:
//  - one answer with automatic answering in a network of two nodes a layer, each linked to
//    both nodes below (every path to the top doubles with each layer): at 10 and 20 layers,
//    the ratio of the times stays near 2 when the cost grows with the nodes, not the paths;
//  - one answer in 8 layers of 50 nodes with 3 links each: under 1 ms;
//  - a chain of 30,000 nodes laid out from one layer by Structure, its degrees of truth
//    recomputed; and the same chain recomputed while all of it is still in one layer;
//  - opening XML documents of 10,000, 100,000 and 200,000 nodes (10 layers, 3 links a node)
//    in a shown diagram control, the memory the open holds, and closing it again (destroying
//    the control);
//  - opening a document whose one node has a name of 50 MB;
//  - opening a document whose one node's lower level lies in a file of 900 MB of random bytes:
//    the peak memory stays under 1.5 times the file's size;
//  - saving networks of 100,000 and 200,000 nodes as XML documents (the saving grows with the
//    nodes: the ratio of the times stays near 2);
//  - opening 10,000 and 20,000 nodes each named with 10,000 characters in a shown control;
//  - the pointer over the 200,000-node document in a shown control in viewing mode: a move over
//    its links, and a click and double click on a node, each within a frame (16 ms);
//  - the program's own open, launch to a usable window, of 100,000 and 200,000 nodes: what its
//    main does, in order, the splash's wait held at its shortest (just over 1 s) and the half
//    second a user waits more on average added.
// Every open runs in a process of its own (this program started again with "--open",
// "--pointer" or "--program"), so that its memory is its own; rounds of the sizes are
// interleaved and the median is taken; the figures print the machine's load beside them.
// Run it from a Release build. For profiling, "--documents <folder>" only writes the documents
// and "--open <file> <nodes>" opens and closes one of them ("--draw <file> <nodes>" opens it and
// times the diagram's drawing alone; "--image <file> <nodes> <png> [viewing]" keeps its drawing
// as a picture); "--save <folder> <nodes>" saves a
// network of that size there and prints the time; "--nested-document <file> <chains>" writes a
// document of that many chains of 1,000 nested networks and "--open-networks <file> <networks>"
// opens it; "--long-names-document <file> <nodes>" writes a document of that many nodes named
// with 10,000 characters each. "--save-peak <file> <nodes>" saves a network of that size as an XML document or a
// compound file (".qkb") and prints its peak memory. "--rows wide", "--rows nested", "--rows
// compound", "--rows lowerfile", "--rows two" (the open on two processors), "--rows open" (the
// opens of 10,000 to 200,000 nodes) and "--rows program" (the program's own open) measure one
// group alone; "--diagram" takes only the figures of the diagram and the program.
#include "app/ProgramServices.h"
#include "bench/BenchTiming.h"
#include "bench/ProgramProcess.h"
#include "bench/ScaleDocuments.h"
#include "diagram/NetworkCanvas.h"
#include "diagram/ctlPelnet.h"
#include "model/Layer.h"
#include "model/Node.h"
#include "model/TextLabel.h"
#include "model/basGlobal.h"
#include "platform/Clock.h"
#include "platform/Collection.h"
#include "network/NetworkRecompute.h"
#include "network/clsNetwork.h"
#include "shell/ProductInfo.h"
#include "shell/basMain.h"
#include "shell/frmNavigate.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <map>
#include <optional>
#include <vector>

using namespace kelvane;
using kelvane::bench::median;
using kelvane::bench::memoryFigure;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The time of one answer at the bottom, with automatic answering on.
double answerTime(int layers, int width, int links)
{
    const auto network = bench::layeredNetwork(layers, width, links);
    const auto bottom = network->Layers().Item(1)->Nodes().Item(1);
    bool yes = true;
    return bench::bestSeconds(5, [&] {
        bottom->setAnswer(yes ? 1.0 : 0.0);
        yes = !yes;
    });
}

struct ChainTimes {
    double structure = 0;
    double recomputeStructured = 0;
    double recomputeOneLayer = 0;
    qsizetype layers = 0;
};

ChainTimes chainTimes(int length)
{
    ChainTimes times;
    times.structure = 1e30;
    times.recomputeOneLayer = 1e30;
    for (int round = 0; round < 3; ++round) {
        const auto chain = bench::chainInOneLayer(length);
        times.recomputeOneLayer = std::min(times.recomputeOneLayer, bench::bestSeconds(1, [&] { RecomputeDegreesOfTruth(*chain); }));
        const auto started = Clock::now();
        chain->Structure();
        times.structure = std::min(times.structure, secondsSince(started));
        times.layers = chain->Layers().Count();
        times.recomputeStructured = bench::bestSeconds(3, [&] { RecomputeDegreesOfTruth(*chain); });
    }
    return times;
}

// The best of three saves of a network of `nodeCount` nodes (10 layers, three links a node).
double saveTime(const QString& folder, int nodeCount)
{
    const auto network = bench::layeredNetwork(10, nodeCount / 10, 3);
    const QString path = folder + QStringLiteral("/save-%1.xml").arg(nodeCount);
    bool saved = true;
    const double seconds = bench::bestSeconds(3, [&] { saved = bench::saveDocument(*network, path) && saved; });
    return saved ? seconds : 1e30;
}

// The child's part: opens the document in a shown control (with the events the open leaves
// behind), then destroys the control (with the deletions it leaves behind). Prints
// "open <s> resident <bytes> peak <bytes> close <s> user <s> system <s> pages <n>" (the
// processor time and the pages of the open).
// Loads what the first drawing of a process loads (fonts, glyph caches), so that the open is
// timed alone.
void warmUp()
{
    ctlPelnet control;
    control.resize(800, 600);
    control.show();
    const auto network = control.Network();
    network->AddNode(1);
    network->Layers().Item(1)->Nodes().Item(1)->Name()->setText(QStringLiteral("Warm up"));
    control.DrawNetwork();
    QApplication::processEvents();
}

// The processor time of this process so far (user and system, in seconds) and the pages it
// has been given (minor faults): on a machine short of free memory, giving a page costs far
// more than the work done in it.
struct Usage {
    double user = 0;
    double system = 0;
    long pages = 0;
};

Usage usage()
{
    rusage now {};
    getrusage(RUSAGE_SELF, &now);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return {seconds(now.ru_utime), seconds(now.ru_stime), now.ru_minflt};
}

// A shown control, after the warm-up, whose network names the document (not yet opened).
std::unique_ptr<ctlPelnet> shownControlFor(const QString& path)
{
    warmUp();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto control = std::make_unique<ctlPelnet>();
    control->resize(800, 600);
    control->show();
    QApplication::processEvents();
    control->Network()->setFileName(path);
    return control;
}

int openAndClose(const QString& path, int nodeCount)
{
    auto control = shownControlFor(path);

    auto started = Clock::now();
    const Usage before = usage();
    const bool opened = control->FileOpen();
    QApplication::processEvents();
    const double open = secondsSince(started);
    const Usage after = usage();
    if (!opened || control->Network()->NodeCount() != nodeCount) {
        std::fprintf(stderr, "opening %s failed\n", qPrintable(path));
        return 1;
    }
    const qint64 resident = memoryFigure("VmRSS");
    const qint64 peak = memoryFigure("VmHWM");

    started = Clock::now();
    control.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const double close = secondsSince(started);
    std::printf("open %.6f resident %lld peak %lld close %.6f user %.6f system %.6f pages %ld\n", open,
                static_cast<long long>(resident), static_cast<long long>(peak), close, after.user - before.user,
                after.system - before.system, after.pages - before.pages);
    return 0;
}

struct OpenFigures {
    std::vector<double> open;
    std::vector<double> close;
    std::vector<double> resident;
    std::vector<double> peak;
    std::vector<double> user;
    std::vector<double> system;
    std::vector<double> pages;
};

// The child's part of timing the diagram's drawing alone: opens the document in a shown control,
// then draws it again `rounds` times. Prints "draw <median s> best <s>".
int drawTimes(const QString& path, int nodeCount)
{
    const auto control = shownControlFor(path);
    if (!control->FileOpen() || control->Network()->NodeCount() != nodeCount) {
        std::fprintf(stderr, "opening %s failed\n", qPrintable(path));
        return 1;
    }
    QApplication::processEvents();
    std::vector<double> draws;
    for (int round = 0; round < 7; ++round) {
        const auto started = Clock::now();
        control->DrawNetwork();
        draws.push_back(secondsSince(started));
    }
    std::printf("draw %.6f best %.6f\n", median(draws), *std::min_element(draws.begin(), draws.end()));
    return 0;
}

// The words this program, started again with `arguments`, printed; nothing when it failed or
// printed another number of words.
std::optional<QList<QByteArray>> childWords(const QStringList& arguments, qsizetype count)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return std::nullopt;
    QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
    if (words.size() != count)
        return std::nullopt;
    return words;
}

bool measureOpen(const QString& path, int nodeCount, OpenFigures& figures)
{
    const auto said = childWords({QStringLiteral("--open"), path, QString::number(nodeCount)}, 14);
    if (!said)
        return false;
    const QList<QByteArray>& words = *said;
    figures.open.push_back(words[1].toDouble());
    figures.resident.push_back(words[3].toDouble() / (1024 * 1024));
    figures.peak.push_back(words[5].toDouble() / (1024 * 1024));
    figures.close.push_back(words[7].toDouble());
    figures.user.push_back(words[9].toDouble());
    figures.system.push_back(words[11].toDouble());
    figures.pages.push_back(words[13].toDouble());
    return true;
}

const std::vector<int> kSizes {10000, 100000, 200000};

QString layeredDocument(const QString& folder, int nodeCount)
{
    return folder + QStringLiteral("/open-%1.xml").arg(nodeCount);
}

QString longNameDocument(const QString& folder)
{
    return folder + QStringLiteral("/long-name.xml");
}

bool writeDocuments(const QString& folder)
{
    for (const int size : kSizes) {
        if (!bench::writeLayeredDocument(layeredDocument(folder, size), size)) {
            std::fprintf(stderr, "writing %d nodes failed\n", size);
            return false;
        }
    }
    if (!bench::writeLongNameDocument(longNameDocument(folder), 50 * 1000 * 1000)) {
        std::fprintf(stderr, "writing the long name failed\n");
        return false;
    }
    return true;
}

// The machine's load averages, as /proc/loadavg gives them ("1.02 0.87 0.75").
QString loadAverages()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).split(u' ').mid(0, 3).join(u' ');
}

struct Limit {
    bool& ok;
    void operator()(const char* figure, double value, const char* unit, double limit)
    {
        const bool within = value < limit;
        std::printf("%-58s %10.3f %-2s (limit %g %s)%s  load %s\n", figure, value, unit, limit, unit,
                    within ? "" : "  OUTSIDE", qPrintable(loadAverages()));
        ok = ok && within;
    }
};

// --- Badly shaped documents ---------------------------------------------------------------------

// The best of three recomputations of a node over `children` nodes.
double wideParentRecompute(int children)
{
    const auto network = bench::wideParentNetwork(children);
    return bench::bestSeconds(3, [&] { RecomputeDegreesOfTruth(*network); });
}

// The best of three answer resets of a node over `children` nodes, each of a network as read.
double wideParentReset(int children)
{
    double best = 1e30;
    for (int round = 0; round < 3; ++round) {
        Collection<std::shared_ptr<clsNetwork>> networks;
        networks.Add(bench::wideParentNetwork(children));
        best = std::min(best, bench::bestSeconds(1, [&] { ResetAnswers(networks); }));
    }
    return best;
}

void wideParentRows(Limit& check)
{
    const double recompute25k = wideParentRecompute(25000);
    const double recompute50k = wideParentRecompute(50000);
    std::printf("one node over 25,000 / 50,000 nodes: RecomputeDegreesOfTruth %.4f s / %.4f s\n", recompute25k,
                recompute50k);
    check("one node over 25,000 nodes: RecomputeDegreesOfTruth", recompute25k, "s", 0.1);
    check("one node over 50,000 against 25,000 nodes: RecomputeDegreesOfTruth", recompute50k / recompute25k, "x", 2.3001);
    const double reset25k = wideParentReset(25000);
    const double reset50k = wideParentReset(50000);
    std::printf("one node over 25,000 / 50,000 nodes: ResetAnswers %.4f s / %.4f s\n", reset25k, reset50k);
    check("one node over 25,000 nodes: ResetAnswers", reset25k, "s", 0.1);
    check("one node over 50,000 against 25,000 nodes: ResetAnswers", reset50k / reset25k, "x", 2.3001);
}

// The child's part for nested networks: opens the document in a shown control and prints
// "open <s> user <s>" (the wall time and the processor time of the open).
int openNetworks(const QString& path, int networkCount)
{
    warmUp();
    ctlPelnet control;
    control.resize(800, 600);
    control.show();
    QApplication::processEvents();
    control.Network()->setFileName(path);
    const auto started = Clock::now();
    const Usage before = usage();
    const bool opened = control.FileOpen();
    QApplication::processEvents();
    const double open = secondsSince(started);
    const Usage after = usage();
    if (!opened || control.Networks.Count() != networkCount) {
        std::fprintf(stderr, "opening %s failed (%lld networks)\n", qPrintable(path),
                     static_cast<long long>(control.Networks.Count()));
        return 1;
    }
    std::printf("open %.6f user %.6f\n", open, after.user - before.user);
    return 0;
}

// The child's part of comparing drawings: opens the document in a shown control (in viewing mode
// when asked), draws it again and keeps the canvas's picture as a PNG file.
int drawnImage(const QString& path, int nodeCount, const QString& image, bool viewing)
{
    const auto control = shownControlFor(path);
    if (!control->FileOpen() || control->Network()->NodeCount() != nodeCount) {
        std::fprintf(stderr, "opening %s failed\n", qPrintable(path));
        return 1;
    }
    QApplication::processEvents();
    basGlobal::ApplicationMode = viewing ? 1 : 0;
    control->DrawNetwork();
    return control->picnetwork()->Image().save(image) ? 0 : 1;
}

// Runs this program again with `arguments` and gives the numbers that follow each word of its
// one line of output ("open 0.5 user 0.4" gives {"open": 0.5, "user": 0.4}); empty on failure.
std::map<QString, double> childFigures(const QStringList& arguments, const QStringList& prefix = {})
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (prefix.isEmpty())
        child.start(QCoreApplication::applicationFilePath(), arguments);
    else
        child.start(prefix.front(), prefix.mid(1) + QStringList {QCoreApplication::applicationFilePath()} + arguments);
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return {};
    std::map<QString, double> figures;
    const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
    for (qsizetype i = 0; i + 1 < words.size(); i += 2)
        figures[QString::fromLatin1(words[i])] = words[i + 1].toDouble();
    return figures;
}

// The child's part for the memory of a save: builds a network of `nodeCount` nodes (10 layers,
// three links a node), saves it as `path` (an XML document, or a compound file for ".qkb") from
// a diagram control, and prints "save <s> built <bytes> peak <bytes>": the time of the save,
// the peak resident size before it and the process's peak after it.
int saveWithPeak(const QString& path, int nodeCount)
{
    ctlPelnet control;
    control.setNetwork(bench::layeredNetwork(10, nodeCount / 10, 3));
    control.Networks.Clear();
    control.Networks.Add(control.Network());
    control.Network()->setFileName(path);
    const qint64 built = memoryFigure("VmHWM");
    const auto started = Clock::now();
    if (!control.FileSave()) {
        std::fprintf(stderr, "saving %s failed\n", qPrintable(path));
        return 1;
    }
    const double seconds = secondsSince(started);
    std::printf("save %.6f built %lld peak %lld\n", seconds, static_cast<long long>(built),
                static_cast<long long>(memoryFigure("VmHWM")));
    return 0;
}

// Opening documents of 10,000 to 200,000 nodes, and one whose node has a name of 50 MB, in a
// shown control: medians of 3 interleaved rounds. `documents` gives the layered documents written.
bool openRows(Limit& check, const QString& folder, std::map<int, QString>& documents)
{
    if (!writeDocuments(folder))
        return false;
    for (const int size : kSizes)
        documents[size] = layeredDocument(folder, size);
    const QString longName = longNameDocument(folder);

    std::map<int, OpenFigures> opened;
    OpenFigures longNameFigures;
    for (int round = 0; round < 3; ++round) {
        for (const int size : kSizes) {
            if (!measureOpen(documents[size], size, opened[size])) {
                std::fprintf(stderr, "opening %d nodes failed\n", size);
                return false;
            }
        }
        if (!measureOpen(longName, 1, longNameFigures)) {
            std::fprintf(stderr, "opening the long name failed\n");
            return false;
        }
    }
    const double open10k = median(opened[10000].open);
    const double open100k = median(opened[100000].open);
    const double open200k = median(opened[200000].open);
    std::printf("open, median of 3 rounds: 10,000 nodes %.3f s, 100,000 nodes %.3f s, 200,000 nodes %.3f s\n", open10k,
                open100k, open200k);
    const auto usageLine = [&](const char* what, const OpenFigures& figures) {
        std::printf("  %s: user %.3f s, system %.3f s, %.0f pages given\n", what, median(figures.user),
                    median(figures.system), median(figures.pages));
    };
    std::printf("processor time and memory pages of those opens (medians):\n");
    usageLine("10,000 nodes", opened[10000]);
    usageLine("100,000 nodes", opened[100000]);
    usageLine("200,000 nodes", opened[200000]);
    usageLine("50 MB name", longNameFigures);
    check("open 100,000 against 10,000 nodes", open100k / open10k, "x", 12.0001);
    check("open 100,000 nodes", open100k, "s", 2);
    check("open 200,000 against 100,000 nodes", open200k / open100k, "x", 2.3001);
    check("open 200,000 nodes: resident after the open", median(opened[200000].resident), "MB", 1024);
    check("open 200,000 nodes: peak resident", median(opened[200000].peak), "MB", 1024);
    check("close 200,000 nodes (destroy the control)", median(opened[200000].close), "s", 1);
    check("open one node named with 50 MB of text", median(longNameFigures.open), "s", 3);
    check("open one node named with 50 MB of text: peak resident", median(longNameFigures.peak), "MB", 500);
    return true;
}

// The open of 100,000 nodes on two processors (the children run under "taskset -c 0,1"), and
// the memory the open of 200,000 nodes keeps, medians of 3 interleaved rounds.
bool twoProcessorRows(Limit& check, const QString& folder)
{
    const std::map<int, QString> documents {{100000, layeredDocument(folder, 100000)},
                                            {200000, layeredDocument(folder, 200000)}};
    for (const auto& [size, path] : documents) {
        if (!QFile::exists(path) && !bench::writeLayeredDocument(path, size))
            return false;
    }
    std::map<int, std::map<QString, std::vector<double>>> figures;
    for (int round = 0; round < 3; ++round) {
        for (const auto& [size, path] : documents) {
            const auto child = childFigures({QStringLiteral("--open"), path, QString::number(size)},
                                            {QStringLiteral("taskset"), QStringLiteral("-c"), QStringLiteral("0,1")});
            if (child.empty()) {
                std::fprintf(stderr, "opening %d nodes on two processors failed\n", size);
                return false;
            }
            for (const auto& [name, value] : child)
                figures[size][name].push_back(value);
        }
    }
    for (const auto& [size, named] : figures) {
        std::printf("open %d nodes on two processors, medians of 3: %.3f s, user %.3f s, system %.3f s, resident %.0f MB\n",
                    size, median(named.at(QStringLiteral("open"))), median(named.at(QStringLiteral("user"))),
                    median(named.at(QStringLiteral("system"))),
                    median(named.at(QStringLiteral("resident"))) / (1024 * 1024));
    }
    check("open 100,000 nodes on two processors", median(figures[100000][QStringLiteral("open")]), "s", 2);
    check("open 200,000 nodes: resident after the open (two processors)",
          median(figures[200000][QStringLiteral("resident")]) / (1024 * 1024), "MB", 400);
    return true;
}

// Saves of 200,000 nodes as a new file and over the file of the same form, each side in
// processes of its own, interleaved rounds; the peaks of the compound file against those of the
// XML document.
bool compoundSaveRows(Limit& check, const QString& folder)
{
    const int nodeCount = 200000;
    const QStringList forms {QStringLiteral("xml"), QStringLiteral("qkb")};
    std::map<QString, std::vector<double>> peaks; // by "<form> new" and "<form> over"
    std::map<QString, std::vector<double>> times;
    double built = 0;
    for (int round = 0; round < 3; ++round) {
        for (const QString& form : forms) {
            const QString path = folder + QStringLiteral("/saved.") + form;
            for (const QString& kind : {QStringLiteral("new"), QStringLiteral("over")}) {
                const auto figures = childFigures({QStringLiteral("--save-peak"), path, QString::number(nodeCount)});
                if (figures.empty()) {
                    std::fprintf(stderr, "saving %d nodes as %s failed\n", nodeCount, qPrintable(form));
                    return false;
                }
                peaks[form + u' ' + kind].push_back(figures.at(QStringLiteral("peak")) / (1024 * 1024));
                times[form + u' ' + kind].push_back(figures.at(QStringLiteral("save")));
                built = figures.at(QStringLiteral("built")) / (1024 * 1024);
            }
            QFile::remove(path);
        }
    }
    std::printf("save 200,000 nodes (%.0f MB before the save), medians of 3:\n", built);
    for (const QString& form : forms) {
        for (const QString& kind : {QStringLiteral("new"), QStringLiteral("over")}) {
            const QString key = form + u' ' + kind;
            std::printf("  %s, %s: %.3f s, peak %.0f MB\n", form == u"xml" ? "XML document" : "compound file",
                        kind == u"new" ? "a new file" : "over the file", median(times[key]), median(peaks[key]));
        }
    }
    check("save 200,000 nodes as a new file: compound against XML, peak",
          median(peaks[QStringLiteral("qkb new")]) / median(peaks[QStringLiteral("xml new")]), "x", 1.2001);
    check("save 200,000 nodes over the file: compound against XML, peak",
          median(peaks[QStringLiteral("qkb over")]) / median(peaks[QStringLiteral("xml over")]), "x", 1.2001);
    return true;
}

// A document whose one node's lower level lies in a file of 900 MB that is no knowledge base:
// the open's peak memory against the file's size (the level fails, the node is kept).
bool largeLowerFileRows(Limit& check, const QString& folder)
{
    constexpr qint64 kBytes = 900LL * 1000 * 1000;
    const QString document = folder + QStringLiteral("/lower-file.xml");
    const QString lowerFile = QStringLiteral("lower-file.qkb");
    const auto removeLowerFile = qScopeGuard([&] { QFile::remove(folder + u'/' + lowerFile); });
    if (!bench::writeDocumentWithLowerFile(document, lowerFile, kBytes)) {
        std::fprintf(stderr, "writing the lower level's file failed\n");
        return false;
    }
    std::vector<double> opens;
    std::vector<double> peaks;
    for (int round = 0; round < 3; ++round) {
        const auto figures = childFigures({QStringLiteral("--open"), document, QStringLiteral("1")});
        if (figures.empty()) {
            std::fprintf(stderr, "opening the document with a lower level's file failed\n");
            return false;
        }
        opens.push_back(figures.at(QStringLiteral("open")));
        peaks.push_back(figures.at(QStringLiteral("peak")));
    }
    std::printf("open a document whose lower level's file holds 900 MB of random bytes, median of 3: %.3f s, peak %.0f MB\n",
                median(opens), median(peaks) / (1024 * 1024));
    check("lower level's file of 900 MB: open's peak against the file's size", median(peaks) / double(kBytes), "x", 1.5);
    return true;
}

bool nestedNetworkRows(Limit& check, const QString& folder)
{
    const int depth = 1000;
    std::map<int, QString> documents;
    std::map<int, std::vector<double>> opens;
    std::map<int, std::vector<double>> users;
    for (const int chains : {5, 10}) {
        documents[chains] = folder + QStringLiteral("/nested-%1.xml").arg(chains);
        if (!bench::writeNestedChainsDocument(documents[chains], chains, depth)) {
            std::fprintf(stderr, "writing %d nested chains failed\n", chains);
            return false;
        }
    }
    for (int round = 0; round < 3; ++round) {
        for (const int chains : {5, 10}) {
            const auto figures = childFigures({QStringLiteral("--open-networks"), documents[chains],
                                               QString::number(chains * depth + 1)});
            if (figures.empty()) {
                std::fprintf(stderr, "opening %d nested chains failed\n", chains);
                return false;
            }
            opens[chains].push_back(figures.at(QStringLiteral("open")));
            users[chains].push_back(figures.at(QStringLiteral("user")));
        }
    }
    const double five = median(opens[5]);
    const double ten = median(opens[10]);
    std::printf("open nested chains of 1,000 networks, median of 3: 5 chains %.3f s (user %.3f s), 10 chains %.3f s "
                "(user %.3f s)\n",
                five, median(users[5]), ten, median(users[10]));
    check("open 10 chains of 1,000 nested networks", ten, "s", 1);
    check("open 10 against 5 chains of 1,000 nested networks", ten / five, "x", 2.3001);
    return true;
}

// --- The diagram at scale ---------------------------------------------------------------------

// The child's part of the pointer figures: the document opened in a shown control in viewing
// mode, as the program shows it; then the pointer moved over its links at random places, and clicked
// and double-clicked on nodes, each event sent to the canvas as the window system delivers it.
// Prints "first <s> move <s> slowest <s> click <s>": the first move (which lays the network
// out for the hit tests), the median and the slowest of the moves after it, and the median
// press, release, double click and release on a node.
int pointerTimes(const QString& path, int nodeCount)
{
    warmUp();
    auto control = std::make_unique<ctlPelnet>();
    control->resize(800, 600);
    control->show();
    QApplication::processEvents();
    control->Network()->setFileName(path);
    if (!control->FileOpen() || control->Network()->NodeCount() != nodeCount) {
        std::fprintf(stderr, "opening %s failed\n", qPrintable(path));
        return 1;
    }
    QApplication::processEvents();
    basGlobal::ApplicationMode = 1;
    QWidget* canvas = control->picnetwork();
    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, canvas->mapToGlobal(at), button, buttons, Qt::NoModifier);
        const auto started = Clock::now();
        QCoreApplication::sendEvent(canvas, &event);
        return secondsSince(started);
    };
    QRandomGenerator random(37);
    const auto& layers = control->Network()->Layers();
    // Where the work lies: on the links of a node of a layer above the first, a quarter of the way
    // from it towards the layer below.
    const auto onLinks = [&] {
        const qint32 layer = qint32(2 + random.bounded(quint32(layers.Count() - 1)));
        const qsizetype count = layers.Item(layer)->Nodes().Count();
        const double column = 800.0 / layers.Count();
        return QPointF((layer - 0.75) * column, (double(1 + random.bounded(quint32(count))) - 0.5) * 600.0 / count);
    };
    const double first = send(QEvent::MouseMove, onLinks(), Qt::NoButton, Qt::NoButton);
    std::vector<double> moves;
    for (int i = 0; i < 200; ++i)
        moves.push_back(send(QEvent::MouseMove, onLinks(), Qt::NoButton, Qt::NoButton));
    std::vector<double> clicks;
    for (int i = 0; i < 20; ++i) {
        const qint32 layer = qint32(1 + random.bounded(quint32(layers.Count())));
        const qsizetype count = layers.Item(layer)->Nodes().Count();
        const QPointF at((layer - 0.5) * 800.0 / layers.Count(), (double(1 + random.bounded(quint32(count))) - 0.5) * 600.0 / count);
        double seconds = send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        seconds += send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        seconds += send(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        seconds += send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        clicks.push_back(seconds);
    }
    std::printf("first %.6f move %.6f slowest %.6f click %.6f\n", first, median(moves),
                *std::max_element(moves.begin(), moves.end()), median(clicks));
    return 0;
}

struct PointerFigures {
    std::vector<double> first;
    std::vector<double> move;
    std::vector<double> slowest;
    std::vector<double> click;
};

bool measurePointer(const QString& path, int nodeCount, PointerFigures& figures)
{
    const auto said = childWords({QStringLiteral("--pointer"), path, QString::number(nodeCount)}, 8);
    if (!said)
        return false;
    const QList<QByteArray>& words = *said;
    figures.first.push_back(words[1].toDouble());
    figures.move.push_back(words[3].toDouble());
    figures.slowest.push_back(words[5].toDouble());
    figures.click.push_back(words[7].toDouble());
    return true;
}

// The child's part of the program's own open: what the program's main does, in order, with the
// document on the command line (the application's name and closing rule, the program's
// services, start-up showing the main window with its load); then the events that load left
// behind. Prints "usable" as soon as the window is, and ends at once.
int programOpen(const QString& path)
{
    QApplication::setApplicationName(productinfo::ProductName());
    QApplication::setQuitOnLastWindowClosed(false);
    const ProgramServices services({});
    const platform::ScopedService<platform::Clock, bench::ShortestWaitClock> shortestWait;
    const basMain::Program program = basMain::Main(path);
    QApplication::processEvents();
    const bool shown = program.mainWindow->isVisible() && program.mainWindow->lastLoadResult() == frmNavigate::LoadResult::Loaded;
    std::printf("%s\n", shown ? "usable" : "failed");
    std::fflush(stdout);
    std::_Exit(shown ? 0 : 1); // what closing would save is not part of the figure
}

// The time from starting the program's open in a process of its own to its window being
// usable, by this process's clock. The settings live in `settings` (the introduction turned
// off, as a user who has seen it has it); nothing is written anywhere else.
double programOpenTime(const QString& path, const QString& settings)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), settings);
    environment.insert(QStringLiteral("TMP"), settings);
    child.setProcessEnvironment(environment);
    const auto started = Clock::now();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--program"), path});
    QByteArray said;
    while (!said.contains('\n') && child.waitForReadyRead(-1))
        said += child.readAllStandardOutput();
    const double seconds = secondsSince(started);
    child.waitForFinished(-1);
    return said.startsWith("usable") ? seconds : -1;
}

// Launch to a usable window, as the program does it, for 100,000 and 200,000 nodes; each round
// after one that has entered the program's classes in the registry, as every run but the first.
bool measureProgramOpen(Limit& check, const QString& folder, const QString& hundredThousand, const QString& twoHundredThousand)
{
    const QString settings = folder + QStringLiteral("/program-settings");
    QDir().mkpath(settings + QStringLiteral("/Kelvane"));
    QFile introduction(settings + QStringLiteral("/Kelvane/Kelvane.ini"));
    if (!introduction.open(QIODevice::WriteOnly) || introduction.write("[Introduction]\nBenchmark=1\n") < 0)
        return false;
    introduction.close();
    if (programOpenTime(hundredThousand, settings) < 0)
        return false;
    std::vector<double> hundred;
    std::vector<double> twoHundred;
    for (int round = 0; round < 3; ++round) {
        hundred.push_back(programOpenTime(hundredThousand, settings));
        twoHundred.push_back(programOpenTime(twoHundredThousand, settings));
        if (hundred.back() < 0 || twoHundred.back() < 0)
            return false;
    }
    // Measured with the splash's wait at its shortest; a user waits half a second more on average.
    constexpr double kAverageWaitBeyondShortest = 0.5;
    std::printf("the program's open to a usable window, median of 3 rounds: %.3f s / %.3f s with the splash's wait at "
                "its shortest (just over 1 s); with its average wait (1.5 s):\n",
                median(hundred), median(twoHundred));
    check("program: launch to a usable window, 100,000 nodes", median(hundred) + kAverageWaitBeyondShortest, "s", 2.5);
    check("program: launch to a usable window, 200,000 nodes", median(twoHundred) + kAverageWaitBeyondShortest, "s", 5);
    return true;
}

// Names of 10,000 characters on 10,000 and 20,000 nodes, opened in a shown control; and the
// pointer over the 200,000-node document.
bool measureTheDiagramAtScale(Limit& check, const QString& folder, const QString& largestDocument)
{
    const QString tenThousand = folder + QStringLiteral("/long-names-10000.xml");
    const QString twentyThousand = folder + QStringLiteral("/long-names-20000.xml");
    if (!bench::writeLongNamesDocument(tenThousand, 10000, 10000)
        || !bench::writeLongNamesDocument(twentyThousand, 20000, 10000)) {
        std::fprintf(stderr, "writing the long names failed\n");
        return false;
    }
    OpenFigures ten;
    OpenFigures twenty;
    PointerFigures pointer;
    for (int round = 0; round < 3; ++round) {
        if (!measureOpen(tenThousand, 10000, ten) || !measureOpen(twentyThousand, 20000, twenty)
            || !measurePointer(largestDocument, 200000, pointer)) {
            std::fprintf(stderr, "the diagram at scale failed\n");
            return false;
        }
    }
    std::printf("open, names of 10,000 characters, median of 3 rounds: 10,000 nodes %.3f s, 20,000 nodes %.3f s\n",
                median(ten.open), median(twenty.open));
    check("open 20,000 nodes named with 10,000 characters each", median(twenty.open), "s", 3);
    check("open 20,000 against 10,000 nodes named so", median(twenty.open) / median(ten.open), "x", 2.3001);
    std::printf("pointer over 200,000 nodes, medians of 3 rounds: first move %.1f ms, slowest move %.1f ms\n",
                median(pointer.first) * 1000, median(pointer.slowest) * 1000);
    check("200,000 nodes: a pointer move (median of 200)", median(pointer.move) * 1000, "ms", 16);
    check("200,000 nodes: click and double click on a node", median(pointer.click) * 1000, "ms", 16);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4 && arguments[1] == QStringLiteral("--open"))
        return openAndClose(arguments[2], arguments[3].toInt());
    if (arguments.size() == 4 && arguments[1] == QStringLiteral("--draw"))
        return drawTimes(arguments[2], arguments[3].toInt());
    if (arguments.size() >= 5 && arguments.size() <= 6 && arguments[1] == QStringLiteral("--image"))
        return drawnImage(arguments[2], arguments[3].toInt(), arguments[4], arguments.value(5) == QStringLiteral("viewing"));
    if (arguments.size() == 4 && arguments[1] == QStringLiteral("--pointer"))
        return pointerTimes(arguments[2], arguments[3].toInt());
    if (arguments.size() == 3 && arguments[1] == QStringLiteral("--program"))
        return programOpen(arguments[2]);
    if (arguments.size() == 4 && arguments[1] == QStringLiteral("--save")) {
        std::printf("save %.6f\n", saveTime(arguments[2], arguments[3].toInt()));
        return 0;
    }
    if (arguments.size() == 3 && arguments[1] == QStringLiteral("--documents"))
        return writeDocuments(arguments[2]) ? 0 : 1;
    if (arguments.size() == 4 && arguments[1] == QStringLiteral("--open-networks"))
        return openNetworks(arguments[2], arguments[3].toInt());
    if (arguments.size() == 4 && arguments[1] == QStringLiteral("--save-peak"))
        return saveWithPeak(arguments[2], arguments[3].toInt());
    if (arguments.size() == 4 && arguments[1] == QStringLiteral("--long-names-document"))
        return bench::writeLongNamesDocument(arguments[2], arguments[3].toInt(), 10000) ? 0 : 1;
    if (arguments.size() == 4 && arguments[1] == QStringLiteral("--nested-document"))
        return bench::writeNestedChainsDocument(arguments[2], arguments[3].toInt(), 1000) ? 0 : 1;

    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as soon as it is known
    if (arguments.size() == 2 && arguments[1] == QStringLiteral("--diagram")) {
        // Only the figures of the diagram at scale.
        bool ok = true;
        Limit check {ok};
        QTemporaryDir folder;
        const QString hundredThousand = layeredDocument(folder.path(), 100000);
        const QString largest = layeredDocument(folder.path(), 200000);
        if (!bench::writeLayeredDocument(hundredThousand, 100000) || !bench::writeLayeredDocument(largest, 200000)
            || !measureTheDiagramAtScale(check, folder.path(), largest)
            || !measureProgramOpen(check, folder.path(), hundredThousand, largest))
            return 1;
        std::printf("%s\n", ok ? "within limits" : "OUTSIDE LIMITS");
        return ok ? 0 : 1;
    }
    bool ok = true;
    Limit check {ok};
    // "--rows <group>" measures one group of the badly shaped documents alone.
    if (arguments.size() == 3 && arguments[1] == QStringLiteral("--rows")) {
        QTemporaryDir folder;
        const QString group = arguments[2];
        if (group == QStringLiteral("wide"))
            wideParentRows(check);
        else if (group == QStringLiteral("nested"))
            ok = nestedNetworkRows(check, folder.path()) && ok;
        else if (group == QStringLiteral("compound"))
            ok = compoundSaveRows(check, folder.path()) && ok;
        else if (group == QStringLiteral("lowerfile"))
            ok = largeLowerFileRows(check, folder.path()) && ok;
        else if (group == QStringLiteral("two"))
            ok = twoProcessorRows(check, folder.path()) && ok;
        else if (group == QStringLiteral("open")) {
            std::map<int, QString> documents;
            ok = openRows(check, folder.path(), documents) && ok;
        } else if (group == QStringLiteral("program")) {
            const QString hundredThousand = layeredDocument(folder.path(), 100000);
            const QString largest = layeredDocument(folder.path(), 200000);
            ok = bench::writeLayeredDocument(hundredThousand, 100000) && bench::writeLayeredDocument(largest, 200000)
                 && measureProgramOpen(check, folder.path(), hundredThousand, largest) && ok;
        }
        else
            return 2;
        std::printf("%s\n", ok ? "within limits" : "OUTSIDE LIMITS");
        return ok ? 0 : 1;
    }
    basGlobal::Settings.AutoAnswer = true;

    const double ten = answerTime(10, 2, 2);
    const double twenty = answerTime(20, 2, 2);
    std::printf("one answer, two nodes a layer: 10 layers %.3f ms, 20 layers %.3f ms\n", ten * 1000, twenty * 1000);
    check("one answer, 20 against 10 layers of two nodes (near 2)", twenty / ten, "x", 3);
    check("one answer, 8 layers of 50 nodes with 3 links each", answerTime(8, 50, 3) * 1000, "ms", 1);

    const ChainTimes chain = chainTimes(30000);
    std::printf("chain of 30,000 nodes laid out by Structure in %lld layers\n", static_cast<long long>(chain.layers));
    ok = ok && chain.layers == 30000;
    check("chain of 30,000 nodes: Structure", chain.structure, "s", 1);
    check("chain of 30,000 nodes, structured: RecomputeDegreesOfTruth", chain.recomputeStructured, "s", 1);
    check("chain of 30,000 nodes in one layer: RecomputeDegreesOfTruth", chain.recomputeOneLayer, "s", 0.1);
    basGlobal::Settings.AutoAnswer = false;
    wideParentRows(check);

    QTemporaryDir folder;
    if (!nestedNetworkRows(check, folder.path()) || !compoundSaveRows(check, folder.path())
        || !largeLowerFileRows(check, folder.path()))
        return 1;
    const double save100k = saveTime(folder.path(), 100000);
    const double save200k = saveTime(folder.path(), 200000);
    std::printf("save: 100,000 nodes %.3f s, 200,000 nodes %.3f s\n", save100k, save200k);
    check("save 200,000 against 100,000 nodes (near 2)", save200k / save100k, "x", 2.5);
    std::map<int, QString> documents;
    if (!openRows(check, folder.path(), documents))
        return 1;

    ok = twoProcessorRows(check, folder.path()) && ok;
    if (!measureTheDiagramAtScale(check, folder.path(), documents[200000])
        || !measureProgramOpen(check, folder.path(), documents[100000], documents[200000]))
        return 1;

    std::printf("%s\n", ok ? "within limits" : "OUTSIDE LIMITS");
    return ok ? 0 : 1;
}
