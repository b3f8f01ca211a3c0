// Where a knowledge base keeps its macro project: a storage of its own inside a compound
// document, or the ".vba" file beside an XML document; what it does not know travels unchanged.

#include "tests/automation/AutomationTestSupport.h"

#include "automation/macros/APCIntegration.h"
#include "automation/macros/frmMacroEditor.h"
#include "platform/CompoundDirectory.h"
#include "platform/CompoundFile.h"
#include "platform/doubles/ScriptedFileDialogs.h"
#include "tests/support/CraftedCompoundFile.h"
#include "tests/support/ErrorAssertions.h"
#include "tests/support/IndependentOleReader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

using namespace kelvane;
using platform::StorageEntry;

namespace {

QString scratch(const QString& name) { return test::scratchFolder() + u'/' + name; }

// Returns the whole file, or an empty array when the file cannot be opened, so a missing file and
// an empty file compare the same in the byte-for-byte checks below.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Only the name and the bytes are set; every other field keeps the value a default StorageEntry
// has.
StorageEntry stream(const QString& name, const QByteArray& bytes)
{
    StorageEntry entry;
    entry.name = name;
    entry.bytes = bytes;
    return entry;
}

// Another program's macros: a storage with a class identifier, a stream and a storage inside.
StorageEntry foreignMacros()
{
    // A new tree is built on each call, so the tests compare what a save wrote against a fresh
    // copy rather than against something the code under test could have touched.
    StorageEntry foreign = StorageEntry::emptyRoot();
    foreign.name = QStringLiteral("VBA");
    foreign.classId = QByteArray("0123456789abcdef");
    // The explicit length 4 keeps every byte, the one after the embedded zero included; without it
    // QByteArray would stop at the zero and keep only two.
    foreign.children.push_back(stream(QStringLiteral("dir"), QByteArray("\x01\x02\x00\xff", 4)));
    StorageEntry inner = StorageEntry::emptyRoot();
    inner.name = QStringLiteral("PROJECTwm");
    inner.children.push_back(stream(QStringLiteral("Module1"), "Attribute VB_Name"));
    foreign.children.push_back(inner);
    return foreign;
}

// Compares two trees deeply. Children are matched by name through findChild, not by position, so a
// save may reorder entries and still pass, while any change of name, kind, bytes or class
// identifier at any depth fails.
bool sameEntry(const StorageEntry& a, const StorageEntry& b)
{
    if (a.name != b.name || a.isStorage != b.isStorage || a.bytes != b.bytes || a.classId != b.classId ||
        a.children.size() != b.children.size())
        return false;
    for (std::size_t i = 0; i < a.children.size(); ++i) {
        const StorageEntry* other = b.findChild(a.children[i].name);
        if (!other || !sameEntry(a.children[i], *other))
            return false;
    }
    return true;
}

// Truncate drops a longer old content that would otherwise stay after the new bytes. ASSERT_TRUE
// in this void helper returns from the helper only; the calling test goes on.
void writeCompound(const QString& path, const StorageEntry& root)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(platform::compoundfile::write(root));
}

// Our own storage as a later version might write it: the index, the modules, and entries this
// version does not know, inside it and inside its modules.
StorageEntry ourStorageWithMore(const QByteArray& index, std::vector<StorageEntry> modules)
{
    // The result is a "Macros" storage holding a "Project" index stream, a "Modules" storage with
    // the given modules plus an "Attic" storage, and a "Notes" stream beside them. Attic and Notes
    // are the entries the tests expect a save to carry unchanged.
    StorageEntry macros = StorageEntry::emptyRoot();
    macros.name = QStringLiteral("Macros");
    macros.children.push_back(stream(QStringLiteral("Project"), index));
    StorageEntry moduleStorage = StorageEntry::emptyRoot();
    moduleStorage.name = QStringLiteral("Modules");
    moduleStorage.children = std::move(modules);
    StorageEntry attic = StorageEntry::emptyRoot();
    attic.name = QStringLiteral("Attic");
    // The first byte is zero, so the length 5 is what keeps this stream from being empty.
    attic.children.push_back(stream(QStringLiteral("Old"), QByteArray("\x00\x01old", 5)));
    moduleStorage.children.push_back(attic);
    macros.children.push_back(moduleStorage);
    macros.children.push_back(stream(QStringLiteral("Notes"), QByteArray("notes of a later version")));
    return macros;
}

// Each test reuses the fixture's network, changing its file name to choose where a save goes and
// which side file or storage is read.
class ProjectStorage : public test::AutomationTest {
protected:
    // The live knowledge base of a two-node network kept in `fileName`, its project holding `code`.
    std::shared_ptr<KnowledgeBase> documentWithCode(const QString& fileName, const QString& code)
    {
        // The file name is set before startWith, so the knowledge base starts with its document
        // path already in place. The second module's text holds non-ASCII characters, so a round
        // trip also checks text encoding.
        network->setFileName(fileName);
        const auto knowledgeBase = startWith(network);
        projectOf(knowledgeBase)->Project()->addModule(QStringLiteral("Module1"), code);
        projectOf(knowledgeBase)->Project()->addModule(QStringLiteral("Events"), QStringLiteral("// caf\u00e9 \u20ac"));
        return knowledgeBase;
    }

    // The project a new knowledge base opens for the document.
    std::shared_ptr<MacroProject> reopened(const QString& fileName)
    {
        // A fresh knowledge base on the same network, so nothing held in memory by the saving
        // knowledge base's project can make the comparison pass.
        auto knowledgeBase = KnowledgeBase::create();
        knowledgeBase->setNetwork(network);
        projectOf(knowledgeBase)->OpenProject(fileName, true);
        return projectOf(knowledgeBase)->Project();
    }

    // Shared by every helper and test body of a fixture instance; its name, "Two nodes", is what
    // the projects are expected to be named after.
    std::shared_ptr<clsNetwork> network = test::twoNodeNetwork();
};

} // namespace

TEST_F(ProjectStorage, AnXMLDocumentKeepsItsProjectInTheFileBesideIt)
{
    const QString document = scratch(QStringLiteral("cars.xml"));
    const auto knowledgeBase = documentWithCode(document, QStringLiteral("function KnowledgeBase_Load(e) {}"));
    // For an ".xml" document the save writes the project to a file of the same base name with
    // ".vba" beside it, as the next two checks show.
    ASSERT_TRUE(projectOf(knowledgeBase)->SaveProj({}, nullptr));
    EXPECT_TRUE(QFile::exists(document));
    ASSERT_TRUE(QFile::exists(scratch(QStringLiteral("cars.vba"))));

    const auto project = reopened(document);
    EXPECT_EQ(project->modules(), projectOf(knowledgeBase)->Project()->modules());
    EXPECT_EQ(project->Name(), QStringLiteral("Two nodes")) << "named after the knowledge base, blanks kept";
    EXPECT_TRUE(ui->messageBoxes.empty());

    // A project that cannot be written keeps the document from being saved.
    network->setFileName(scratch(QStringLiteral("no such folder/cars.xml")));
    // The missing folder makes the project write fail; the test expects SaveProj to report it and
    // the document itself not to be created.
    EXPECT_FALSE(projectOf(knowledgeBase)->SaveProj({}, nullptr));
    EXPECT_FALSE(QFile::exists(scratch(QStringLiteral("no such folder/cars.xml"))));

    // A document without a side file gets a new project named after it, blanks kept.
    network->Name()->setText(QStringLiteral("Car will not start"));
    // other.xml has no side file, so the name comes from the network's name as just set, spaces
    // included.
    EXPECT_EQ(reopened(scratch(QStringLiteral("other.xml")))->Name(), QStringLiteral("Car will not start"));
}

TEST_F(ProjectStorage, ACompoundDocumentKeepsItsProjectInAStorageOfItsOwn)
{
    const QString document = scratch(QStringLiteral("cars.qkb"));
    const auto knowledgeBase = documentWithCode(document, QStringLiteral("var answer = 42;"));
    ASSERT_TRUE(projectOf(knowledgeBase)->SaveProj({}, nullptr));

    // The saved document is read back as a compound file to check where the project went.
    const StorageEntry root = platform::compoundfile::read(bytesOf(document));
    const StorageEntry* macros = root.findChild(QStringLiteral("Macros"));
    ASSERT_TRUE(macros && macros->isStorage);
    // A "GUID" entry next to "Macros" shows the network's own data and the project share one file.
    EXPECT_TRUE(root.findChild(QStringLiteral("GUID"))) << "the document was written into the same file";
    EXPECT_EQ(reopened(document)->modules(), projectOf(knowledgeBase)->Project()->modules());

    // The document opens as it was saved.
    const auto shown = clsNetwork::create();
    shown->setFileName(document);
    // The list is cleared and the new network set and added before FileOpen, so FileOpen reads the
    // saved file, with its Macros storage, into a network that knew nothing before.
    window->diagram->Networks.Clear();
    window->diagram->setNetwork(shown);
    window->diagram->Networks.Add(shown);
    ASSERT_TRUE(window->diagram->FileOpen());
    EXPECT_EQ(shown->Name()->Text(), QStringLiteral("Two nodes"));

    // An independent reader finds the project's storage and its streams.
    const auto python = test::pythonWithOlefile();
    if (!python)
        GTEST_SKIP() << "python3 with the olefile module is not installed";
    QProcess reader;
    // The script lists every stream and storage, joins each path's parts with '/' and prints them
    // as one JSON array, the form compared against the expected paths below.
    reader.start(*python, {QStringLiteral("-c"),
                          QStringLiteral("import json, sys, olefile\n"
                                         "with olefile.OleFileIO(sys.argv[1]) as ole:\n"
                                         "    print(json.dumps(['/'.join(e) for e in ole.listdir(storages=True)]))\n"),
                          document});
    // Waits up to 60 seconds for the Python process; on a non-zero exit its standard error is
    // shown in the failure.
    ASSERT_TRUE(reader.waitForFinished(60000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().constData();
    const QJsonArray entries = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
    for (const char* expected : {"Macros", "Macros/Project", "Macros/Modules", "Macros/Modules/Module1",
                                 "Macros/Modules/Events", "GUID", "Networks"})
        EXPECT_TRUE(entries.contains(QString::fromLatin1(expected))) << expected;
}

TEST_F(ProjectStorage, MacrosOfAnotherKindSurviveEverySaveByteForByte)
{
    // A compound document and a side file, each carrying another program's macros.
    const QString document = scratch(QStringLiteral("foreign.qkb"));
    const QString saved = scratch(QStringLiteral("copy.qkb"));
    // A first save writes a valid document; its tree is then read, given the foreign storage and
    // an extra stream, and written back in place.
    projectOf(documentWithCode(document, QStringLiteral("var x = 1;")))->SaveProj({}, nullptr);
    StorageEntry root = platform::compoundfile::read(bytesOf(document));
    root.children.push_back(foreignMacros());
    root.children.push_back(stream(QStringLiteral("\x05SummaryInformation"), QByteArray("\xfe\xff\x00\x00", 4)));
    QFile file(document);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(platform::compoundfile::write(root));
    file.close();

    network->setFileName(document);
    const auto knowledgeBase = KnowledgeBase::create();
    knowledgeBase->setNetwork(network);
    host().setLive(knowledgeBase);
    // The empty file name leaves the document to come from the network's file name, set just
    // above.
    projectOf(knowledgeBase)->OpenProject({}, true);
    ASSERT_EQ(ui->messageBoxes.size(), 1u);
    // The foreign storage is reported once, in a message that mentions macros of another kind.
    EXPECT_TRUE(ui->messageBoxes.front().text.contains(QStringLiteral("macros of another kind")));

    network->setFileName(saved);
    ASSERT_TRUE(projectOf(knowledgeBase)->SaveProj({}, nullptr));
    const StorageEntry copy = platform::compoundfile::read(bytesOf(saved));
    ASSERT_TRUE(copy.findChild(QStringLiteral("VBA")));
    // Saved under a new name, the foreign storage must still match a fresh foreignMacros() at
    // every depth, class identifier included.
    EXPECT_TRUE(sameEntry(*copy.findChild(QStringLiteral("VBA")), foreignMacros()));
    EXPECT_TRUE(copy.findChild(QStringLiteral("\x05SummaryInformation")));
    EXPECT_TRUE(copy.findChild(QStringLiteral("Macros")));
    projectOf(knowledgeBase)->ReopenProject(saved);
    // ReopenProject on the copy adds no second message.
    EXPECT_EQ(ui->messageBoxes.size(), 1u) << "told once";
    // Once per document in a run, however often it is opened.
    network->setFileName(document);
    reopened(document);
    reopened(document);
    EXPECT_EQ(ui->messageBoxes.size(), 1u) << "told once per document";
    reopened(saved);
    // Opening the first document twice more adds nothing, but the copy is a document of its own
    // and gets its own message, making two.
    EXPECT_EQ(ui->messageBoxes.size(), 2u) << "another document is told of its own";

    // The same through a side file.
    const QString side = scratch(QStringLiteral("foreign.vba"));
    // The side file's root holds only the foreign storage; no project of this program is in it.
    StorageEntry vba = StorageEntry::emptyRoot();
    vba.children.push_back(foreignMacros());
    QFile sideFile(side);
    ASSERT_TRUE(sideFile.open(QIODevice::WriteOnly));
    sideFile.write(platform::compoundfile::write(vba));
    sideFile.close();
    network->setFileName(scratch(QStringLiteral("foreign.xml")));
    // foreign.xml has foreign.vba beside it, which is the side file just written.
    projectOf(knowledgeBase)->OpenProject();
    network->setFileName(scratch(QStringLiteral("copy.xml")));
    ASSERT_TRUE(projectOf(knowledgeBase)->SaveProj({}, nullptr));
    const StorageEntry sideCopy = platform::compoundfile::read(bytesOf(scratch(QStringLiteral("copy.vba"))));
    // Saving as copy.xml writes copy.vba, which must still carry the foreign storage unchanged.
    EXPECT_TRUE(sameEntry(*sideCopy.findChild(QStringLiteral("VBA")), foreignMacros()));
}

TEST_F(ProjectStorage, AProjectThatCannotBeReadIsToldAndNeverLost)
{
    const QString document = scratch(QStringLiteral("damaged.xml"));
    const auto knowledgeBase = documentWithCode(document, QStringLiteral("var kept = true;"));
    const auto modules = projectOf(knowledgeBase)->Project()->modules();
    QFile damaged(scratch(QStringLiteral("damaged.vba")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Plain text in place of a compound file makes the side file unreadable.
    damaged.write("not a compound file");
    damaged.close();

    // Reading it again after a save that left a damaged file keeps the project in memory.
    projectOf(knowledgeBase)->ReopenProject(document);
    EXPECT_EQ(projectOf(knowledgeBase)->Project()->modules(), modules);

    // Opening it tells the user and starts a new project.
    EXPECT_TRUE(reopened(document)->modules().isEmpty());
    ASSERT_EQ(ui->messageBoxes.size(), 1u);
    EXPECT_EQ(ui->messageBoxes.front().text,
              QStringLiteral("This file's VBA is read only, already opened exclusively or is the wrong version"));

    // The project of a read-only document is read, and marked read-only.
    ASSERT_TRUE(projectOf(knowledgeBase)->SaveProj({}, nullptr));
    QFile::setPermissions(scratch(QStringLiteral("damaged.vba")), QFile::ReadOwner);
    const auto readOnly = reopened(document);
    EXPECT_EQ(readOnly->modules(), modules);
    // The modules are read although the file cannot be written, and the project carries the
    // readOnly flag.
    EXPECT_TRUE(readOnly->readOnly);
    // Write permission is given back so the file can be replaced again.
    QFile::setPermissions(scratch(QStringLiteral("damaged.vba")), QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(ProjectStorage, AProjectOfMoreModulesThanAFileHoldsIsRefusedAtSaveAndAtOpen)
{
    // As many modules as a file holds entries: with the storages that hold them, too many.
    constexpr quint32 kModules = platform::compoundfile::CompoundDirectory::kMaxEntries;
    const QString document = scratch(QStringLiteral("many.xml"));
    const auto knowledgeBase = documentWithCode(document, QStringLiteral("var kept = true;"));
    ASSERT_TRUE(projectOf(knowledgeBase)->SaveProj({}, nullptr));
    const QString sideFile = scratch(QStringLiteral("many.vba"));
    // Bytes of a good save, taken before the oversized project is set, to show the refused saves
    // leave the file untouched.
    const QByteArray saved = bytesOf(sideFile);

    // Saving so many is refused before anything is written: the file holds what it held.
    QList<MacroModule> modules;
    for (quint32 i = 0; i < kModules; ++i)
        modules.append({QStringLiteral("Module%1").arg(i), QStringLiteral("var n = %1;").arg(i)});
    projectOf(knowledgeBase)->Project()->setModules(modules);
    EXPECT_FALSE(projectOf(knowledgeBase)->SaveProj({}, nullptr));
    EXPECT_EQ(bytesOf(sideFile), saved);
    // writeFile, called directly, raises PathFileAccess, and the file is again left as it was.
    EXPECT_EQ(test::errorNumberOf([&] { projectstorage::writeFile(sideFile, *projectOf(knowledgeBase)->Project()); }),
              err::PathFileAccess);
    EXPECT_EQ(bytesOf(sideFile), saved);

    // A file of that many, its modules in one chain as earlier versions wrote them, is told
    // about as a damaged one.
    QFile chained(sideFile);
    ASSERT_TRUE(chained.open(QIODevice::WriteOnly));
    // The crafted file holds kModules modules chained in one storage; opening it gives an empty
    // project and the same message as for an unreadable file.
    chained.write(test::crafted::compoundFile(test::crafted::chainedModules(kModules)));
    chained.close();
    EXPECT_TRUE(reopened(document)->modules().isEmpty());
    ASSERT_EQ(ui->messageBoxes.size(), 1u);
    EXPECT_EQ(ui->messageBoxes.front().text,
              QStringLiteral("This file's VBA is read only, already opened exclusively or is the wrong version"));
}

TEST_F(ProjectStorage, TheEditorsSaveOfAnUnnamedDocumentAsksForAKnowledgeBaseName)
{
    // The scripted dialogs stand in for FileDialogs for the length of this test only and answer
    // from the queue.
    platform::ScopedService<platform::FileDialogs, platform::doubles::ScriptedFileDialogs> dialogs;
    network->setFileName(scratch(QStringLiteral("template.qkt")));
    const auto knowledgeBase = startWith(network);
    // The file name is emptied after the start, so the editor's save sees an unnamed document.
    network->setFileName({});
    // The answer has no extension; the expected SaveDocumentAs call shows ".qkb" appended to it.
    dialogs->queueAnswer(scratch(QStringLiteral("unnamed")));
    projectOf(knowledgeBase)->ApcProject_Save();
    ASSERT_EQ(dialogs->calls.size(), 1u);
    EXPECT_EQ(dialogs->calls.front().request.filterIndex, 1);
    EXPECT_TRUE(dialogs->calls.front().request.filter.startsWith(QStringLiteral("Knowledge Bases (*.qkb)|*.qkb|")));
    ASSERT_FALSE(window->calls.isEmpty());
    EXPECT_EQ(window->calls.last(), QStringLiteral("SaveDocumentAs ") + scratch(QStringLiteral("unnamed.qkb")));

    // A read-only document is refused.
    network->setFileName(scratch(QStringLiteral("unnamed.qkb")));
    // An empty file is created and then made read-only, so the document exists but cannot be
    // written.
    QFile locked(network->FileName());
    ASSERT_TRUE(locked.open(QIODevice::WriteOnly));
    locked.close();
    locked.setPermissions(QFile::ReadOwner);
    window->calls.clear();
    projectOf(knowledgeBase)->ApcProject_Save();
    // No SaveDocumentAs is issued; the user gets one message naming the file instead.
    EXPECT_TRUE(window->calls.isEmpty());
    ASSERT_EQ(ui->messageBoxes.size(), 1u);
    EXPECT_EQ(ui->messageBoxes.front().text, network->FileName() + QStringLiteral(" is read only, unable to save file"));
}

TEST_F(ProjectStorage, EveryEntryTheProjectDoesNotOwnSurvivesEverySaveByteForByte)
{
    const QString document = scratch(QStringLiteral("later.qkb"));
    projectOf(documentWithCode(document, QStringLiteral("var x = 1;")))->SaveProj({}, nullptr);
    StorageEntry root = platform::compoundfile::read(bytesOf(document));
    // The freshly saved Macros storage is replaced by one in a later version's layout, next to
    // foreign macros and an unknown stream.
    root.children.eraseIf([](const StorageEntry& entry) { return entry.name == QStringLiteral("Macros"); });
    root.children.push_back(ourStorageWithMore("Name=Later\r\nModule=Module1\r\n",
                                               {stream(QStringLiteral("Module1"), "var later = true;")}));
    root.children.push_back(foreignMacros());
    root.children.push_back(stream(QStringLiteral("Tool settings"), QByteArray("\xff\xfe", 2)));
    writeCompound(document, root);

    network->setFileName(document);
    const auto knowledgeBase = KnowledgeBase::create();
    knowledgeBase->setNetwork(network);
    host().setLive(knowledgeBase);
    // The index lists only Module1, so the Attic storage among the modules is not read as a module
    // and exactly one module loads.
    projectOf(knowledgeBase)->OpenProject({}, false);
    ASSERT_EQ(projectOf(knowledgeBase)->Project()->modules().size(), 1);
    projectOf(knowledgeBase)->Project()->setModuleText(QStringLiteral("Module1"), QStringLiteral("var changed = true;"));

    // No new module takes the name of a storage kept among the modules.
    host().macroHost().ShowIDE();
    // "attic" differs from the stored "Attic" only in case, and the test expects it refused, so a
    // module name is checked against the kept storage names without regard to case.
    ui->queuePromptAnswer(QStringLiteral("attic"));
    QTest::mouseClick(host().macroHost().editor()->cmdNewModule(), Qt::LeftButton);
    ASSERT_EQ(ui->messageBoxes.size(), 1u);
    // The message quotes the refused name, and the module count stays one.
    EXPECT_TRUE(ui->messageBoxes.front().text.contains(QStringLiteral("\"attic\""))) << qPrintable(ui->messageBoxes.front().text);
    EXPECT_EQ(projectOf(knowledgeBase)->Project()->modules().size(), 1);

    const QString saved = scratch(QStringLiteral("later-copy.qkb"));
    network->setFileName(saved);
    ASSERT_TRUE(projectOf(knowledgeBase)->SaveProj({}, nullptr));
    const StorageEntry copy = platform::compoundfile::read(bytesOf(saved));
    const StorageEntry* macros = copy.findChild(QStringLiteral("Macros"));
    ASSERT_TRUE(macros && macros->findChild(QStringLiteral("Notes")) && macros->findChild(QStringLiteral("Modules")));
    // Notes and Attic are compared with the entries in the tree written before opening, so they
    // survive the save byte for byte.
    EXPECT_TRUE(sameEntry(*macros->findChild(QStringLiteral("Notes")), *root.findChild(QStringLiteral("Macros"))->findChild(QStringLiteral("Notes"))));
    const StorageEntry* attic = macros->findChild(QStringLiteral("Modules"))->findChild(QStringLiteral("Attic"));
    ASSERT_TRUE(attic);
    EXPECT_TRUE(sameEntry(*attic, *root.findChild(QStringLiteral("Macros"))->findChild(QStringLiteral("Modules"))->findChild(QStringLiteral("Attic"))));
    // Only the module's text is changed; its new content is what the save writes.
    EXPECT_EQ(macros->findChild(QStringLiteral("Modules"))->findChild(QStringLiteral("Module1"))->bytes, QByteArray("var changed = true;"));
    ASSERT_TRUE(copy.findChild(QStringLiteral("VBA")));
    EXPECT_TRUE(sameEntry(*copy.findChild(QStringLiteral("VBA")), foreignMacros()));
    EXPECT_EQ(copy.findChild(QStringLiteral("Tool settings"))->bytes, QByteArray("\xff\xfe", 2));

    // A knowledge base whose project was taken away still carries what is not its project.
    knowledgeBase->setApcProject({});
    const QString bare = scratch(QStringLiteral("later-bare.qkb"));
    network->setFileName(bare);
    ASSERT_TRUE(projectOf(knowledgeBase)->SaveProj({}, nullptr));
    const StorageEntry withoutProject = platform::compoundfile::read(bytesOf(bare));
    ASSERT_TRUE(withoutProject.findChild(QStringLiteral("VBA")));
    EXPECT_TRUE(sameEntry(*withoutProject.findChild(QStringLiteral("VBA")), foreignMacros()));
    EXPECT_TRUE(withoutProject.findChild(QStringLiteral("Tool settings")));
    EXPECT_TRUE(withoutProject.findChild(QStringLiteral("GUID")));
    const StorageEntry* kept = withoutProject.findChild(QStringLiteral("Macros"));
    ASSERT_TRUE(kept && kept->findChild(QStringLiteral("Notes")) && kept->findChild(QStringLiteral("Modules")));
    // macros and attic point into copy, which stays alive, so the bare save is compared with the
    // earlier saved copy.
    EXPECT_TRUE(sameEntry(*kept->findChild(QStringLiteral("Notes")), *macros->findChild(QStringLiteral("Notes"))));
    ASSERT_TRUE(kept->findChild(QStringLiteral("Modules"))->findChild(QStringLiteral("Attic")));
    EXPECT_TRUE(sameEntry(*kept->findChild(QStringLiteral("Modules"))->findChild(QStringLiteral("Attic")), *attic));
}

TEST_F(ProjectStorage, AStorageNamedMacrosThatAnotherProgramWroteIsNeverReplaced)
{
    const QString side = scratch(QStringLiteral("theirs.vba"));
    StorageEntry theirs = foreignMacros();
    // The foreign storage gets this program's own storage name, so only its content shows it is
    // not this program's project.
    theirs.name = QStringLiteral("Macros");
    StorageEntry vba = StorageEntry::emptyRoot();
    vba.children.push_back(theirs);
    writeCompound(side, vba);
    const QByteArray before = bytesOf(side);

    const QString document = scratch(QStringLiteral("theirs.xml"));
    network->setFileName(document);
    // Opening the document finds the foreign "Macros" in theirs.vba: the project stays empty and
    // the user is told once.
    const auto knowledgeBase = startWith(network);
    ASSERT_TRUE(projectOf(knowledgeBase)->Project());
    EXPECT_TRUE(projectOf(knowledgeBase)->Project()->modules().isEmpty());
    ASSERT_EQ(ui->messageBoxes.size(), 1u);
    EXPECT_TRUE(ui->messageBoxes.front().text.contains(QStringLiteral("macros of another kind")));
    // Cleared so the later count of one is only the message of the refused save.
    ui->messageBoxes.clear();

    // A project without code leaves it as it is.
    const QString saved = scratch(QStringLiteral("theirs-copy.xml"));
    network->setFileName(saved);
    ASSERT_TRUE(projectOf(knowledgeBase)->SaveProj({}, nullptr));
    const StorageEntry copy = platform::compoundfile::read(bytesOf(scratch(QStringLiteral("theirs-copy.vba"))));
    // A project without code adds nothing: the copy's side file holds only the foreign storage,
    // unchanged.
    ASSERT_EQ(copy.children.size(), 1u);
    EXPECT_TRUE(sameEntry(copy.children.front(), theirs));

    // A project with code is refused, with a message, and nothing is written.
    projectOf(knowledgeBase)->Project()->addModule(QStringLiteral("Module1"), QStringLiteral("var mine = 1;"));
    network->setFileName(document);
    ASSERT_TRUE(ui->messageBoxes.empty());
    // Saving a project with code over the foreign storage is refused with a message, the side file
    // keeps its bytes, and the document is not written without its macros.
    EXPECT_FALSE(projectOf(knowledgeBase)->SaveProj({}, nullptr));
    ASSERT_EQ(ui->messageBoxes.size(), 1u);
    EXPECT_TRUE(ui->messageBoxes.front().text.contains(QStringLiteral("another program")));
    EXPECT_EQ(bytesOf(side), before);
    EXPECT_FALSE(QFile::exists(document)) << "the document is not saved without its macros";
}

TEST_F(ProjectStorage, ARepeatedModuleOrALineBreakInANameNeverSpoilsTheFile)
{
    const QString document = scratch(QStringLiteral("crafted.qkb"));
    projectOf(documentWithCode(document, QStringLiteral("var x = 1;")))->SaveProj({}, nullptr);
    StorageEntry root = platform::compoundfile::read(bytesOf(document));
    root.children.eraseIf([](const StorageEntry& entry) { return entry.name == QStringLiteral("Macros"); });
    // The index names Module1, module1 (differing only in case) and M; the streams are Module1 and
    // a name carrying a CR LF and what looks like an index line.
    StorageEntry crafted = ourStorageWithMore("Name=Crafted\r\nModule=Module1\r\nModule=module1\r\nModule=M\r\n",
                                              {stream(QStringLiteral("Module1"), "var one = 1;"),
                                               stream(QStringLiteral("M\r\nName=Renamed"), "var two = 2;")});
    root.children.push_back(crafted);
    writeCompound(document, root);

    network->setFileName(document);
    const auto knowledgeBase = KnowledgeBase::create();
    knowledgeBase->setNetwork(network);
    host().setLive(knowledgeBase);
    projectOf(knowledgeBase)->OpenProject({}, false);
    const auto modules = projectOf(knowledgeBase)->Project()->modules();
    // The case-only duplicate is dropped, leaving two modules.
    ASSERT_EQ(modules.size(), 2);
    EXPECT_EQ(modules.at(0), (MacroModule {QStringLiteral("Module1"), QStringLiteral("var one = 1;")}));
    // Each of CR and LF becomes '_', so "M\r\nName=Renamed" loads as "M__Name=Renamed".
    EXPECT_EQ(modules.at(1), (MacroModule {QStringLiteral("M__Name=Renamed"), QStringLiteral("var two = 2;")}));
    // The line break inside a stream name did not reach the index: the project keeps the name
    // "Crafted".
    EXPECT_EQ(projectOf(knowledgeBase)->Project()->Name(), QStringLiteral("Crafted"));

    // Saved and opened again, the knowledge base opens, with the same project.
    projectOf(knowledgeBase)->Project()->setName(QStringLiteral("Two\r\nModule=Ghost"));
    ASSERT_TRUE(projectOf(knowledgeBase)->SaveProj({}, nullptr));
    const auto again = reopened(document);
    EXPECT_EQ(again->modules(), modules);
    EXPECT_EQ(again->Name(), QStringLiteral("Two  Module=Ghost"));
    const auto shown = clsNetwork::create();
    shown->setFileName(document);
    window->diagram->Networks.Clear();
    window->diagram->setNetwork(shown);
    window->diagram->Networks.Add(shown);
    EXPECT_TRUE(window->diagram->FileOpen());

    // No compound file is written with two entries of one name.
    StorageEntry twice = StorageEntry::emptyRoot();
    twice.children.push_back(stream(QStringLiteral("Module1"), "a"));
    twice.children.push_back(stream(QStringLiteral("MODULE1"), "b"));
    // "Module1" and "MODULE1" differ only in case, and writing them side by side raises
    // PathFileAccess.
    EXPECT_EQ(test::errorNumberOf([&] { platform::compoundfile::write(twice); }), err::PathFileAccess);
    // A module name with a line break is refused when added, with InvalidProcedureCall.
    EXPECT_EQ(test::errorNumberOf([&] { projectOf(knowledgeBase)->Project()->addModule(QStringLiteral("A\nB")); }),
              err::InvalidProcedureCall);
}

TEST_F(ProjectStorage, AProjectIsWrittenToAndReadFromAFileOfItsOwn)
{
    platform::ScopedService<platform::FileDialogs, platform::doubles::ScriptedFileDialogs> dialogs;
    const QString document = scratch(QStringLiteral("exported.xml"));
    const auto knowledgeBase = documentWithCode(document, QStringLiteral("var exported = true;"));
    APCIntegration& macros = host().macroHost();
    // A project that was never saved has no storage yet; saving and reopening gives it one and
    // leaves it unchanged.
    EXPECT_FALSE(APCIntegration::HasStorage(projectOf(knowledgeBase)->Project())) << "never stored yet";
    ASSERT_TRUE(projectOf(knowledgeBase)->SaveProj({}, nullptr));
    projectOf(knowledgeBase)->ReopenProject(document);
    EXPECT_TRUE(APCIntegration::HasStorage(projectOf(knowledgeBase)->Project()));
    EXPECT_FALSE(projectOf(knowledgeBase)->Project()->changed());

    // Written alone to a file the user names; ".VBA" is added to a name without an extension.
    const QString exported = scratch(QStringLiteral("macros"));
    // Removed first so the export below meets no existing file and asks no question.
    QFile::remove(exported + QStringLiteral(".VBA"));
    dialogs->queueAnswer(exported);
    // The dialog answer has no extension, so ".VBA" is appended and the file holds a single
    // "Macros" storage.
    ASSERT_TRUE(macros.SaveProj(*projectOf(knowledgeBase)->Project()));
    ASSERT_EQ(dialogs->calls.size(), 1u);
    EXPECT_EQ(dialogs->calls.front().kind, platform::doubles::ScriptedFileDialogs::Kind::Save);
    EXPECT_EQ(dialogs->calls.front().request.filter, QStringLiteral("VBA Files (*.vba)|*.VBA|All Files (*.*)|*.*"));
    const StorageEntry alone = platform::compoundfile::read(bytesOf(exported + QStringLiteral(".VBA")));
    ASSERT_EQ(alone.children.size(), 1u);
    EXPECT_EQ(alone.children.front().name, QStringLiteral("Macros"));

    // An existing file is replaced only when the user says so.
    dialogs->queueAnswer(exported + QStringLiteral(".VBA"));
    // The answer "No" to the replace question makes SaveProj return false.
    ui->queueMessageBoxResult(platform::msgbox::No);
    EXPECT_FALSE(macros.SaveProj(*projectOf(knowledgeBase)->Project()));
    ASSERT_EQ(ui->messageBoxes.size(), 1u);
    EXPECT_TRUE(ui->messageBoxes.front().text.endsWith(QStringLiteral(" already exists.\rDo you want to replace it?")));

    // Read into another project, which then has changes to save with its document.
    MacroProject other(QStringLiteral("Other"), {}, std::chrono::seconds(1));
    // A cancelled open dialog makes OpenProj return false.
    dialogs->queueAnswer(std::nullopt);
    EXPECT_FALSE(macros.OpenProj(other));
    dialogs->queueAnswer(exported + QStringLiteral(".VBA"));
    ASSERT_TRUE(macros.OpenProj(other));
    EXPECT_EQ(other.modules(), projectOf(knowledgeBase)->Project()->modules());
    EXPECT_EQ(other.Name(), projectOf(knowledgeBase)->Project()->Name());
    // The project read from the export takes the modules and the name, and is marked changed so it
    // is saved with its own document.
    EXPECT_TRUE(other.changed());
    EXPECT_EQ(dialogs->calls.back().kind, platform::doubles::ScriptedFileDialogs::Kind::Open);

    // A file that holds no project is told, and changes nothing.
    dialogs->queueAnswer(document);
    // The XML document is not a compound file: OpenProj fails, the project keeps what it had, and
    // a second message is shown, the first being the replace question.
    EXPECT_FALSE(macros.OpenProj(other));
    EXPECT_EQ(other.modules(), projectOf(knowledgeBase)->Project()->modules());
    EXPECT_EQ(ui->messageBoxes.size(), 2u);
}
