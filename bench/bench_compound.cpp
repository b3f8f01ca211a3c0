// Compound files of many entries, through the macro project's storage as the program reads and
// writes it. A macro file of 100,000 modules laid out as earlier versions wrote it (the modules
// in one chain of siblings) is refused at once; the most modules a file holds are saved, each
// storage as a balanced tree, and opened again. Then the program's own open, launch to a usable
// window, of a compound knowledge base holding beside its network the streams of other networks
// up to 20,000, 40,000 and the most entries a file holds, each open in a process of its own
// (the load's splash waiting its shortest, just over a second): the time to the usable window,
// and the part of it until the document was open. With "--baseline <this benchmark of another
// build>" that build's opens run in turn with this one's. Medians of interleaved rounds, the
// machine's load beside them. Run it from a Release build.
#include "app/ProgramServices.h"
#include "automation/macros/ProjectStorage.h"
#include "bench/BenchTiming.h"
#include "bench/ProgramProcess.h"
#include "platform/CompoundDirectory.h"
#include "platform/CompoundFile.h"
#include "platform/RuntimeError.h"
#include "shell/basMain.h"
#include "shell/frmNavigate.h"
#include "tests/support/CraftedCompoundFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <vector>

using namespace kelvane;

namespace {

constexpr int kRounds = 3;
constexpr quint32 kChainedModules = 100000;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double secondsOf(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// As many modules as a file holds beside the storages that keep them, each a few lines of code
// with names and numbers drawn at random.
projectstorage::StoredProject largestProject()
{
    std::mt19937 random(20240611u);
    projectstorage::StoredProject project;
    project.found = true;
    project.name = QStringLiteral("Largest");
    const quint32 modules = platform::compoundfile::CompoundDirectory::kMaxEntries - 4;
    for (quint32 i = 0; i < modules; ++i) {
        const QString text = QStringLiteral("function on%1(node) {\n    node.Answer = %2 / %3;\n    return \"%4\";\n}\n")
                                 .arg(random(), 0, 36)
                                 .arg(random() % 1000)
                                 .arg(1 + random() % 1000)
                                 .arg(random(), 0, 16);
        project.modules.append({QStringLiteral("Module%1").arg(random(), 0, 36) + QString::number(i), text});
    }
    return project;
}

// The child's part of an open: what the program's main does with the document on its command
// line; prints "usable <s> opened <s>" as soon as the window is, and ends at once.
int programOpen(const QString& path)
{
    const ProgramServices services({});
    const platform::ScopedService<platform::Clock, bench::ShortestWaitClock> clock;
    clock->elapsed.start();
    const basMain::Program program = basMain::Main(path);
    QApplication::processEvents();
    const double usable = clock->elapsed.nsecsElapsed() / 1e9;
    const bool shown = program.mainWindow->isVisible() && program.mainWindow->lastLoadResult() == frmNavigate::LoadResult::Loaded;
    std::printf(shown ? "usable %.6f opened %.6f\n" : "failed\n", usable, clock->firstRead);
    std::fflush(stdout);
    std::_Exit(shown ? 0 : 1); // what closing would save is not part of the figure
}

// The sample knowledge base as a compound file, with the streams of further networks of a
// document beside its own ("GUID<i>" and "<i>", each a network of one node) up to `entries`
// entries in all, the root included.
QByteArray knowledgeBase(quint32 entries)
{
    QFile sample(QStringLiteral(KELVANE_SOURCE_DIR "/examples/car-diagnosis.xml"));
    if (!sample.open(QIODevice::ReadOnly))
        return {};
    const QString guid = QStringLiteral("01DD8755DA5A6B857070E5A740E90A31BA8A40BB27E0");
    platform::StorageEntry root = platform::StorageEntry::emptyRoot();
    const auto add = [&](const QString& name, const QByteArray& bytes) {
        platform::StorageEntry stream;
        stream.name = name;
        stream.bytes = bytes;
        root.children.push_back(std::move(stream));
    };
    add(QStringLiteral("Picture"), "<<END OF FILE>>");
    add(QStringLiteral("Background"), "<<END OF FILE>>");
    add(QStringLiteral("GUID"), guid.toLatin1());
    add(QStringLiteral("Networks"), "1");
    add(QStringLiteral("GUID1"), guid.toLatin1());
    add(QStringLiteral("1"), sample.readAll());
    for (quint32 i = 2; root.children.size() + 2 < entries; ++i) {
        const QByteArray other = QStringLiteral("01DD%1").arg(i, 40, 10, QLatin1Char('0')).toLatin1();
        add(QStringLiteral("GUID%1").arg(i), other);
        add(QString::number(i), "<?xml version='1.0' encoding='UTF-8'?>\n<!DOCTYPE kelvanedocument>\n<kelvanedocument>\n"
                                "<kelvanenetwork>\n<network type='knowledgebase' networkguid='" + other
                                    + "'>\n<networkname>\n<string>Level " + QByteArray::number(i)
                                    + "</string>\n</networkname>\n</network>\n</kelvanenetwork>\n</kelvanedocument>\n");
    }
    return platform::compoundfile::write(root);
}

// One open by `program` in a process of its own, in a fresh user folder whose settings have the
// sample's introduction turned off; false when it failed.
bool measureOpen(const QString& program, const QString& path, std::vector<double>& usable, std::vector<double>& opened)
{
    QTemporaryDir home;
    const QString config = home.filePath(QStringLiteral("config"));
    QDir().mkpath(config + QStringLiteral("/Kelvane"));
    QFile settings(config + QStringLiteral("/Kelvane/Kelvane.ini"));
    if (!settings.open(QIODevice::WriteOnly) || settings.write("[Introduction]\nCar%20will%20not%20start=1\n") < 0)
        return false;
    settings.close();
    const QList<QByteArray> words =
        bench::runInUserFolder(program, {QStringLiteral("--program"), path}, home.path(), config, 300 * 1000).split(' ');
    if (words.size() != 4 || words[0] != "usable")
        return false;
    usable.push_back(words[1].toDouble());
    opened.push_back(words[3].toDouble());
    return true;
}

// The program's opens of knowledge bases of 20,000, 40,000 and the most entries a file holds,
// by this build and the baseline's, rounds interleaved.
bool measureProgramOpens(const QString& folder, const std::map<QString, QString>& sides)
{
    const std::vector<quint32> sizes {20000, 40000, platform::compoundfile::CompoundDirectory::kMaxEntries};
    std::map<std::pair<QString, quint32>, std::pair<std::vector<double>, std::vector<double>>> figures;
    for (const quint32 entries : sizes) {
        QFile file(QStringLiteral("%1/kb%2.qkb").arg(folder).arg(entries));
        if (!file.open(QIODevice::WriteOnly) || file.write(knowledgeBase(entries)) < 0)
            return false;
    }
    for (int round = 0; round < kRounds; ++round) {
        for (const quint32 entries : sizes) {
            for (const auto& [side, program] : sides) {
                auto& [usable, opened] = figures[{side, entries}];
                if (!measureOpen(program, QStringLiteral("%1/kb%2.qkb").arg(folder).arg(entries), usable, opened)) {
                    std::printf("%s: the open of %u entries failed\n", qPrintable(side), entries);
                    return false;
                }
            }
        }
    }
    for (const auto& [key, times] : figures)
        std::printf("%-8s program's open of a knowledge base of %5u entries: usable in %.3f s, document open in %.3f s "
                    "(medians of %d; load %s)\n",
                    qPrintable(key.first), key.second, median(times.first), median(times.second), kRounds,
                    qPrintable(bench::loadAverage()));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    bench::ProgramApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments[1] == QStringLiteral("--program"))
        return programOpen(arguments[2]);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::map<QString, QString> sides {{QStringLiteral("this"), QCoreApplication::applicationFilePath()}};
    if (arguments.size() == 3 && arguments[1] == QStringLiteral("--baseline"))
        sides[QStringLiteral("baseline")] = arguments[2];

    QTemporaryDir folder;
    const QString chained = folder.filePath(QStringLiteral("chained.vba"));
    const QString largest = folder.filePath(QStringLiteral("largest.vba"));
    QFile file(chained);
    if (!file.open(QIODevice::WriteOnly) || file.write(test::crafted::compoundFile(test::crafted::chainedModules(kChainedModules))) < 0)
        return 1;
    file.close();
    const projectstorage::StoredProject project = largestProject();

    std::map<QString, std::vector<double>> seconds;
    bool ok = true;
    for (int round = 0; round < kRounds; ++round) {
        seconds[QStringLiteral("refuse")].push_back(secondsOf([&] {
            try {
                projectstorage::readFile(chained, false);
                ok = false;
            } catch (const RuntimeError&) {
            }
        }));
        QFile::remove(largest);
        seconds[QStringLiteral("save")].push_back(secondsOf([&] { projectstorage::writeFile(largest, project); }));
        seconds[QStringLiteral("open")].push_back(secondsOf([&] {
            ok = ok && projectstorage::readFile(largest, false).modules.size() == project.modules.size();
        }));
    }
    std::printf("load %s\n", qPrintable(bench::loadAverage()));
    std::printf("macro file of %u chained modules (%lld bytes): refused in %.3f s (median of %d)\n", kChainedModules,
                static_cast<long long>(QFile(chained).size()), median(seconds[QStringLiteral("refuse")]), kRounds);
    std::printf("macro file of %lld modules (%lld bytes): saved in %.2f s, opened in %.2f s (medians of %d)\n",
                static_cast<long long>(project.modules.size()), static_cast<long long>(QFile(largest).size()),
                median(seconds[QStringLiteral("save")]), median(seconds[QStringLiteral("open")]), kRounds);
    std::printf("%s\n", ok ? "every file read as expected" : "A FILE WAS NOT READ AS EXPECTED");
    ok = measureProgramOpens(folder.path(), sides) && ok;
    return ok ? 0 : 1;
}
