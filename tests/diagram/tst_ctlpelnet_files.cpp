// Opening and saving documents: XML documents and compound files with their lower-level
// networks, pictures and GUID streams; refusals and failures; the knowledge server's road.
#include "DiagramTestSupport.h"

#include "diagram/doubles/ScriptedServerSession.h"
#include "model/Layer.h"
#include "model/Link.h"
#include "model/Node.h"
#include "model/TextLabel.h"
#include "model/xml/XMLElementWalker.h"
#include "model/xml/basXML.h"
#include "platform/StructuredStorage.h"
#include "platform/TextEncoding.h"
#include "platform/doubles/MemoryStructuredStorage.h"
#include "tests/platform/StorageTestHelpers.h"
#include "tests/support/FileSizeLimit.h"

#include <QBuffer>
#include <QFileInfo>
#include <QRegularExpression>

using namespace kelvane;
using namespace kelvane::test;
using platform::StorageMode;

namespace {

// A knowledge base of four networks: Car opens Electrics (at its node E1) and Fuel (at F1);
// Electrics opens Battery (at B1). Depth first, the document order is Car, Electrics,
// Battery, Fuel.
class Documents : public DiagramTest {
protected:
    // Builds the four-network fixture shared by every test below: names each network, links the
    // nodes inside Car and Electrics, then ties each opening node to the network and node it
    // opens.
    Documents()
    {
        car.network->Name()->setText(QStringLiteral("Car"));
        electrics.network->Name()->setText(QStringLiteral("Electrics"));
        battery.network->Name()->setText(QStringLiteral("Battery"));
        fuel.network->Name()->setText(QStringLiteral("Fuel"));
        // The two links leaving E1 here are what expectLevelsLinked later finds as the two links
        // of the E1 that was read back.
        car.links("Start>ToElectrics Start>ToFuel");
        electrics.links("E1>E2 E1>ToBattery");
        // Arguments run opening node, its own network, the network it opens, then the node it
        // opens at; expectLevelsLinked checks all four of these ties after a reopen.
        openLowerLevel(car["ToElectrics"], car.network, electrics.network, electrics["E1"]);
        openLowerLevel(car["ToFuel"], car.network, fuel.network, fuel["F1"]);
        openLowerLevel(electrics["ToBattery"], electrics.network, battery.network, battery["B1"]);
        // ToElectrics is the only node given a file name. The XML save test expects it to be
        // cleared, the compound test expects it to be kept, and the failed-save test expects it
        // back as it was.
        car["ToElectrics"]->ExternalFile = QStringLiteral("electrics.qkb");
        // Listed out of document order: the save walks the external nodes, not the list.
        useNetworks({car.network, fuel.network, electrics.network, battery.network});
        // The nameless-network test expects this caption as the name of a network read without
        // one; the compound test clears it before opening to see the window renamed.
        form.caption = QStringLiteral("Kelvane");
    }

    // A fresh control that opens `fileName`.
    std::unique_ptr<ctlPelnet> opened(const QString& fileName, bool hideOverview = false)
    {
        // Each call builds its own control, so a test can open the same file twice and compare the
        // results without state carried over from the fixture's control.
        auto reader = std::make_unique<ctlPelnet>();
        reader->resize(400, 300);
        // Hooking the fixture's form makes any caption the open reads or writes land where tests
        // can inspect it.
        reader->ParentForm = &form;
        // FileOpen takes no name here; it opens whatever file name the control's network already
        // holds, so the name must be set first.
        reader->Network()->setFileName(fileName);
        // The control is returned, so its open result is kept here for the caller to check
        // afterwards.
        lastOpenResult = reader->FileOpen(nullptr, hideOverview);
        return reader;
    }

    // Names come out in the order of the control's Networks list, so comparing against a vector
    // checks the order of the levels as well as their names.
    static std::vector<std::string> networkNames(ctlPelnet& control)
    {
        std::vector<std::string> names;
        for (const auto& network : control.Networks)
            names.push_back(network->Name()->Text().toStdString());
        return names;
    }

    // Searches every layer and returns the first node with that name, or null when none has it;
    // callers that use the result without checking rely on the name being there.
    static std::shared_ptr<Node> nodeNamed(clsNetwork& network, const QString& name)
    {
        for (const auto& layer : network.Layers())
            for (const auto& node : layer->Nodes())
                if (node->Name()->Text() == name)
                    return node;
        return nullptr;
    }

    // Every network of the opened control is linked as the saved one was.
    static void expectLevelsLinked(ctlPelnet& reader)
    {
        // Networks is counted from 1. After a reopen the expected order is depth first: Car is 1,
        // Electrics 2, Battery 3 and Fuel 4, so ToFuel must point at item 4, not item 3.
        ASSERT_EQ(reader.Networks.Count(), 4);
        const auto car = reader.Networks.Item(1);
        const auto toElectrics = nodeNamed(*car, QStringLiteral("ToElectrics"));
        const auto toFuel = nodeNamed(*car, QStringLiteral("ToFuel"));
        ASSERT_TRUE(toElectrics && toFuel);
        EXPECT_EQ(toElectrics->LowerLevelNetwork, reader.Networks.Item(2));
        EXPECT_EQ(toFuel->LowerLevelNetwork, reader.Networks.Item(4));
        // E1 is looked up in the reopened Electrics, not taken from the fixture, so the pointer
        // comparisons below are between objects of the same reading.
        const auto e1 = nodeNamed(*reader.Networks.Item(2), QStringLiteral("E1"));
        EXPECT_EQ(toElectrics->LowerLevelNode, e1);
        // E1 must list exactly one opener, ToElectrics; a duplicate entry from reading the link
        // twice would make the count 2.
        ASSERT_EQ(e1->HigherLevelNodes.Count(), 1);
        EXPECT_EQ(e1->HigherLevelNodes.Item(1).lock(), toElectrics);
        // The stored GUID references have to agree with the GUIDs the read objects actually carry,
        // whether those were kept or newly issued.
        EXPECT_EQ(toElectrics->ExternalNetworkGUID, reader.Networks.Item(2)->GUID());
        EXPECT_EQ(toElectrics->ExternalGUID(), e1->GUID);
        // Each network's Index must equal its 1-based place in Networks, e.g. Battery at 3 has
        // Index 3.
        for (qint16 i = 1; i <= 4; ++i)
            EXPECT_EQ(reader.Networks.Item(i)->Index, i);
        EXPECT_EQ(e1->Links().Count(), 2);
    }

    // Each string is one layer of space-separated node names, the first string being layer 1;
    // Start is therefore node 1 of layer 2, which the GUID test reads by that position.
    NetworkBuilder car {{"ToElectrics ToFuel", "Start"}};
    NetworkBuilder electrics {{"E2 ToBattery", "E1"}};
    NetworkBuilder battery {{"B1"}};
    NetworkBuilder fuel {{"F1"}};
    // False until opened runs; refusal tests read it after opened to tell a refused open from a
    // successful one.
    bool lastOpenResult = false;
};

// Returns the names of the networks in the order they appear in a saved XML document, joined by
// commas, e.g. "Car,Electrics,Battery,Fuel". The pattern allows whitespace between the name
// element and its string, and stops each name at the first '<'.
QString networkOrder(const QString& document)
{
    QStringList names;
    const QRegularExpression name(QStringLiteral("<networkname>\\s*<string>([^<]*)</string>"));
    for (auto match = name.globalMatch(document); match.hasNext();)
        names << match.next().captured(1);
    return names.join(u',');
}

// A compound file holding the four fixed streams of a knowledge base, with nothing in them.
void makeCompoundFile(const QString& path)
{
    // Uses the real storage service, not the in-memory one, and commits so the file exists on disk
    // with the four fixed streams before a .qkb save or open is tried.
    const auto storage = platform::structuredStorage().OpenStorage(path, StorageMode::ReadWrite);
    for (const char* name : {"Picture", "Background", "GUID", "Networks"})
        storeText(*storage, QString::fromLatin1(name), QString());
    storage->Commit();
}

// Builds a tiny 3 by 2 picture of one colour and returns its PNG bytes as a string through the
// ANSI conversion, the form SplashFile and BackgroundFile hold; reading back pixel (0, 0) then
// shows the colour survived.
QString pngBytes(QColor colour)
{
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return platform::encoding::fromAnsi(bytes);
}

} // namespace

// --- XML documents ----------------------------------------------------------------------------------

TEST_F(Documents, XMLSaveWritesTheLowerLevelsDepthFirstAndDropsTheirFileNames)
{
    // The fixture lists its networks out of order, so the depth-first order in the file can only
    // come from walking the opening nodes.
    const QString file = testFile(QStringLiteral("car.xml"));
    car.network->setFileName(file);
    ASSERT_TRUE(control->FileSave());
    const QString document = QString::fromUtf8(fileBytes(file));
    EXPECT_EQ(networkOrder(document), QStringLiteral("Car,Electrics,Battery,Fuel"));
    // The exact opening, single-quoted declaration, CRLF, then the doctype, is part of what the
    // test requires of the file.
    EXPECT_TRUE(document.startsWith(QStringLiteral("<?xml version='1.0' encoding='UTF-8'?>\r\n<!DOCTYPE kelvanedocument>")));
    // An XML save writes no lower-level file names and clears the one held in memory as well.
    EXPECT_TRUE(car["ToElectrics"]->ExternalFile.isEmpty());
    // After an XML save the network is expected to be neither marked Saved nor dirty.
    EXPECT_FALSE(car.network->Saved);
    EXPECT_FALSE(car.network->Dirty());
}

TEST_F(Documents, XMLDocumentOpensWithItsLevelsUnderNewGUIDs)
{
    const QString file = testFile(QStringLiteral("car.xml"));
    car.network->setFileName(file);
    ASSERT_TRUE(control->FileSave());

    // The fixture's control saved the file; a separate control reads it, so nothing is shared
    // between writer and reader.
    const auto reader = opened(file);
    EXPECT_TRUE(lastOpenResult);
    EXPECT_TRUE(reader->Loaded);
    EXPECT_EQ(networkNames(*reader), std::vector<std::string>({"Car", "Electrics", "Battery", "Fuel"}));
    expectLevelsLinked(*reader);
    // Every network read from XML gets a GUID of its own, none equal to the saved top network's;
    // nodes get new GUIDs too, as the Start check below shows.
    for (const auto& network : reader->Networks)
        EXPECT_NE(network->GUID(), car.network->GUID());
    EXPECT_NE(reader->Networks.Item(1)->Layers().Item(2)->Nodes().Item(1)->GUID, car["Start"]->GUID);
    EXPECT_FALSE(reader->Dirty());
    // With the overview not hidden it is both displayed and made the active network.
    EXPECT_TRUE(reader->DisplayOverview);
    EXPECT_EQ(reader->ActiveNetwork(), reader->Overview);
}

TEST_F(Documents, NestedLevelsAreTakenFromTheDocumentInOneSearchOfIt)
{
    // A chain of 300 levels, each network opening the next from its one node.
    std::vector<std::unique_ptr<NetworkBuilder>> levels;
    std::vector<std::shared_ptr<clsNetwork>> networks;
    // The loop runs i from 0 through 300, making 301 networks; each after the first is opened from
    // the one node of the network before it.
    for (int i = 0; i <= 300; ++i) {
        levels.push_back(std::make_unique<NetworkBuilder>(std::initializer_list<const char*> {"Level"}));
        networks.push_back(levels.back()->network);
        if (i > 0)
            openLowerLevel((*levels[i - 1])["Level"], networks[i - 1], networks[i], (*levels[i])["Level"]);
    }
    useNetworks(networks);
    const QString file = testFile(QStringLiteral("chain.xml"));
    networks.front()->setFileName(file);
    ASSERT_TRUE(control->FileSave());

    QString document = QString::fromUtf8(fileBytes(file));
    // Only the first network element is opened directly; the walker then covers the whole document
    // so LowerLevelNetworksOpen can find every lower level in it.
    QString top = basXML::ExtractXMLElement(document, QStringLiteral("kelvanenetwork"));
    ctlPelnet reader;
    ASSERT_TRUE(reader.Network()->FileOpen(top, true));
    basXML::XMLElementWalker rest(document, QStringLiteral("kelvanenetwork"));
    EXPECT_TRUE(reader.LowerLevelNetworksOpen(rest, true, reader.Network()));
    ASSERT_EQ(reader.Networks.Count(), 301);
    // The last network in the chain must still know the node that opens it, showing the walker
    // reached the bottom of the chain.
    EXPECT_EQ(reader.Networks.Item(301)->Layers().Item(1)->Nodes().Item(1)->HigherLevelNodes.Count(), 1);
    // The rest of the document is gone over a few times in all, not once for each level.
    EXPECT_LE(rest.searched(), 3 * document.size());
}

TEST_F(Documents, HiddenOverviewIsBuiltButTheRootStaysShown)
{
    const QString file = testFile(QStringLiteral("car.xml"));
    car.network->setFileName(file);
    ASSERT_TRUE(control->FileSave());
    const auto reader = opened(file, true);
    // The overview still exists when hidden; only its display is off, and the top network stays
    // active instead.
    EXPECT_TRUE(reader->Overview);
    EXPECT_FALSE(reader->DisplayOverview);
    EXPECT_EQ(reader->ActiveNetwork(), reader->Networks.Item(1));
}

TEST_F(Documents, NamelessNetworkTakesTheHostsCaption)
{
    const QString file = testFile(QStringLiteral("nameless.xml"));
    // An empty name is saved, so the reader has nothing but the form's caption to name the network
    // with.
    car.network->Name()->setText(QString());
    car.network->setFileName(file);
    ASSERT_TRUE(control->FileSave());
    const auto reader = opened(file);
    EXPECT_EQ(reader->Network()->Name()->Text(), QStringLiteral("Kelvane"));
}

TEST_F(Documents, SharedLowerLevelIsWrittenOnceAndLinkedTwice)
{
    NetworkBuilder top({"X Y", "Z"}), shared({"S"});
    // Both X and Y open the same network at the same node S.
    openLowerLevel(top["X"], top.network, shared.network, shared["S"]);
    openLowerLevel(top["Y"], top.network, shared.network, shared["S"]);
    useNetworks({top.network, shared.network});
    const QString file = testFile(QStringLiteral("shared.xml"));
    top.network->setFileName(file);
    ASSERT_TRUE(control->FileSave());
    // Exactly two network elements: the top and one copy of the shared level, though two nodes
    // open it.
    EXPECT_EQ(QString::fromUtf8(fileBytes(file)).count(QStringLiteral("<kelvanenetwork>")), 2);

    const auto reader = opened(file);
    ASSERT_EQ(reader->Networks.Count(), 2);
    const auto lower = reader->Networks.Item(2);
    const auto x = nodeNamed(*reader->Network(), QStringLiteral("X"));
    const auto y = nodeNamed(*reader->Network(), QStringLiteral("Y"));
    EXPECT_EQ(x->LowerLevelNetwork, lower);
    EXPECT_EQ(y->LowerLevelNetwork, lower);
    // After reading, S lists both X and Y as openers, so the second reference was linked to the
    // one network rather than read as a new one.
    EXPECT_EQ(lower->Layers().Item(1)->Nodes().Item(1)->HigherLevelNodes.Count(), 2);
}

// A lower level whose last opening node was deleted is no part of the document any more: the
// save leaves it out, as every save walks the external nodes, and says so rather than keeping
// quiet about a network the window still holds.
TEST_F(Documents, ANetworkNoNodeOpensAnyMoreIsLeftOutOfTheSaveAndTheUserIsTold)
{
    // With ToFuel gone, no node opens Fuel any more, though Fuel is still in the control's list.
    ASSERT_TRUE(car.network->DeleteNodes({car["ToFuel"]}));
    for (const QString& name : {QStringLiteral("car.xml"), QStringLiteral("car.qkb")}) {
        SCOPED_TRACE(name.toStdString());
        const QString file = testFile(name);
        // A .qkb save is given an existing compound file first, made with the four fixed streams.
        if (name.endsWith(QStringLiteral(".qkb")))
            makeCompoundFile(file);
        car.network->setFileName(file);
        // Clearing the boxes each round lets the check below demand exactly one message from this
        // save alone.
        ui->messageBoxes.clear();
        ASSERT_TRUE(control->FileSave());
        ASSERT_EQ(ui->messageBoxes.size(), 1u);
        EXPECT_EQ(ui->messageBoxes[0].text,
                  file + QStringLiteral(" was saved without the networks that no node opens any more: Fuel."));
        const auto reader = opened(file);
        EXPECT_TRUE(lastOpenResult);
        EXPECT_EQ(networkNames(*reader), (std::vector<std::string> {"Car", "Electrics", "Battery"}));
    }
}

TEST_F(Documents, LevelsThatOpenEachOtherAreSavedOnceEach)
{
    NetworkBuilder top({"T"}), low({"L"});
    // Top opens Low and Low opens Top back, so a save that walked the opening nodes without
    // remembering what it had written would never end.
    openLowerLevel(top["T"], top.network, low.network, low["L"]);
    openLowerLevel(low["L"], low.network, top.network, top["T"]);
    useNetworks({top.network, low.network});
    const QString file = testFile(QStringLiteral("loop.xml"));
    top.network->setFileName(file);
    ASSERT_TRUE(control->FileSave());
    // Each of the two networks is written once, proving the walk stops at a network already
    // written.
    EXPECT_EQ(QString::fromUtf8(fileBytes(file)).count(QStringLiteral("<kelvanenetwork>")), 2);
}

TEST_F(Documents, ExternalFileNamesAreLookedUpBesideTheUpperKnowledgeBase)
{
    // testFile with an empty name gives the test folder, ending in a separator since file names
    // are added directly after it.
    const QString folder = testFile(QString());
    const QString file = folder + QStringLiteral("kb.xml");
    NetworkBuilder top({"Bare Drive Share Relative"}), a({"A"}), b({"B"}), c({"C"}), d({"D"});
    openLowerLevel(top["Bare"], top.network, a.network, a["A"]);
    openLowerLevel(top["Drive"], top.network, b.network, b["B"]);
    openLowerLevel(top["Share"], top.network, c.network, c["C"]);
    openLowerLevel(top["Relative"], top.network, d.network, d["D"]);
    useNetworks({top.network, a.network, b.network, c.network, d.network});
    top.network->setFileName(file);
    ASSERT_TRUE(control->FileSave());
    // The save dropped the file names; put them back into the document.
    QString document = QString::fromUtf8(fileBytes(file));
    // One name of each kind: bare, drive-lettered, a UNC share, and one starting with "..".
    const QStringList names {"sub.xml", "C:\\kb\\b.xml", "\\\\server\\kb\\c.xml", "..\\kb\\d.xml"};
    for (const QString& name : names)
        document.replace(document.indexOf(QStringLiteral("linkedkb=''")), 11, QStringLiteral("linkedkb='%1'").arg(name));
    ASSERT_TRUE(writeFile(file, document.toUtf8()));

    const auto reader = opened(file);
    ASSERT_EQ(reader->Networks.Count(), 5);
    // A bare name is taken as lying in the folder of the upper knowledge base.
    EXPECT_EQ(reader->Networks.Item(2)->FileName(), folder + QStringLiteral("sub.xml"));
    // Drive-lettered and UNC paths are kept as written.
    EXPECT_EQ(reader->Networks.Item(3)->FileName(), QStringLiteral("C:\\kb\\b.xml"));
    EXPECT_EQ(reader->Networks.Item(4)->FileName(), QStringLiteral("\\\\server\\kb\\c.xml"));
    // A name starting with ".." is joined to the folder as it stands, without resolving the "..".
    EXPECT_EQ(reader->Networks.Item(5)->FileName(), folder + QStringLiteral("..\\kb\\d.xml"));
    // d was never named and no file d.xml exists, so the level's contents came from the element in
    // the document.
    EXPECT_EQ(reader->Networks.Item(5)->Name()->Text(), QString()); // the element was read, not the file
    EXPECT_EQ(reader->Networks.Item(5)->NodeCount(), 1);
}

// --- Refusals and failures ----------------------------------------------------------------------------

TEST_F(Documents, ReadOnlyDocumentIsNeitherOpenedNorSaved)
{
    const QString file = testFile(QStringLiteral("locked.xml"));
    car.network->setFileName(file);
    ASSERT_TRUE(control->FileSave());
    const QByteArray before = fileBytes(file);
    // Making the saved file read only for everyone is what both the open and the save below must
    // refuse.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);

    const auto reader = opened(file);
    EXPECT_FALSE(lastOpenResult);
    // A refused read-only open still ends Loaded, unlike a missing file, which leaves Loaded
    // false.
    EXPECT_TRUE(reader->Loaded);
    ASSERT_FALSE(ui->messageBoxes.empty());
    EXPECT_EQ(ui->messageBoxes.back().text, file + QStringLiteral(" is read only"));
    EXPECT_EQ(ui->messageBoxes.back().style, platform::msgbox::Exclamation);

    // The fixture's control still holds this file name, so its save meets the same lock, fails,
    // shows its own message and disables the control.
    EXPECT_FALSE(control->FileSave());
    EXPECT_EQ(ui->messageBoxes.back().text, file + QStringLiteral(" is read only, unable to save file"));
    EXPECT_FALSE(control->Enabled());
    EXPECT_EQ(fileBytes(file), before);
    // Owner write permission goes back so the file is not left locked after the test.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(Documents, SaveThatCannotWriteEverythingLeavesTheFileAndTheDocumentAsTheyWere)
{
    const QString file = testFile(QStringLiteral("car.xml"));
    car.network->setFileName(file);
    ASSERT_TRUE(control->FileSave());
    const QByteArray before = fileBytes(file);
    // The three conditions every failed save must leave: the file's old bytes, the network still
    // dirty, and ToElectrics' file name still in place.
    const auto expectUnsaved = [&](const char* why) {
        EXPECT_EQ(fileBytes(file), before) << why;
        EXPECT_TRUE(car.network->Dirty()) << why;
        EXPECT_EQ(car["ToElectrics"]->ExternalFile, QStringLiteral("electrics.qkb")) << why;
    };
    // The successful save above cleared the file name and the dirty flag, so both are put back
    // before the failing saves.
    car["ToElectrics"]->ExternalFile = QStringLiteral("electrics.qkb");
    car.network->setDirty(true);
    // The first round allows no bytes to be written at all; the second allows half the saved size,
    // e.g. 2000 of a 4000-byte file, so the write stops partway through.
    for (const rlim_t room : {rlim_t(0), rlim_t(before.size() / 2)}) {
        const FileSizeLimit limit(room);
        EXPECT_FALSE(control->FileSave());
    }
    expectUnsaved("disk full");

    // A lower level whose own file is read-only is not written, so nothing is.
    const QString fuelFile = testFile(QStringLiteral("fuel.xml"));
    ASSERT_TRUE(writeFile(fuelFile, "fuel"));
    QFile::setPermissions(fuelFile, QFile::ReadOwner);
    fuel.network->setFileName(fuelFile);
    EXPECT_FALSE(control->FileSave());
    // The message names the lower level's file, not the main one.
    EXPECT_EQ(ui->messageBoxes.back().text, fuelFile + QStringLiteral(" is read only"));
    expectUnsaved("read-only lower level");
    QFile::setPermissions(fuelFile, QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(Documents, RefusedOrDamagedDocumentsDoNotOpenAndAreNotSavedOver)
{
    // Opening fails, Loaded is back, and a save the host tries all the same leaves the file.
    const auto expectRefused = [&](const QString& file, const char* why) {
        const QByteArray before = fileBytes(file);
        const auto reader = opened(file);
        EXPECT_FALSE(lastOpenResult) << why;
        EXPECT_TRUE(reader->Loaded) << why;
        EXPECT_FALSE(reader->FileSave()) << why;
        EXPECT_EQ(fileBytes(file), before) << why;
    };
    const QString xml = testFile(QStringLiteral("car.xml"));
    // A saved password makes the reader ask for it; the queued answer "guess" does not match.
    car.network->Password = QStringLiteral("secret");
    car.network->setFileName(xml);
    ASSERT_TRUE(control->FileSave());
    const QByteArray saved = fileBytes(xml);
    ui->queuePromptAnswer(QStringLiteral("guess"));
    expectRefused(xml, "refused password");
    EXPECT_EQ(ui->messageBoxes.back().text, QStringLiteral("Access denied"));

    QByteArray spoiled = saved;
    // Five is the length of "<key>"; the three characters just after it are overwritten, spoiling
    // the stored key while leaving the rest of the document readable.
    spoiled.replace(spoiled.indexOf("<key>") + 5, 3, "x1!");
    ASSERT_TRUE(writeFile(xml, spoiled));
    expectRefused(xml, "bad password key");
    // The password goes so the next document is plain, and the only fault in it is its cut.
    car.network->Password.clear();
    ASSERT_TRUE(control->FileSave());
    const QByteArray plain = fileBytes(xml);
    // The document is cut 200 characters after the start of its last network element, so that
    // element and the document never close.
    ASSERT_TRUE(writeFile(xml, plain.left(plain.lastIndexOf("<kelvanenetwork>") + 200)));
    expectRefused(xml, "document cut short");

    const QString compound = testFile(QStringLiteral("car.qkb"));
    makeCompoundFile(compound);
    car.network->setFileName(compound);
    // Compound streams are named by position, so the networks are reordered before this save, as
    // in the compound-file test.
    control->ReorderNetworks();
    ASSERT_TRUE(control->FileSave());
    {
        const auto storage = platform::structuredStorage().OpenStorage(compound, StorageMode::ReadWrite);
        const QString stream = readText(*storage, QStringLiteral("1"));
        // Only network stream "1" is cut, just before its closing document tag; the other streams
        // are left whole.
        storeText(*storage, QStringLiteral("1"), stream.left(stream.indexOf(QStringLiteral("</kelvanedocument>"))));
        storage->Commit();
    }
    expectRefused(compound, "network stream cut short");
    // Cutting the compound file itself to its first 1200 bytes damages the container, not just one
    // stream inside it.
    ASSERT_TRUE(writeFile(compound, fileBytes(compound).left(1200)));
    const auto boxes = ui->messageBoxes.size();
    expectRefused(compound, "damaged compound file");
    // A damaged compound file gives exactly one message box, in OK-only style.
    ASSERT_EQ(ui->messageBoxes.size(), boxes + 1); // its own error, not an empty text document
    EXPECT_EQ(ui->messageBoxes.back().style, platform::msgbox::OKOnly);
}

TEST_F(Documents, OlderTextLevelsAreFoundByAbsolutePathAndKeptWhenTheirFileIsMissing)
{
    // The folder is made absolute, so the file name stored for the lower level can be compared
    // with an absolute path.
    const QString folder = QFileInfo(testFile(QStringLiteral("top.qkb"))).absolutePath();
    const QString top = folder + QStringLiteral("/top.qkb");
    const QString lower = folder + QStringLiteral("/lower.qkb");
    // Builds an old-format text network holding one layer and one node, whose fields are given by
    // the caller; the result is Latin-1 bytes.
    const auto network = [](const char* name, const char* nodes) {
        return QStringLiteral("Knowledge base file}\r\nFormat 3}\r\n{\r\nNAME = \"%1\";\r\nLAYERS = 1;\r\nNODES = 1;\r\n}\r\n%2")
            .arg(QString::fromLatin1(name), QString::fromLatin1(nodes))
            .toLatin1();
    };
    // Gate is external, naming lower.qkb by its bare name and the node it opens by the GUID L1.
    ASSERT_TRUE(writeFile(top, network("Top", "{\r\nNAME = \"Gate\";\r\nUbo_External = True;\r\n"
                                              "Ubo_External_File = \"lower.qkb\";\r\nUbo_External_GUID = \"L1\";\r\n"
                                              "POSITION = (1,1);\r\n}\r\n")));
    // Inside carries the GUID L1 that Gate refers to, so the reader can pair the two nodes across
    // files.
    ASSERT_TRUE(writeFile(lower, network("Lower", "{\r\nNAME = \"Inside\";\r\nUbo_GUID = \"L1\";\r\nPOSITION = (1,1);\r\n}\r\n")));
    const auto reader = opened(top);
    ASSERT_TRUE(lastOpenResult);
    ASSERT_EQ(networkNames(*reader), std::vector<std::string>({"Top", "Lower"}));
    EXPECT_EQ(nodeNamed(*reader->Network(), QStringLiteral("Gate"))->LowerLevelNode->Name()->Text(), QStringLiteral("Inside"));

    // Without its file the node keeps its references; the save leaves no empty network in
    // its place, and once the file is back the level opens again.
    ASSERT_TRUE(QFile::rename(lower, lower + QStringLiteral(".away")));
    // With lower.qkb moved away, the top still opens, only without its lower level.
    const auto without = opened(top);
    ASSERT_TRUE(lastOpenResult);
    const auto gate = nodeNamed(*without->Network(), QStringLiteral("Gate"));
    EXPECT_EQ(without->Networks.Count(), 1);
    // The bare name read from the file is kept as the full path in the top's folder.
    EXPECT_EQ(gate->ExternalFile, lower);
    EXPECT_EQ(gate->ExternalGUID(), QStringLiteral("L1"));
    const QString xml = folder + QStringLiteral("/top.xml");
    without->Network()->setFileName(xml);
    ASSERT_TRUE(without->FileSave());
    // The missing level is not written as an empty network: the document holds only Top's element.
    EXPECT_EQ(QString::fromUtf8(fileBytes(xml)).count(QStringLiteral("<kelvanenetwork>")), 1);
    ASSERT_TRUE(QFile::rename(lower + QStringLiteral(".away"), lower));
    // Reopening the XML finds Lower again once its file is back, so the reference Gate kept was
    // written into the XML save.
    const auto again = opened(xml);
    ASSERT_TRUE(lastOpenResult);
    EXPECT_EQ(networkNames(*again), std::vector<std::string>({"Top", "Lower"}));
}

TEST_F(Documents, MissingDocumentFailsQuietly)
{
    // Neither a missing XML file nor a missing compound file opens, and neither leaves the reader
    // Loaded.
    for (const char* name : {"missing.xml", "missing.qkb"}) {
        const auto reader = opened(testFile(QString::fromLatin1(name)));
        EXPECT_FALSE(lastOpenResult) << name;
        EXPECT_FALSE(reader->Loaded) << name;
    }
    // Missing files fail without any message box at all.
    EXPECT_TRUE(ui->messageBoxes.empty());
}

TEST_F(Documents, KnowledgeBaseNameHoldingPlainXMLOpensAsXML)
{
    const QString xml = testFile(QStringLiteral("car.xml"));
    car.network->setFileName(xml);
    ASSERT_TRUE(control->FileSave());
    const QString disguised = testFile(QStringLiteral("car.qkb"));
    // The copy holds plain XML under a compound-file name, so the choice of reader must follow the
    // contents, not the extension.
    ASSERT_TRUE(QFile::copy(xml, disguised));
    const auto reader = opened(disguised);
    EXPECT_TRUE(lastOpenResult);
    EXPECT_EQ(reader->Networks.Count(), 4);
    // Structured stays false, so the network is marked as read from plain XML.
    EXPECT_FALSE(reader->Network()->Structured);
}

// --- Compound files -------------------------------------------------------------------------------

TEST_F(Documents, CompoundFileKeepsTheNetworksTheirGUIDsAndThePictures)
{
    const QString file = testFile(QStringLiteral("car.qkb"));
    makeCompoundFile(file);
    car.network->setFileName(file);
    // The stream of each network is named by its place, so the order must be fixed before the
    // save.
    control->ReorderNetworks(); // the stream of each network is named by its position
    control->SplashFile = pngBytes(Qt::red);
    control->BackgroundFile = pngBytes(Qt::blue);
    ASSERT_TRUE(control->FileSave());
    // Unlike an XML save, a compound save keeps the lower level's file name.
    EXPECT_TRUE(car["ToElectrics"]->ExternalFile == QStringLiteral("electrics.qkb")); // kept

    // Cleared so the caption check below can only pass if the open itself sets it.
    form.caption.clear();
    const auto reader = opened(file);
    EXPECT_TRUE(lastOpenResult);
    EXPECT_TRUE(reader->Loaded);
    expectLevelsLinked(*reader);
    // Unlike an XML open, a compound open keeps the saved GUIDs, for the top and the lower levels
    // alike.
    EXPECT_EQ(reader->Network()->GUID(), car.network->GUID());
    // Battery is third again after reading, in depth-first order, though the save reordered the
    // networks.
    EXPECT_EQ(reader->Networks.Item(3)->GUID(), battery.network->GUID());
    EXPECT_EQ(form.caption, QStringLiteral("Car")); // a named knowledge base names the window
    EXPECT_EQ(reader->SplashFile, control->SplashFile);
    EXPECT_EQ(reader->BackgroundFile, control->BackgroundFile);
    // The pictures come back as pictures, not only as bytes: the first pixel of each keeps its
    // colour.
    EXPECT_EQ(reader->Splash().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(reader->Background().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_TRUE(reader->DisplayOverview);
}

class CompoundStreams : public Documents {
protected:
    // Every test here runs against the in-memory storage, which starts with a root holding the
    // four fixed streams, all empty, and with the networks already reordered for a compound save.
    CompoundStreams()
    {
        memory->files()[kFile] = platform::StorageEntry::emptyRoot();
        const auto storage = memory->OpenStorage(kFile, StorageMode::ReadWrite);
        for (const char* name : {"Picture", "Background", "GUID", "Networks"})
            storeText(*storage, QString::fromLatin1(name), QString());
        storage->Commit();
        car.network->setFileName(kFile);
        control->ReorderNetworks();
    }
    // Reads back the text of one stream of the in-memory file.
    QString stream(const char* name) const { return memory->streamText(kFile, QString::fromLatin1(name)); }

    const QString kFile = QStringLiteral("memory.qkb");
    // The in-memory storage is put in place of the storage service only while the fixture exists.
    platform::ScopedService<platform::StructuredStorage, platform::doubles::MemoryStructuredStorage> memory;
};

TEST_F(CompoundStreams, FixedAndNumberedStreamsAreWritten)
{
    ASSERT_TRUE(control->FileSave());
    // The Networks stream holds the count of networks as text.
    EXPECT_EQ(stream("Networks"), QStringLiteral("4"));
    EXPECT_EQ(stream("GUID"), car.network->GUID());
    // After the reordering the order is breadth first, Car, Electrics, Fuel, Battery, so the third
    // GUID stream holds Fuel's GUID.
    EXPECT_EQ(stream("GUID3"), fuel.network->GUID()); // breadth first after the reordering
    // With no picture set, the Picture stream holds only the end mark.
    EXPECT_EQ(stream("Picture"), QStringLiteral("<<END OF FILE>>"));
    // The storage log must hold this exact call for the fourth GUID stream.
    EXPECT_TRUE(memory->calls().contains(QStringLiteral("CreateStream GUID4 17")));
    EXPECT_TRUE(stream("3").contains(QStringLiteral("<string>Fuel</string>")));
}

TEST_F(CompoundStreams, ShorterGUIDOverALongerOneStillOpens)
{
    const QString longGUID = car.network->GUID() + QStringLiteral("-EXTRA-CHARACTERS");
    car.network->setGUID(longGUID);
    ASSERT_TRUE(control->FileSave());
    car.network->setGUID(QStringLiteral("SHORT"));
    ASSERT_TRUE(control->FileSave());
    // The shorter GUID is written over the longer one without shrinking the stream, so a long GUID
    // of n characters leaves "SHORT" followed by n minus 5 NUL characters.
    EXPECT_EQ(stream("GUID"), QStringLiteral("SHORT") + QString(longGUID.size() - 5, QChar(u'\0')));
    const auto reader = opened(kFile);
    // On reading, the trailing NULs are dropped and the GUID is just "SHORT".
    EXPECT_EQ(reader->Network()->GUID(), QStringLiteral("SHORT"));
    EXPECT_EQ(reader->Networks.Count(), 4);
}

TEST_F(CompoundStreams, PictureStreamsWithoutTheEndMarkGiveNoPicture)
{
    ASSERT_TRUE(control->FileSave());
    const auto storage = memory->OpenStorage(kFile, StorageMode::ReadWrite);
    // The Picture stream is given PNG bytes with no end mark after them.
    storeText(*storage, QStringLiteral("Picture"), pngBytes(Qt::red));
    storage->Commit();
    const auto reader = opened(kFile);
    EXPECT_TRUE(lastOpenResult);
    // Without the mark the stream gives no picture at all, neither bytes nor image.
    EXPECT_TRUE(reader->SplashFile.isEmpty());
    EXPECT_TRUE(reader->Splash().isNull());
}

TEST_F(CompoundStreams, GUIDBehindABinaryHeaderIsFound)
{
    ASSERT_TRUE(control->FileSave());
    const auto storage = memory->OpenStorage(kFile, StorageMode::ReadWrite);
    // The GUID is stored behind a few header characters and followed by NULs, and all four
    // networks must still be found.
    storeText(*storage, QStringLiteral("GUID"), QStringLiteral("\x08\x00\x2c\x00") + car.network->GUID() + QStringLiteral("\0\0"));
    storage->Commit();
    const auto reader = opened(kFile);
    EXPECT_EQ(reader->Networks.Count(), 4);
}

TEST_F(CompoundStreams, OlderFileWhoseGUIDCannotBeReadBySizeOpensFromTheStoredString)
{
    ASSERT_TRUE(control->FileSave());
    const QString guid = car.network->GUID();
    const auto storage = memory->OpenStorage(kFile, StorageMode::ReadWrite);
    // This layout gives the GUID's length in the first character, then three NUL characters, then
    // the GUID itself.
    storeText(*storage, QStringLiteral("GUID"), QChar(char16_t(guid.size())) + QString(3, QChar(u'\0')) + guid);
    storage->Commit();
    // With the size of the GUID stream failing, the reader has to use the stored string.
    memory->failOn(QStringLiteral("GetSize"), QStringLiteral("GUID"));
    memory->calls().clear();

    const auto reader = opened(kFile);
    EXPECT_TRUE(lastOpenResult);
    expectLevelsLinked(*reader);
    EXPECT_EQ(reader->Network()->GUID(), guid);
    // The storage is opened twice in all, the second time to read the GUID string afresh.
    EXPECT_EQ(memory->calls().filter(QStringLiteral("OpenStorage")).size(), 2); // opened afresh for the string
    EXPECT_TRUE(memory->calls().contains(QStringLiteral("GetString GUID")));

    // Once the string cannot be read either, the open fails.
    memory->failOn(QStringLiteral("GetString"));
    opened(kFile);
    EXPECT_FALSE(lastOpenResult);
}

TEST_F(CompoundStreams, NewOrPartialFileGetsTheFixedStreamsItLacks)
{
    for (const bool partial : {false, true}) {
        // The first round has no file at all; the second has one with only the Picture stream.
        memory->files().erase(kFile);
        if (partial) {
            memory->files()[kFile] = platform::StorageEntry::emptyRoot();
            const auto storage = memory->OpenStorage(kFile, StorageMode::ReadWrite);
            storeText(*storage, QStringLiteral("Picture"), QString());
            storage->Commit();
        }
        ASSERT_TRUE(control->FileSave()) << partial;
        // The save adds each fixed stream the file lacks, here Background with its end mark and
        // Networks with the count.
        EXPECT_EQ(stream("Background"), QStringLiteral("<<END OF FILE>>"));
        EXPECT_EQ(stream("Networks"), QStringLiteral("4"));
        const auto reader = opened(kFile);
        EXPECT_TRUE(lastOpenResult);
        expectLevelsLinked(*reader);
    }
}

TEST_F(CompoundStreams, FailedCommitKeepsTheDocumentChanged)
{
    car.network->setDirty(false);
    // Car starts clean and Fuel dirty, so the check below can show the failed commit touched
    // neither flag.
    fuel.network->setDirty(true);
    // Every Commit on the in-memory storage fails from here on.
    memory->failOn(QStringLiteral("Commit"));
    EXPECT_FALSE(control->FileSave());
    EXPECT_TRUE(fuel.network->Dirty());
    EXPECT_FALSE(car.network->Dirty());
}

TEST_F(CompoundStreams, LevelsThatOpenThemselvesAreReadOnce)
{
    // Electrics' stream is listed under a GUID its own node Again opens again.
    const auto again = electrics.node(1, "Again");
    // Again is a new external node in Electrics' first layer.
    again->setExternal(true);
    again->ExternalNetworkGUID = QStringLiteral("LOOP");
    // Both Again and ToElectrics refer to the GUID LOOP, so Electrics opens itself through Again.
    car["ToElectrics"]->ExternalNetworkGUID = QStringLiteral("LOOP");
    ASSERT_TRUE(control->FileSave());
    const auto storage = memory->OpenStorage(kFile, StorageMode::ReadWrite);
    // After the reordering Electrics is second, so rewriting GUID2 lists its stream under LOOP.
    storeText(*storage, QStringLiteral("GUID2"), QStringLiteral("LOOP"));
    storage->Commit();

    const auto reader = opened(kFile);
    EXPECT_TRUE(lastOpenResult);
    // Each network is read once; following Again back into Electrics would list it twice or never
    // end.
    EXPECT_EQ(networkNames(*reader), std::vector<std::string>({"Car", "Electrics", "Battery", "Fuel"}));
}

// --- The knowledge server --------------------------------------------------------------------------

TEST_F(Documents, ServerDocumentOpensWithItsLevelsAndKeepsItsGUIDs)
{
    const QString file = testFile(QStringLiteral("car.xml"));
    car.network->setFileName(file);
    ASSERT_TRUE(control->FileSave());
    // The scripted session serves documents by name; this one serves the XML saved just above
    // under the name KB.
    const auto session = std::make_shared<doubles::ScriptedServerSession>();
    session->documents[QStringLiteral("KB")] = QString::fromUtf8(fileBytes(file));

    ctlPelnet reader;
    reader.setServerSession(session);
    // As with opened(file, true), a true last argument builds the overview but leaves it hidden,
    // as the checks below show.
    EXPECT_TRUE(reader.ServerConnect(QStringLiteral("KB"), nullptr, true));
    // Exactly one document read is made, for KB alone.
    EXPECT_EQ(session->reads, std::vector<QString>({QStringLiteral("KB")}));
    EXPECT_TRUE(reader.Loaded);
    expectLevelsLinked(reader);
    // Unlike opening the same XML from a file, the server road keeps the saved GUIDs.
    EXPECT_EQ(reader.Network()->GUID(), car.network->GUID());
    EXPECT_TRUE(reader.Overview);
    EXPECT_FALSE(reader.DisplayOverview);

    ctlPelnet unknown;
    unknown.setServerSession(session);
    // A name the session has no document for fails, yet the control still ends Loaded.
    EXPECT_FALSE(unknown.ServerConnect(QStringLiteral("NONE")));
    EXPECT_TRUE(unknown.Loaded);
}
