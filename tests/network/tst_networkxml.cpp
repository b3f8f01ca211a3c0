/*
 * Round-trip tests for the network's XML form: networks are built in code, written with
 * SerializeOutXML or FileSave, compared with golden files, and read back with SerializeInXML. The
 * fixture swaps in scripted UI services, so password prompts get queued answers and message boxes
 * and busy-pointer changes are recorded. It also resets the global application mode and entered
 * password before and after each test. The helpers below build node and link elements as text,
 * read files, and build one network holding every stored field. Other tests cover layer placement,
 * duplicate GUIDs, progress reporting, failed saves, memory per node, and documents of tens of
 * thousands of nodes.
 */
#include "NetworkBuilder.h"
#include "tests/model/ModelTestSupport.h"

#include "model/AbstractProgressBar.h"
#include "model/FontProperties.h"
#include "model/Property.h"
#include "model/basGlobal.h"
#include "model/clsControl.h"
#include "model/doubles/RecordingHostDisplay.h"
#include "network/DocumentOutput.h"
#include "platform/TextEncoding.h"
#include "platform/doubles/RecordingCanvas.h"
#include "platform/doubles/ScriptedUiServices.h"
#include "tests/support/HeldAllocations.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <limits>
#include <map>

using namespace kelvane;

namespace {

// Turns a UTF-8 literal into a QString, so literals with accented characters keep them.
QString S(const char* text) { return QString::fromUtf8(text); }

// Reads a whole file as raw bytes, with no decoding.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // A file that can't be opened gives placeholder text rather than empty bytes, so a comparison
    // against it fails visibly instead of matching an empty result.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing file>");
}

// Loads an expected document from the test data folder under xml/ and decodes it as UTF-8.
QString golden(const char* name) { return QString::fromUtf8(fileBytes(test::dataPath(S("xml/") + S(name)))); }

// Builds a path inside the scratch folder, where tests write their output files.
QString scratchFile(const QString& name) { return test::scratchFolder() + u'/' + name; }

// Because ASSERT_TRUE sits in a void helper, a failed open ends only this helper and not the
// calling test; nothing is written then.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Wraps HTML in a new TextLabel, the text type used for names, questions and answers.
std::shared_ptr<TextLabel> label(const QString& html)
{
    auto made = std::make_shared<TextLabel>();
    made->HTML = html;
    return made;
}

// A node element as a document holds it, with optional extra children.
QString node(const char* guid, int layer, int index, const QString& extra = {})
{
    // Layer and node index are plain numbers here, so a test can write out-of-range or duplicate
    // places and see how the reader handles them.
    return S("<node nodeguid='%1'><layerindex>%2</layerindex><nodeindex>%3</nodeindex>%4</node>\r\n")
        .arg(S(guid)).arg(layer).arg(index).arg(extra);
}

// Link element that points at another node by GUID; an unknown GUID is allowed, which lets a test
// check unresolved links.
QString linkTo(const char* target) { return S("<link nodeguidref='%1'></link>").arg(S(target)); }

// Network element with GUID G and no settings, used as the prefix of hand-built documents.
const QString kNetworkG = S("<network networkguid='G'></network>\r\n");

// Keeps every value it is given in order, so tests can check that reading moves forward and ends
// at zero; Value reports the last one, or 0 before any call.
class RecordingProgressBar : public AbstractProgressBar {
public:
    int Value() const override { return values.empty() ? 0 : values.back(); }
    void setValue(int value) override { values.push_back(value); }
    std::vector<int> values;
};

// The knowledge base of the golden document: two layers and a node of every kind.
std::shared_ptr<clsNetwork> fullNetwork()
{
    // Every field set here must appear in golden document-full.xml, and the reading test compares
    // its output with this network's output, so the two must change together.
    test::NetworkBuilder build;
    auto& network = *build.network;
    // Adds a link and returns it, taking it to be the last entry of the holder's 1-based Links
    // list.
    const auto link = [&](const std::shared_ptr<Node>& from, const std::shared_ptr<Node>& to) {
        EXPECT_TRUE(network.AddLink(from, to));
        return from->Links().Item(from->Links().Count());
    };
    network.setGUID(S("0100000000000000000000000000000000000000NET1"));
    network.NetworkType = 1;
    // The name mixes real markup with an escaped entity, so writing must escape it and reading
    // must unescape it without touching the entity.
    auto name = label(S("Weather <A href='http://example.org/w'>guide</A> &lt;beta&gt;"));
    name->Font()->Name = S("Times New Roman");
    name->Font()->Size = 14;
    name->Font()->Bold = true;
    name->ForeColor = 0x000080;
    network.setName(name);
    network.setKBDescription(label(S("Tells whether to take an umbrella.")));
    network.setScenarioName(S("Monday"));
    // The carriage return inside the description checks that line breaks in a field survive the
    // round trip.
    network.Description = S("A wet day\rin town");
    network.Picture = S("splash.png");
    network.setAuthor(label(S("A. N. Author")));
    network.setCopyright(label(S("(c) 2026 the authors")));
    // Stored in this case; the reading test answers the prompt in capitals to show that the check
    // ignores case.
    network.Password = S("Rain");
    network.EditorPassword = S("ed");
    network.PollingInterval = 30;
    network.SupportURL = S("http://example.org/help?a=1&b=2");
    network.AutoAnswer = true;
    network.ShowAnswer = false;
    network.Background = S("paper.png");
    network.BackColour = 0xC0C0C0;
    network.HighlightColour = 0xFFFFFF;
    network.ShadowColour = 0x808080;
    auto property = std::make_shared<Property>();
    property->Name = S("Region");
    property->Value = S("North & West");
    network.Properties.Add(property);
    auto definition = std::make_shared<clsControl>();
    definition->ControlType = S("CheckBox");
    definition->Name = S("Irrelevant");
    definition->Value = definition->Default = S("FALSE");
    network.Controls.Add(definition, definition->Name);

    const auto named = [&](qint16 layer, const char* guidEnd, const char* text) {
        auto made = build.node(layer);
        // The 44-character string is cut to 43 and one letter is added, so the four nodes get
        // distinct 44-character GUIDs that differ only in the last character.
        made->GUID = S("01000000000000000000000000000000000000000000").left(43) + S(guidEnd);
        made->setNameLabel(label(S(text)));
        return made;
    };
    auto clouds = named(1, "A", "Clouds");
    clouds->Question = label(S("Are there clouds?"));
    clouds->Answers.Add(label(S("Yes")));
    clouds->Answers.Add(label(S("No")));
    clouds->setAnswer(1);
    clouds->Justification = label(S("Seen from the window"));
    auto wind = named(1, "B", "Wind");
    wind->Disabled = true;
    wind->Color = 0x00FF00;
    auto outside = named(1, "C", "Forecast");
    // An external node stands for a node of another network, given by file, network GUID and node
    // GUID.
    outside->setExternal(true);
    outside->ExternalFile = S("..\\kb\\forecast.xml");
    outside->ExternalNetworkGUID = S("0100000000000000000000000000000000000000NET2");
    outside->setExternalGUID(S("0100000000000000000000000000000000000000000X"));
    auto umbrella = named(2, "D", "Umbrella");
    umbrella->Question = label(S("Take an umbrella?"));
    umbrella->Question->Font()->Italic = true;
    umbrella->Reason = label(S("Keeps you dry"));
    umbrella->NoDefault = false;
    umbrella->Default = 0.25;
    umbrella->Plural = umbrella->AutoAnswer = true;
    umbrella->setMoreInfo(S("umbrella.htm"));
    umbrella->setOverridden(true);
    // A link's weights and always-flags are set on this link only, so the document holds one link
    // with every option and two plain ones.
    auto fromClouds = link(umbrella, clouds);
    fromClouds->WeightAffirm = 0.9;
    fromClouds->Weight = 0.6;
    fromClouds->WeightDeny = 0.1;
    fromClouds->AlwaysAffirm = true;
    link(umbrella, wind)->AlwaysDeny = true;
    link(umbrella, outside);
    auto cost = std::make_shared<Property>();
    cost->Name = S("Cost");
    cost->Value = S("12");
    umbrella->Properties.Add(cost);

    // The version is fixed so the written text matches the golden file byte for byte; the network
    // is then marked clean so each test starts from a saved state.
    network.setVersion(S("2026-03-04 05:06:07"));
    network.setDirty(false);
    return build.network;
}

} // namespace

// Every test runs with scripted UI services and the viewer mode off.
class NetworkXML : public ::testing::Test {
protected:
    // Resets the globals that reading depends on: mode 0 turns prompting for the editor password
    // back on, and an empty entered password makes each read prompt afresh.
    void SetUp() override
    {
        basGlobal::ApplicationMode = 0;
        basGlobal::EnteredPassword.clear();
    }
    // Runs the same reset after the test, so a test that changes the mode or the password leaves
    // nothing to the next.
    void TearDown() override { SetUp(); }

    // Reads into a fresh network, checks the result against the expected one, and returns the
    // network even when reading fails, so tests can look at what was kept.
    std::shared_ptr<clsNetwork> read(QString text, bool expected = true)
    {
        auto network = clsNetwork::create();
        EXPECT_EQ(network->SerializeInXML(text), expected);
        return network;
    }

    // Scripted UI services for this test: prompts are answered from a queue, and prompts, message
    // boxes and busy-pointer changes are recorded for the test to check.
    platform::ScopedService<platform::UiServices, platform::doubles::ScriptedUiServices> ui;
};

TEST_F(NetworkXML, MinimalNetworkText)
{
    auto network = clsNetwork::create();
    network->setGUID(S("0100000000000000000000000000000000000000NET0"));
    // Only the GUID is set, so the golden file shows every default a new network writes.
    EXPECT_EQ(network->SerializeOutXML(), golden("network-minimal.xml"));
}

TEST_F(NetworkXML, FullDocumentIsWrittenExactlyAndOnlyOnce)
{
    auto network = fullNetwork();
    network->setFileName(scratchFile(S("full.xml")));
    // FileSave must report success, set Saved, and write exactly the golden bytes.
    ASSERT_TRUE(network->FileSave());
    EXPECT_TRUE(network->Saved);
    const QByteArray written = fileBytes(network->FileName());
    EXPECT_EQ(QString::fromUtf8(written), golden("document-full.xml"));
    // On a mismatch the real output is kept beside the build for a person to compare with the
    // golden file.
    if (QString::fromUtf8(written) != golden("document-full.xml"))
        writeFile(test::buildPath(S("document-full.actual.xml")), written); // for a person to compare

    network->setDirty(true);
    // Dirty is set, yet Saved is still true, so a second save writes nothing and returns false;
    // the bytes stay the same.
    EXPECT_FALSE(network->FileSave()); // saved already
    EXPECT_EQ(fileBytes(network->FileName()), written);
    // The busy pointer was turned on once and off once, for the single save that wrote.
    EXPECT_EQ(ui->busyPointer, (std::vector<bool> {true, false}));
}

TEST_F(NetworkXML, ReadingTheFullDocumentRestoresEveryStoredField)
{
    // The answers differ in case from the stored passwords Rain and ed, and must still be
    // accepted.
    ui->queuePromptAnswer(S("RAIN"));
    ui->queuePromptAnswer(S("Ed"));
    const auto network = read(golden("document-full.xml"));
    ASSERT_EQ(ui->prompts.size(), 2u);
    EXPECT_EQ(ui->prompts[0].title, S("Knowledge Base Password"));
    EXPECT_EQ(ui->prompts[1].title, S("Editor Password"));
    // No message box means neither password was refused.
    EXPECT_TRUE(ui->messageBoxes.empty());

    // The writer stores every field, so the same text back means every field came back.
    EXPECT_EQ(network->SerializeOutXML(), fullNetwork()->SerializeOutXML());
    // The stored passwords are kept as written, not as typed at the prompt.
    EXPECT_EQ(network->Password, S("Rain"));
    EXPECT_EQ(network->EditorPassword, S("ed"));
    EXPECT_EQ(test::layerNames(*network), (std::vector<std::string> {"Clouds Wind Forecast", "Umbrella"}));
    const auto umbrella = network->Layers().Item(2)->Nodes().Item(1);
    const auto clouds = network->Layers().Item(1)->Nodes().Item(1);
    EXPECT_EQ(umbrella->Links().Item(1)->ConnectionTo, clouds);
    EXPECT_EQ(umbrella->Links().Item(1)->ConnectionFrom.lock(), umbrella);
    EXPECT_EQ(clouds->Parents().Item(1).lock(), umbrella);
    EXPECT_EQ(umbrella->Network.lock(), network);
    // Four nodes were read, so the last one is number 4 and the network's counter stands at 4,
    // ready for the next node added.
    EXPECT_EQ(umbrella->NodeNumber, 4);
    EXPECT_EQ(network->cintCounter, 4);
}

TEST_F(NetworkXML, TextsAreUnescapedExactlyOnce)
{
    auto network = clsNetwork::create();
    // Each of these texts holds an escaped entity, a markup character, or quotes; after one round
    // trip each must come back unchanged, which fails if the reader unescapes twice or not at all.
    network->Name()->setText(S("x &lt; y and 1 < 2"));
    network->setScenarioName(S("a &amp; b <i>"));
    network->setVersion(S("<now> & 'then'"));
    auto control = std::make_shared<clsControl>();
    control->ControlType = S("it's \"odd\" <x>");
    network->Controls.Add(control);
    // The network GUID itself holds a quote and angle brackets, so attribute values are escaped
    // too.
    network->setGUID(S("01'<G>"));

    const auto back = read(network->SerializeOutXML());
    EXPECT_EQ(back->Name()->HTML, network->Name()->HTML);
    EXPECT_EQ(back->ScenarioName(), network->ScenarioName());
    EXPECT_EQ(back->Version(), network->Version());
    EXPECT_EQ(back->Controls.Item(1)->ControlType, control->ControlType);
    EXPECT_EQ(back->GUID(), network->GUID());
}

TEST_F(NetworkXML, DocumentsAreUtf8AndOlderWindows1252FilesRead)
{
    auto network = clsNetwork::create();
    network->Name()->setText(S("Caf\u00e9 cr\u00e8me \u20ac"));
    network->setFileName(scratchFile(S("accents.xml")));
    ASSERT_TRUE(network->FileSave());
    const QByteArray bytes = fileBytes(network->FileName());
    // The saved file holds the UTF-8 bytes of the name above.
    EXPECT_TRUE(bytes.contains("Caf\xC3\xA9 cr\xC3\xA8me \xE2\x82\xAC"));
    // decodeStored turns the file bytes back into text before reading.
    EXPECT_EQ(read(platform::encoding::decodeStored(bytes))->Name()->HTML, network->Name()->HTML);

    // An older data file in the Windows-1252 code page must come out with the same characters,
    // curly quotes and a diaeresis included.
    const QByteArray older = fileBytes(test::dataPath(S("xml/document-cp1252.xml")));
    const auto old = read(platform::encoding::decodeStored(older));
    EXPECT_EQ(old->Name()->HTML, S("Caf\u00e9 \u201cquoted\u201d"));
    EXPECT_EQ(test::layerNames(*old), (std::vector<std::string> {"Na\u00efve"}));
}

TEST_F(NetworkXML, MissingSettingsTakeTheirDefaultsAndABadOneIsReported)
{
    // With no settings present, the defaults are: auto-answer off, show-answer on, polling
    // interval 0, no support URL, and no password prompt.
    const auto plain = read(S("<network networkguid='G'>\r\n</network>"));
    EXPECT_FALSE(plain->AutoAnswer);
    EXPECT_TRUE(plain->ShowAnswer);
    EXPECT_EQ(plain->PollingInterval, 0);
    EXPECT_TRUE(plain->SupportURL.isEmpty());
    EXPECT_TRUE(ui->prompts.empty());

    // An unreadable setting keeps its value; the others and the nodes are still read.
    const auto bad = read(S("<network networkguid='G'><autoanswer>perhaps</autoanswer>"
                            "<pollinginterval>99999</pollinginterval><showanswer>false</showanswer></network>")
                              + node("A", 1, 1),
                          false);
    // The out-of-range interval 99999 is not taken; the test expects 20.
    EXPECT_EQ(bad->PollingInterval, 20);
    // showanswer comes after the bad fields and is still read, so one bad field does not stop the
    // rest.
    EXPECT_FALSE(bad->ShowAnswer);
    EXPECT_EQ(bad->NodeCount(), 1);
}

TEST_F(NetworkXML, DuplicateGUIDsAreKeptLinksGoToTheFirstAndUnresolvedLinksAreDropped)
{
    // The nodes read after thousands of others are kept while the next ones are being read.
    QString thousands;
    // 5000 filler nodes in layer 3 all link to A, so A collects 5000 parents before the holder C
    // adds the 5001st.
    constexpr int kFillers = 5000;
    for (int i = 1; i <= kFillers; ++i)
        thousands += node(qPrintable(S("F%1").arg(i)), 3, i, linkTo("A"));
    const auto network = read(kNetworkG + node("A", 1, 1) + thousands + node("A", 1, 2)
                              + node("C", 2, 1, linkTo("A") + linkTo("NOWHERE") + linkTo("F4999")));
    // The second node with GUID A is kept, so the count is 5000 fillers plus A, the duplicate, and
    // C.
    ASSERT_EQ(network->NodeCount(), 3 + kFillers);
    const auto first = network->Layers().Item(1)->Nodes().Item(1);
    const auto second = network->Layers().Item(1)->Nodes().Item(2);
    EXPECT_EQ(first->GUID, S("A"));
    // The duplicate is given a new GUID of 44 characters, so no link can resolve to it.
    EXPECT_EQ(second->GUID.size(), 44);
    const auto holder = network->Layers().Item(2)->Nodes().Item(1);
    // C names three targets; NOWHERE matches no node and is dropped, leaving the first A and
    // filler F4999.
    ASSERT_EQ(holder->Links().Count(), 2);
    EXPECT_EQ(holder->Links().Item(1)->ConnectionTo, first);
    EXPECT_EQ(holder->Links().Item(2)->ConnectionTo, network->Layers().Item(3)->Nodes().Item(4999));
    // No link reached the duplicate, since links go to the first node with a GUID.
    EXPECT_TRUE(second->Parents().isEmpty());
    EXPECT_EQ(first->Parents().Count(), kFillers + 1);
}

TEST_F(NetworkXML, NewGUIDsKeepTheNetworkGUIDAndRelinkThroughOldGUIDs)
{
    auto network = clsNetwork::create();
    // With new GUIDs on, the network keeps its own GUID over the file's, and each node gets a
    // fresh GUID.
    network->setNewGUIDs(true);
    const QString own = network->GUID();
    QString text = S("<network type='knowledgebase' networkguid='FILE'></network>") + node("A", 1, 1)
        + node("B", 2, 1, linkTo("A"));
    ASSERT_TRUE(network->SerializeInXML(text));
    EXPECT_EQ(network->GUID(), own);
    // The type text knowledgebase is read as network type 2.
    EXPECT_EQ(network->NetworkType, 2);
    const auto a = network->Layers().Item(1)->Nodes().Item(1);
    // The node keeps the GUID it had in the file, and the link written against that GUID still
    // finds it.
    EXPECT_EQ(a->OldGUID, S("A"));
    const auto link = network->Layers().Item(2)->Nodes().Item(1)->Links().Item(1);
    EXPECT_EQ(link->ConnectionTo, a);
    // The link's stored reference is changed to the node's new GUID, so a later save writes links
    // that resolve.
    EXPECT_EQ(link->NodeGUIDRef, a->GUID);
}

TEST_F(NetworkXML, EveryNodeIsPlacedByLayerThenIndexThenReadingOrder)
{
    // Layers 1, 1 and 3: an empty layer 2 is made.
    auto network = read(kNetworkG + node("A", 1, 2) + node("B", 3, 1) + node("C", 1, 1));
    // Three nodes on layers 1, 1 and 3: layer 3 fits within the count of nodes read, so it is kept
    // and layer 2 is made empty between.
    EXPECT_EQ(test::layerIndexes(*network), (std::vector<int> {1, 2, 3}));
    // C and A share layer 1 and C has the lower index, so it comes first whatever the reading
    // order.
    EXPECT_EQ(network->Layers().Item(1)->Nodes().Item(1)->GUID, S("C"));
    EXPECT_TRUE(network->Layers().Item(2)->Nodes().isEmpty());

    // Layers 1 and 3 only: both placed. Places close up; equal places keep reading order; a
    // node without a readable layer index goes to layer 1.
    QString text = kNetworkG + node("A", 1, 7) + node("B", 3, 4) + node("D", 3, 4)
        + S("<node nodeguid='E'><layerindex></layerindex><nodeindex>0</nodeindex></node>");
    network = clsNetwork::create();
    // SerializeInXML takes the text by reference and cuts out each node element it reads.
    ASSERT_TRUE(network->SerializeInXML(text));
    EXPECT_TRUE(text.isEmpty()); // every node element was cut out
    EXPECT_EQ(network->NodeCount(), 4);
    EXPECT_EQ(network->Layers().Count(), 3);
    // E's empty layer index puts it in layer 1, and its index 0 is below A's 7, so E comes first.
    EXPECT_EQ(network->Layers().Item(1)->Nodes().Item(1)->GUID, S("E"));
    // B and D both ask for layer 3, place 4; the places close up to 1 and 2, and D, read later, is
    // second.
    EXPECT_EQ(network->Layers().Item(3)->Nodes().Item(2)->GUID, S("D"));

    // No more layers are made than nodes were read: numbers beyond that close up, in order.
    network = read(kNetworkG + node("A", 1, 1) + node("B", 32767, 1) + node("C", 40, 1));
    // Three nodes allow at most three layers: 1 stays, and 40 and 32767 close up in order to 2 and
    // 3.
    EXPECT_EQ(test::layerIndexes(*network), (std::vector<int> {1, 2, 3}));
    EXPECT_EQ(network->Layers().Item(2)->Nodes().Item(1)->GUID, S("C"));
    EXPECT_EQ(network->Layers().Item(3)->Nodes().Item(1)->GUID, S("B"));
    // Four nodes: layer 2 is within the count and stays 2, so layer 1 is left empty; 9 becomes 3
    // and 30000 becomes 4.
    network = read(kNetworkG + node("A", 2, 1) + node("B", 9, 1) + node("C", 9, 2) + node("D", 30000, 1));
    EXPECT_EQ(test::layerIndexes(*network), (std::vector<int> {1, 2, 3, 4}));
    EXPECT_TRUE(network->Layers().Item(1)->Nodes().isEmpty());
    EXPECT_EQ(network->Layers().Item(3)->Nodes().Count(), 2);
    // A layer number beyond 16 bits is not read: the node stands in layer 1.
    network = read(kNetworkG + node("A", std::numeric_limits<qint32>::max(), 1));
    EXPECT_EQ(test::layerIndexes(*network), (std::vector<int> {1}));
    EXPECT_EQ(network->NodeCount(), 1);
}

TEST_F(NetworkXML, PasswordsAreComparedInAnyCaseAndTheViewerSkipsTheEditorOne)
{
    auto network = clsNetwork::create();
    network->Password = S("Open Sesame");
    network->EditorPassword = S("pen");
    const QString text = network->SerializeOutXML();
    // The password is not written as plain text.
    EXPECT_FALSE(text.contains(S("Sesame")));

    // A password left from before must not let the read skip the prompt.
    basGlobal::EnteredPassword = S("left over");
    ui->queuePromptAnswer(S("OPEN sesame"));
    ui->queuePromptAnswer(S("PEN"));
    read(text);
    // The busy pointer is turned off before each of the two prompts and on again after it.
    EXPECT_EQ(ui->busyPointer, (std::vector<bool> {false, true, false, true}));

    // In mode 1 only the network password is asked, and the editor password is left empty.
    basGlobal::ApplicationMode = 1;
    ui->queuePromptAnswer(S("open sesame"));
    EXPECT_TRUE(read(text)->EditorPassword.isEmpty());
    EXPECT_EQ(ui->prompts.size(), 3u);
}

TEST_F(NetworkXML, ARefusedOrClosedPromptDeniesAccessAndReadsNoNode)
{
    auto network = clsNetwork::create();
    network->Name()->setText(S("Secret base"));
    network->Password = S("right");
    // The node after the network element shows whether anything is read past a refused password.
    const QString text = network->SerializeOutXML() + node("A", 1, 1);

    ui->queuePromptAnswer(S("wrong"));
    RecordingProgressBar progress;
    auto refused = clsNetwork::create();
    QString copy = text;
    // This read passes a progress bar, so it works on a copy of the text, which it may cut.
    EXPECT_FALSE(refused->SerializeInXML(copy, &progress));
    EXPECT_EQ(refused->NodeCount(), 0);
    ASSERT_EQ(ui->messageBoxes.size(), 1u);
    EXPECT_EQ(ui->messageBoxes[0].text, S("Access denied"));
    // The refusal is shown as a critical message titled with the network's name, and no node is
    // read.
    EXPECT_EQ(ui->messageBoxes[0].title, S("Secret base"));
    EXPECT_EQ(ui->messageBoxes[0].style, platform::msgbox::Critical);
    // A refused read only resets the bar to 0 and never moves it forward.
    EXPECT_EQ(progress.values, std::vector<int> {0});

    // Closing the prompt refuses, even when the password typed last time was right.
    basGlobal::EnteredPassword = S("right");
    // nullopt is a closed prompt; the test expects refusal even though the entered password
    // matches.
    ui->queuePromptAnswer(std::nullopt);
    EXPECT_EQ(read(text, false)->NodeCount(), 0);
    EXPECT_EQ(ui->messageBoxes.size(), 2u);
}

TEST_F(NetworkXML, ProgressRunsUpAndEndsAtZeroEvenForAnEmptyText)
{
    QString text = fullNetwork()->SerializeOutXML().replace(S("<key>"), S("<x>")).replace(S("<subkey>"), S("<y>"));
    RecordingProgressBar progress;
    ASSERT_TRUE(clsNetwork::create()->SerializeInXML(text, &progress));
    // Every value but the last rises, the one before the last is above 90, and the last resets the
    // bar to 0.
    EXPECT_TRUE(std::is_sorted(progress.values.begin(), progress.values.end() - 1));
    EXPECT_GT(progress.values.end()[-2], 90);
    EXPECT_EQ(progress.values.back(), 0);

    QString empty;
    // Reading empty text also succeeds.
    EXPECT_TRUE(clsNetwork::create()->SerializeInXML(empty, &progress));
}

TEST_F(NetworkXML, AFailedOrRefusedSaveLeavesThePreviousDocument)
{
    QDir(test::scratchFolder()).mkpath(S("kept"));
    auto network = fullNetwork();
    network->setFileName(scratchFile(S("kept/kept.xml")));
    ASSERT_TRUE(network->FileSave());
    const QByteArray before = fileBytes(network->FileName());

    network->Saved = false;
    network->setDirty(true);
    auto& nodes = network->Layers().Item(1)->Nodes();
    // A null node makes writing fail partway through, after part of the document could have been
    // made.
    nodes.Add(nullptr); // a node that cannot be written
    EXPECT_FALSE(network->FileSave());
    // The null entry is taken out again so the save that follows reaches the file system.
    nodes.Remove(nodes.Count());
    EXPECT_EQ(fileBytes(network->FileName()), before);
    EXPECT_TRUE(network->Dirty());
    EXPECT_EQ(ui->busyPointer.back(), false);
    // Only kept.xml is in the folder, so no temporary or part-written file was left behind.
    EXPECT_EQ(QDir(scratchFile(S("kept"))).entryList(QDir::Files | QDir::Hidden), QStringList {S("kept.xml")});

    // With the file made read-only, the save is refused with an exclamation message naming the
    // file, and the bytes stay as before.
    QFile::setPermissions(network->FileName(), QFile::ReadOwner);
    EXPECT_FALSE(network->FileSave());
    ASSERT_EQ(ui->messageBoxes.size(), 1u);
    EXPECT_EQ(ui->messageBoxes[0].text, network->FileName() + S(" is read only"));
    EXPECT_EQ(ui->messageBoxes[0].style, platform::msgbox::Exclamation);
    EXPECT_EQ(fileBytes(network->FileName()), before);
}

TEST_F(NetworkXML, SeveralNetworksShareOneDocumentOutput)
{
    const QString path = scratchFile(S("two.xml"));
    auto first = clsNetwork::create();
    first->Name()->setText(S("First"));
    {
        // One output holds two networks between one document start and end; each FileSave adds an
        // entry instead of writing a file of its own.
        DocumentOutput output(path);
        ASSERT_TRUE(output.open());
        output.writeDocumentStart();
        ASSERT_TRUE(first->FileSave(&output));
        ASSERT_TRUE(clsNetwork::create()->FileSave(&output));
        output.writeDocumentEnd();
        // Until commit nothing is at the target path.
        EXPECT_FALSE(QFile::exists(path)); // nothing replaced before the commit
        ASSERT_TRUE(output.commit());
    }
    const QString text = QString::fromUtf8(fileBytes(path));
    EXPECT_EQ(text.count(S("<kelvanenetwork>")), 2);
    // Reading the two-entry text gives the name of the first network.
    EXPECT_EQ(read(text)->Name()->HTML, S("First"));
}

TEST_F(NetworkXML, PicturesThatExistGoToTheHostDisplay)
{
    const QString splash = scratchFile(S("splash.png"));
    // The splash file really exists, while the background path names no file; only existing
    // pictures are passed to the host display.
    writeFile(splash, "picture");
    auto host = std::make_shared<doubles::RecordingHostDisplay>();
    auto network = clsNetwork::create();
    network->ParentDisplay = host;
    QString text = S("<network networkguid='G'><splash><image>%1</image></splash><displayscheme><background>"
                     "<image>missing.png</image></background></displayscheme></network>").arg(splash);
    ASSERT_TRUE(network->SerializeInXML(text));
    ASSERT_EQ(host->splashes.size(), 1u);
    EXPECT_EQ(host->splashes[0].filePath, splash);
    EXPECT_TRUE(host->backgrounds.empty()); // no such file
}

TEST_F(NetworkXML, DocumentOfMoreNodesThanSixteenBitsCountIsReadWhole)
{
    // 40 layers of 1000 nodes gives 40000, above the largest signed 16-bit value of 32767, so node
    // counts, numbers and indexes must not be held in 16 bits.
    auto network = clsNetwork::create();
    for (qint32 layer = 1; layer <= 40; ++layer) {
        for (int i = 0; i < 1000; ++i)
            ASSERT_TRUE(network->AddNode(layer));
    }
    network->setFileName(scratchFile(S("large.xml")));
    ASSERT_TRUE(network->FileSave());
    const auto back = read(QString::fromUtf8(fileBytes(network->FileName())));
    EXPECT_EQ(back->NodeCount(), 40000);
    EXPECT_EQ(back->cintCounter, 40000);
    const auto last = back->Layers().Item(40)->Nodes().Item(1000);
    EXPECT_EQ(last->NodeNumber, 40000);
    // New nodes are named from their number, so the last of 40000 is Node 40000, in place 1000 of
    // layer 40.
    EXPECT_EQ(last->Name()->Text(), S("Node 40000"));
    EXPECT_EQ(last->Index(), 1000);
}

TEST_F(NetworkXML, AnEditMadeWhileReadingOrSavingYieldsDisturbsNeither)
{
    // These services yield while reading and saving and run onYield each time; DebugMode makes
    // errors show as message boxes that the test can inspect.
    platform::ScopedService<platform::UiServices, test::ShowingUiServices> yielding;
    basLibrary::DebugMode = true;
    // Each time the reader yields, a handler deletes the layers it is placing nodes in.
    auto network = clsNetwork::create();
    // Clearing the layers while the reader is placing nodes in them must end the read with a
    // Subscript out of range error.
    yielding->onYield = [&] { network->Layers().Clear(); };
    QString text = kNetworkG + node("A", 1, 1) + node("B", 2, 1) + node("C", 3, 1, linkTo("B"));
    EXPECT_FALSE(network->SerializeInXML(text));
    ASSERT_FALSE(yielding->messageBoxes.empty());
    EXPECT_TRUE(yielding->messageBoxes.front().text.contains(S("Subscript out of range")));

    // A node that cannot be written is shown as a failure, while which a handler deletes the
    // layers being written: the save fails, and the file is left as it was.
    network = fullNetwork();
    network->setFileName(scratchFile(S("edited-while-saved.xml")));
    yielding->onYield = nullptr;
    ASSERT_TRUE(network->FileSave());
    const QByteArray before = fileBytes(network->FileName());
    network->Saved = false;
    // The first node loses its layer, so writing it fails, and the handler then clears the layers
    // during the save; the file must keep its earlier bytes.
    network->Layers().Item(1)->Nodes().Item(1)->Layer.reset();
    yielding->onYield = [&] { network->Layers().Clear(); };
    EXPECT_FALSE(network->FileSave());
    basLibrary::DebugMode = false;
    EXPECT_EQ(fileBytes(network->FileName()), before);
}

TEST_F(NetworkXML, ANodeReadDrawnAndSavedHoldsLittleMoreThanItself)
{
    // Nodes as the program writes them, without texts or fonts of their own: a document of
    // hundreds of thousands of them must fit in memory.
    constexpr int kNodes = 2000;
    auto written = clsNetwork::create();
    for (int i = 0; i < kNodes; ++i)
        ASSERT_TRUE(written->AddNode(1));
    QString text = written->SerializeOutXML();
    // The writer is freed before counting, so only the read network's memory is measured.
    written.reset();

    const test::HeldAllocations before = test::heldAllocations();
    auto network = clsNetwork::create();
    ASSERT_TRUE(network->SerializeInXML(text));
    const auto perNode = [&] {
        const test::HeldAllocations now = test::heldAllocations();
        return std::pair {double(now.objects - before.objects) / kNodes, double(now.bytes - before.bytes) / kNodes};
    };
    const auto [objects, bytes] = perNode();
    // Per node, on average: fewer than 2.05 allocations and fewer than 950 bytes held.
    EXPECT_LT(objects, 2.05); // the node, and its four texts together
    EXPECT_LT(bytes, 950);
    {
        platform::doubles::RecordingCanvas canvas;
        ASSERT_TRUE(network->DrawNetwork(canvas));
    }
    ASSERT_FALSE(network->SerializeOutXML().isEmpty());
    // Drawing and saving make no font for a name that has the defaults.
    EXPECT_LT(perNode().first, objects + 0.05);
}

TEST_F(NetworkXML, EachSavedNodeIndexIsThePlaceTheNodeGivesItself)
{
    test::NetworkBuilder build({"A B C D", "E F"});
    build.links("E>A F>D");
    // A node that shares its number with an earlier one of its layer takes that one's place,
    // as Index() gives it; so do the places of a moved layer order.
    build["C"]->NodeNumber = build["A"]->NodeNumber;
    auto& nodes = build.network->Layers().Item(1)->Nodes();
    const auto b = nodes.Item(2);
    // B is moved from place 2 to the end of layer 1, so its place is worked out from its new
    // position and comes out 4.
    nodes.Remove(2);
    nodes.Add(b);

    const QString text = build.network->SerializeOutXML();
    QList<qint32> written;
    for (qsizetype at = text.indexOf(S("<nodeindex>")); at >= 0; at = text.indexOf(S("<nodeindex>"), at + 1))
        written.append(text.mid(at + 11, text.indexOf(u'<', at + 11) - at - 11).toInt());
    QList<qint32> places;
    for (const auto& layer : build.network->Layers()) {
        for (const auto& held : layer->Nodes())
            places.append(held->Index());
    }
    // Layer 1 reads A, C, D, B and gives 1, 1, 3, 4; layer 2 gives E and F 1 and 2. The written
    // indexes must match these.
    EXPECT_EQ(places, (QList<qint32> {1, 1, 3, 4, 1, 2})); // A, C, D, B; E, F
    EXPECT_EQ(written, places);
}

TEST_F(NetworkXML, ALargeNetworkIsWrittenInUtf8WithoutSplittingACharacter)
{
    // A character beyond 16 bits stands across the point where the text is cut for writing.
    const QString beyond = QString::fromUcs4(U"\U0001F600");
    // The four-byte character fills UTF-16 units 1048575 and 1048576, so a cut every 1024 times
    // 1024 units falls between its two halves.
    const QString text = QString(1024 * 1024 - 1, u'a') + beyond + S("é") + QString(1024 * 1024, u'b') + beyond;
    const QString path = scratchFile(S("large-text.xml"));
    {
        DocumentOutput output(path);
        ASSERT_TRUE(output.open());
        output.writeNetworkEntry(text);
        ASSERT_TRUE(output.commit());
    }
    // The file must be the entry with its wrapping tags, encoded as UTF-8 in one piece, with no
    // broken or replaced character at the cut.
    EXPECT_EQ(fileBytes(path), S("<kelvanenetwork>\r\n%1\r\n</kelvanenetwork>\r\n").arg(text).toUtf8());
}

TEST_F(NetworkXML, AReadNetworkOfThousandsOfNodesIsSavedAgainByteForByte)
{
    auto network = clsNetwork::create();
    constexpr int kLayers = 5;
    constexpr int kWidth = 600;
    for (qint32 layer = 1; layer <= kLayers; ++layer) {
        for (int i = 0; i < kWidth; ++i) {
            ASSERT_TRUE(network->AddNode(layer));
            if (layer == 1)
                continue;
            const auto& nodes = network->Layers().Item(layer)->Nodes();
            const auto& below = network->Layers().Item(layer - 1)->Nodes();
            // Links reach nodes read before the holder and, through the layer above, after it.
            for (int k = 0; k < 3; ++k)
                ASSERT_TRUE(network->AddLink(nodes.Item(nodes.Count()), below.Item((i + k * 7) % kWidth + 1)));
            // Every fiftieth node below the top layer also gets a link up from below.Item(i plus
            // 3), a node of the layer under it. So some links point at nodes read after their
            // holder.
            if (layer < kLayers && i % 50 == 0) {
                ASSERT_TRUE(network->AddLink(below.Item(i + 3), nodes.Item(nodes.Count())));
            }
        }
    }
    const QString written = network->SerializeOutXML();
    const auto back = read(written);
    EXPECT_EQ(back->NodeCount(), kLayers * kWidth);
    // Writing the read network again must give the same text, byte for byte.
    EXPECT_EQ(back->SerializeOutXML(), written);
    const auto top = back->Layers().Item(kLayers)->Nodes().Item(1);
    ASSERT_EQ(top->Links().Count(), 3);
    EXPECT_EQ(top->Links().Item(1)->ConnectionTo, back->Layers().Item(kLayers - 1)->Nodes().Item(1));
    // Node 1 of layer 4 is reached from the top by i of 0, 593 and 586, where 586 plus 14 is 600,
    // and from node 3 of layer 3 by the upward link, for 3 plus 1 parents.
    EXPECT_EQ(back->Layers().Item(kLayers - 1)->Nodes().Item(1)->Parents().Count(), 3 + 1);

    // Every node's parents are the holders of the links to it, in the order they were read.
    std::map<const Node*, std::vector<const Node*>> holders;
    for (const auto& layer : back->Layers()) {
        for (const auto& holder : layer->Nodes()) {
            for (const auto& link : holder->Links())
                holders[link->ConnectionTo.get()].push_back(holder.get());
        }
    }
    for (const auto& layer : back->Layers()) {
        for (const auto& node : layer->Nodes()) {
            std::vector<const Node*> parents;
            for (const auto& parent : node->Parents())
                parents.push_back(parent.lock().get());
            // Parents must match the link holders exactly, in reading order, with no duplicate or
            // missing entry.
            ASSERT_EQ(parents, holders[node.get()]);
        }
    }
}

TEST_F(NetworkXML, FieldErrorsOfThousandsOfNodesAreReportedInDocumentOrder)
{
    // Nodes are read several thousand at a time; their errors still come in the order of the
    // document, and every node is kept.
    basLibrary::DebugMode = true;
    const auto quiet = qScopeGuard([] { basLibrary::DebugMode = false; });
    const auto overflowing = [](int index) {
        // 99999999999 does not fit a 32-bit index, so this node's index overflows.
        return S("<node nodeguid='N%1'><layerindex>1</layerindex><nodeindex>99999999999</nodeindex></node>\r\n").arg(index);
    };
    QString text = kNetworkG;
    constexpr int kNodes = 10000;
    for (int i = 1; i <= kNodes; ++i) {
        // Nodes 2 and 9000 overflow, and node 5 has a plural value that is not a boolean. 9000 is
        // far past 2 so that the errors come from separate batches of nodes.
        if (i == 2 || i == 9000)
            text += overflowing(i);
        else if (i == 5)
            text += node("N5", 1, i, S("<plural>perhaps</plural>"));
        else
            text += node(qPrintable(S("N%1").arg(i)), 1, i);
    }
    // A node with a bad field is still kept, so all 10000 are counted.
    EXPECT_EQ(read(text)->NodeCount(), kNodes);
    std::vector<int> numbers;
    for (const auto& box : ui->messageBoxes) {
        const qsizetype open = box.text.indexOf(u'[');
        // Takes the error number written between square brackets in each message.
        numbers.push_back(box.text.mid(open + 1, box.text.indexOf(u']') - open - 1).toInt());
    }
    // Errors come in document order: overflow at node 2, type mismatch at node 5, overflow at node
    // 9000.
    EXPECT_EQ(numbers, (std::vector<int> {err::Overflow, err::TypeMismatch, err::Overflow}));
}
