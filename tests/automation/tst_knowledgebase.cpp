// The KnowledgeBase object as automation callers reach it: its interface, its events with their
// by-reference arguments, and the members that act on the main window.

#include "tests/automation/AutomationTestSupport.h"

#include "automation/macros/CApplication.h"
#include "automation/objects/ClipboardObjects.h"
#include "automation/macros/ProgramClasses.h"
#include "automation/objects/CollectionObject.h"
#include "automation/objects/DispIds.h"
#include "automation/objects/KelvaneTypeLibrary.h"
#include "automation/objects/LastModifiedDate.h"
#include "automation/objects/MenuItem.h"
#include "automation/objects/NodeObject.h"
#include "automation/objects/ObjectModel.h"
#include "platform/automation/Activator.h"
#include "platform/automation/EventConnection.h"
#include "platform/doubles/MemoryRegistry.h"
#include "platform/automation/EventSink.h"
#include "tests/support/ErrorAssertions.h"

using namespace kelvane;
using namespace kelvane::automation;
using platform::automation::DispatchObject;
namespace kb = kelvane::dispid::knowledgebase;

namespace {

// Lets each event's handler change its arguments.
class AnsweringSink : public platform::automation::EventSink {
public:
    // Called for every delivered event after its name is recorded, with no check that it is set,
    // so it has to be assigned before any event fires. Whatever it writes into arguments is what
    // the firing method hands back through its by-reference parameters.
    std::function<void(const QString&, QList<Variant>&)> answer;
    // Event names in delivery order. Nothing is added once the connection is released, and the
    // final count in the events test relies on that.
    QStringList heard;
    void onEvent(platform::automation::DispId, const QString& name, QList<Variant>& arguments) override
    {
        heard << name;
        answer(name, arguments);
    }
};

// Reads Count through dispatch. The Variant comes back as a double and is narrowed to a whole
// number.
qint32 countOf(const DispatchObject& collection) { return collection.get(QStringLiteral("Count")).toDouble(); }

// Each test gets its own two-node network and makes it the current document by handing it to
// startWith.
class KnowledgeBaseObject : public test::AutomationTest {
protected:
    std::shared_ptr<clsNetwork> network = test::twoNodeNetwork();
};

} // namespace

// The member table's size and a few fixed positions (GUID first, OpenFile at index 5, LastModified
// last) are checked before any member is used. A member that is added, dropped or moved therefore
// fails here first.
TEST_F(KnowledgeBaseObject, MembersAnswerBySlotIdentifierAndByName)
{
    const auto& members = membersOf(QStringLiteral("KnowledgeBase")).members;
    ASSERT_EQ(members.size(), 34);
    EXPECT_EQ(members.first().name, QStringLiteral("GUID"));
    EXPECT_EQ(members.at(5).id, kb::OpenFile);
    EXPECT_EQ(members.last().id, kb::LastModified);
    ASSERT_EQ(eventsOf(QStringLiteral("KnowledgeBase"))->members.size(), 16);
    EXPECT_EQ(eventsOf(QStringLiteral("KnowledgeBase"))->members.last().name, QStringLiteral("MenuClick"));

    const DispatchObject object = startWith(network)->dispatch();
    // The same member is set by its dispatch id and read back by a lower-case name, so names are
    // matched without regard to case.
    object.put(kb::KBName, QStringLiteral("Cars"));
    EXPECT_EQ(network->Name()->Text(), QStringLiteral("Cars"));
    EXPECT_EQ(object.get(QStringLiteral("kbname")), Variant(QStringLiteral("Cars")));
    // A plain qint32 is accepted for the colour and lands unchanged on the network.
    object.put(QStringLiteral("ShadowColour"), qint32(255));
    EXPECT_EQ(network->ShadowColour, 255);
    EXPECT_EQ(object.get(kb::EditMode), Variant(false));
    // The two-node network starts with two layers. The layer AddLayer makes is therefore the
    // third, and Item counts from 1.
    EXPECT_EQ(countOf(DispatchObject::fromVariant(object.get(kb::Layers))), 2);

    // A layer added through the object belongs to it.
    object.call(kb::AddLayer);
    // The new layer holds its owner weakly. Locking it must give the current knowledge base, not
    // an empty pointer.
    EXPECT_EQ(network->Layers().Item(3)->KnowledgeBase.lock(), basGlobal::CurrentKnowledgeBase);

    // A node's texts and a link's evidence can be replaced, never taken away.
    const DispatchObject node = viewOf<NodeObject>(test::nodeAt(*network, 2, 1));
    // The node's first link, reached as Links.Item(1), is the object of the wrong kind used in the
    // Reason check below.
    const DispatchObject link = DispatchObject::fromVariant(
        DispatchObject::fromVariant(node.get(QStringLiteral("Links"))).get(QStringLiteral("Item"), {1}));
    // An empty Variant is refused for both the question and the link target with
    // InvalidPropertyValue. A value of the wrong object kind gets TypeMismatch instead. None of
    // the refused puts removes the node's question.
    EXPECT_EQ(test::errorNumberOf([&] { node.put(QStringLiteral("Question"), Variant()); }), err::InvalidPropertyValue);
    EXPECT_EQ(test::errorNumberOf([&] { link.put(QStringLiteral("ConnectionTo"), Variant()); }), err::InvalidPropertyValue);
    EXPECT_EQ(test::errorNumberOf([&] { node.put(QStringLiteral("Reason"), link.toVariant()); }), err::TypeMismatch);
    EXPECT_TRUE(test::nodeAt(*network, 2, 1)->Question);

    // SaveFile saves under the name it is given, which the document keeps.
    QString name = test::scratchFolder() + QStringLiteral("/saved.xml");
    // SaveFile takes the path as its only argument. Afterwards the network reports that path as
    // its file name and the file is on disk.
    object.call(kb::SaveFile, {name});
    EXPECT_EQ(network->FileName(), name);
    EXPECT_TRUE(QFile::exists(name));
}

TEST_F(KnowledgeBaseObject, EventsHandBackWhatTheirHandlersLeave)
{
    const auto knowledgeBase = startWith(network);
    const auto evidence = test::nodeAt(*network, 1, 1);
    const auto conclusion = test::nodeAt(*network, 2, 1);
    auto sink = std::make_shared<AnsweringSink>();
    // Before* events get argument 1 set to true and After* events get it set to 1, in the type
    // each one expects. NodeMouseMove swaps in the conclusion's node object, and MouseMove doubles
    // argument 0. Each check below can then see a changed value come back.
    sink->answer = [&](const QString& name, QList<Variant>& arguments) {
        if (name.startsWith(u"Before"))
            arguments[1] = true;
        else if (name.startsWith(u"After"))
            arguments[1] = qint16(1);
        else if (name == u"NodeMouseMove")
            arguments[0] = viewOf<NodeObject>(conclusion).toVariant();
        else if (name == u"MouseMove")
            arguments[0] = arguments[0].toDouble() * 2;
    };
    // The returned connection keeps the sink attached; resetting it further down detaches the
    // sink.
    auto connection = knowledgeBase->dispatch().advise(sink);

    bool cancel = false;
    // The handler cancels the answer step: cancel comes back true and the network stays clean.
    knowledgeBase->FireNodeAnswer(evidence, cancel);
    EXPECT_TRUE(cancel);
    EXPECT_FALSE(network->Dirty()) << "a cancelled answer step changes nothing";
    qint16 flag = 0;
    // The flag starts at 0 and comes back as the 1 the handler wrote, again without marking the
    // network dirty.
    knowledgeBase->FireNodeAfterPrecondition(evidence, flag);
    EXPECT_EQ(flag, 1);
    EXPECT_FALSE(network->Dirty());
    cancel = false;
    // A cancelled question, unlike a cancelled answer, marks the network changed. The dirty flag
    // is cleared afterwards so the test can see that AfterQuestion marks it on its own.
    knowledgeBase->FireNodeQuestion(evidence, cancel);
    EXPECT_TRUE(cancel);
    EXPECT_TRUE(network->Dirty()) << "a cancelled question marks the network changed";
    network->setDirty(false);
    flag = 0;
    knowledgeBase->FireNodeAfterQuestion(evidence, flag);
    EXPECT_TRUE(network->Dirty());

    // The node argument is passed by reference. The conclusion's NodeObject written by the handler
    // comes back as the conclusion's own shared pointer.
    std::shared_ptr<Node> hovered = evidence;
    knowledgeBase->FireNodeMouseMove(hovered);
    EXPECT_EQ(hovered, conclusion);
    // MouseMove doubles only argument 0, so x goes from 10 to 20 and y stays at the 20 it started
    // with.
    float x = 10, y = 20;
    knowledgeBase->FireNetworkMouseMove(x, y);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 20);

    // Without a handler every argument comes back as it went.
    connection.reset();
    // Six events reached the sink while it was connected: answer, after-precondition, question,
    // after-question, node mouse move and mouse move. Load is fired after the reset, so it is not
    // among them, and its cancel stays false.
    cancel = false;
    knowledgeBase->FireLoad(cancel);
    EXPECT_FALSE(cancel);
    EXPECT_EQ(sink->heard.size(), 6);
}

TEST_F(KnowledgeBaseObject, WindowMembersActOnTheMainWindow)
{
    const DispatchObject object = startWith(network)->dispatch();

    // Until basGlobal::MainWindowReady is set, a put to Status is dropped and the read gives an
    // empty string.
    object.put(kb::Status, QStringLiteral("early"));
    EXPECT_EQ(object.get(kb::Status), Variant(QString())) << "not before the window is ready";
    // With the global flag set, the next put reaches the window's status text.
    basGlobal::MainWindowReady = 1;
    object.put(kb::Status, QStringLiteral("ready"));
    EXPECT_EQ(window->status, QStringLiteral("ready"));

    // Without stored placement the window is centred on the screen at 12000 x 8000 twips.
    basGlobal::AutomationMode = true;
    // Showing the window leaves automation mode, and hiding it enters that mode again; hide is the
    // last call the window receives.
    object.put(kb::Visible, true);
    EXPECT_FALSE(basGlobal::AutomationMode);
    // Centring puts the left edge at (screen width − 12000) / 2 and the top at (screen height −
    // 8000) / 2. The expected 1680 and 1760 are those offsets for the screen size the test's UI
    // services report.
    EXPECT_EQ(window->shownAt, QRect(1680, 1760, 12000, 8000));
    object.put(kb::Visible, false);
    EXPECT_TRUE(basGlobal::AutomationMode);
    EXPECT_EQ(window->calls.last(), QStringLiteral("hide"));

    // Menu items: an empty collection at first; a new collection rebuilds the Tools menu, a
    // renamed item both menus, a changed cName neither.
    const DispatchObject items = DispatchObject::fromVariant(object.get(kb::MenuItems));
    // A fresh MenuItems collection has no items.
    EXPECT_EQ(countOf(items), 0);
    const DispatchObject item = createObject<MenuItem>();
    items.call(QStringLiteral("Add"), {item.toVariant()});
    // Earlier calls are cleared so the lists below hold only what follows. That is one Tools
    // rebuild for the collection put, nothing for the cName change, then a Tools and a Reports
    // rebuild for the Name change.
    window->calls.clear();
    object.put(kb::MenuItems, items.toVariant());
    item.put(QStringLiteral("cName"), QStringLiteral("Quiet"));
    EXPECT_EQ(window->calls, QStringList {QStringLiteral("PopulateToolsMenu")});
    item.put(QStringLiteral("Name"), QStringLiteral("Hello"));
    EXPECT_EQ(window->calls, QStringList({"PopulateToolsMenu", "PopulateToolsMenu", "PopulateReportsMenu"}));
    // The host's menu names follow the item's Name, not its cName.
    EXPECT_EQ(host().MenuItemNames(), QStringList {QStringLiteral("Hello")});

    // Quit asks for the shutdown only once the caller has its answer.
    window->calls.clear();
    // Quit returns before the window is told anything. The Unload call arrives only when queued
    // events are processed, so the caller gets its answer first.
    object.call(kb::Quit);
    EXPECT_TRUE(window->calls.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(window->calls, QStringList {QStringLiteral("Unload")});
}

TEST_F(KnowledgeBaseObject, PagesListTheOpenNetworksWithoutChangingTheShownOne)
{
    auto lower = clsNetwork::create();
    window = nullptr;
    const auto knowledgeBase = startWith(network);
    // Adding the second network under its GUID makes Pages report two entries and lets Item find
    // it by that GUID.
    window->diagram->Networks.Add(lower, lower->GUID());

    const DispatchObject pages = DispatchObject::fromVariant(knowledgeBase->dispatch().get(kb::Pages));
    EXPECT_EQ(countOf(pages), 2);
    const DispatchObject second = DispatchObject::fromVariant(pages.get(QStringLiteral("Item"), {lower->GUID()}));
    EXPECT_EQ(second.get(QStringLiteral("GUID")), Variant(lower->GUID()));
    // Reading Pages and an item from it must not switch the diagram's shown network.
    EXPECT_EQ(window->diagram->Network(), network);

    // AutoAnswer goes to every open network.
    knowledgeBase->setAutoAnswer(true);
    // The setter reaches the network that is not shown as well.
    EXPECT_TRUE(lower->AutoAnswer);

    // The latest last-modified date of the networks, in whichever form it was stored.
    network->setVersion(QStringLiteral("3/4/2001 5:06:07 PM"));
    lower->setVersion(QStringLiteral("2001-03-04 16:00:00"));
    EXPECT_EQ(knowledgeBase->LastModified(), QStringLiteral("3/4/2001 5:06:07 PM"));
    network->setVersion(QStringLiteral("not a date"));
    lower->setVersion(QStringLiteral("1899-12-31"));
    // Neither the unparseable text nor this stored value gives a date the getter reports, so the
    // result is an empty string.
    EXPECT_EQ(knowledgeBase->LastModified(), QString());
    knowledgeBase->setLastModified(QStringLiteral("12/25/2023 8:30 AM"));
    // The setter parses month/day/year text with an AM/PM time and stores it on the network in
    // year-month-day 24-hour form with seconds.
    EXPECT_EQ(network->Version(), QStringLiteral("2023-12-25 08:30:00"));
    // parse also accepts a day.month.year form with seconds.
    EXPECT_FALSE(lastmodified::parse(QStringLiteral("25.12.2023 08:30:00")).isNull());
}

TEST_F(KnowledgeBaseObject, TheApplicationObjectNamesTheHostAndListsNoDocuments)
{
    startWith(network);
    const DispatchObject application = host().application()->dispatch();
    EXPECT_EQ(application.get(QStringLiteral("Name")), Variant(platform::applicationTitle()));
    // The application object is its own Parent.
    EXPECT_EQ(DispatchObject::fromVariant(application.get(QStringLiteral("Parent"))), application);
    // Seen from the application, KnowledgeBase and Documents are both empty collections, even
    // though a knowledge base is current.
    EXPECT_EQ(countOf(DispatchObject::fromVariant(application.get(QStringLiteral("KnowledgeBase")))), 0);
    EXPECT_EQ(countOf(DispatchObject::fromVariant(application.get(QStringLiteral("Documents")))), 0);
    const DispatchObject editor = DispatchObject::fromVariant(application.get(QStringLiteral("VBE")));
    // Putting Visible on the VBE object shows the host's macro editor, and the next put hides it
    // again.
    editor.put(QStringLiteral("Visible"), true);
    EXPECT_TRUE(host().macroHost().editorVisible());
    editor.put(QStringLiteral("Visible"), false);
}

TEST_F(KnowledgeBaseObject, TheProgramsClassesAreCreatedByTheirProgIds)
{
    // While this scope lasts, registry reads and writes go to an in-memory registry, which the
    // check below reads back.
    platform::ScopedService<platform::Registry, platform::doubles::MemoryRegistry> registry;
    startWith(network);
    // Registration for the given program path writes a class entry under each ProgID; the
    // KnowledgeBase one is read back here.
    automation::registerProgramClasses(QStringLiteral("/opt/kelvane/kelvane"));
    EXPECT_EQ(registry->queryValue(platform::HKEY_CLASSES_ROOT, QStringLiteral("Kelvane.KnowledgeBase\\CLSID"), {}),
              QStringLiteral("{6CEDCB70-207F-42DA-A259-4E7F8F1B9092}"));
    auto& activator = platform::activator();

    const DispatchObject item = activator.createObject(QStringLiteral("Kelvane.MenuItem"));
    item.put(QStringLiteral("Name"), QStringLiteral("Hello"));
    // Setting Name on a MenuItem is read back through cName.
    EXPECT_EQ(item.get(QStringLiteral("cName")), Variant(QStringLiteral("Hello")));

    // A new knowledge base is one of its own; the application object is the program's.
    const DispatchObject created = activator.createObject(QStringLiteral("kelvane.knowledgebase"));
    EXPECT_NE(created.object(), host().current().get());
    EXPECT_EQ(created.get(QStringLiteral("EditMode")), Variant(false));
    const DispatchObject application = activator.createObject(QStringLiteral("Kelvane.CApplication"));
    EXPECT_EQ(application.object(), host().application().get());

    // An entry built by ProgID goes into a collection given to the clipboard. It carries action 2
    // and a node's view as Object. After Paste is set, item 1 still carries both; the node is
    // checked by GUID.
    const DispatchObject entry = activator.createObject(QStringLiteral("Kelvane.clsAction"));
    entry.put(QStringLiteral("action"), qint16(2));
    entry.put(QStringLiteral("Object"), viewOf<NodeObject>(test::nodeAt(*network, 1, 1)).toVariant());
    const DispatchObject clipboard = activator.createObject(QStringLiteral("Kelvane.clsClipboard"));
    auto actions = createObject<CollectionObject>();
    actions.call(QStringLiteral("Add"), {entry.toVariant()});
    clipboard.put(QStringLiteral("Actions"), actions.toVariant());
    clipboard.put(QStringLiteral("Paste"), true);
    const DispatchObject kept = DispatchObject::fromVariant(
        DispatchObject::fromVariant(clipboard.get(QStringLiteral("Actions"))).get(QStringLiteral("Item"), {1}));
    EXPECT_EQ(kept.get(QStringLiteral("action")), Variant(qint16(2)));
    EXPECT_EQ(DispatchObject::fromVariant(kept.get(QStringLiteral("Object"))).get(QStringLiteral("GUID")),
              Variant(test::nodeAt(*network, 1, 1)->GUID));
    // These classes can be created by ProgID. Kelvane.Node cannot, and asking for it raises
    // CantCreateObject.
    for (const char* progId : {"Kelvane.Property", "Kelvane.clsControl", "Kelvane.Page", "Kelvane.URI"})
        EXPECT_FALSE(activator.createObject(QString::fromLatin1(progId)).isNothing()) << progId;
    EXPECT_EQ(test::errorNumberOf([&] { activator.createObject(QStringLiteral("Kelvane.Node")); }), err::CantCreateObject);
}

TEST_F(KnowledgeBaseObject, TheDiagramsClipboardShowsWhatItRecordedAsNodesAndPages)
{
    const auto knowledgeBase = startWith(network);
    // The clipboard and its entry are built directly, as a one-node copy is recorded, and are then
    // viewed through ClipboardObject.
    const auto clipboard = std::make_shared<clsClipboard>();
    auto copy = std::make_shared<clsAction>();
    copy->action = clipboardentry::Copy;
    copy->ObjectType = clipboardentry::OneNode;
    copy->Object = Variant::fromObject(test::nodeAt(*network, 2, 1));
    copy->OriginalObject = Variant::fromObject(network);
    clipboard->Actions.Add(copy);

    const DispatchObject shown = viewOf<automation::ClipboardObject>(clipboard);
    const DispatchObject entry = DispatchObject::fromVariant(
        DispatchObject::fromVariant(shown.get(QStringLiteral("Actions"))).get(QStringLiteral("Item"), {1}));
    // Object and OriginalObject come back as views whose GUIDs are those of the node and of the
    // network.
    EXPECT_EQ(DispatchObject::fromVariant(entry.get(QStringLiteral("Object"))).get(QStringLiteral("GUID")),
              Variant(test::nodeAt(*network, 2, 1)->GUID));
    EXPECT_EQ(DispatchObject::fromVariant(entry.get(QStringLiteral("OriginalObject"))).get(QStringLiteral("GUID")),
              Variant(network->GUID()));
    // A page given back is kept as its network, as the diagram keeps it.
    entry.put(QStringLiteral("Object"), entry.get(QStringLiteral("OriginalObject")));
    EXPECT_EQ(copy->Object.object<clsNetwork>(), network);

    // The macro fills a clipboard with 45 entries, replaces the whole Actions collection with a
    // one-entry collection, then calls CheckLimit. Load is cancelled only if exactly one entry
    // remains and Paste is false. A true cancel shows that both classes can be created from script
    // and that the replacement collection took. The module's output is printed if the check fails.
    projectOf(knowledgeBase)->Project()->addModule(QStringLiteral("Module1"), QStringLiteral(R"(
        function KnowledgeBase_Load(e) {
            const clipboard = new clsClipboard();
            for (let i = 0; i < 45; ++i) {
                const entry = new clsAction();
                entry.action = 5;
                entry.NetworkGUID = KnowledgeBase.GUID;
                clipboard.Actions.Add(entry);
            }
            const entries = new Collection();
            entries.Add(new clsAction());
            clipboard.Actions = entries;
            clipboard.CheckLimit();
            e.Cancel = clipboard.Actions.Count == 1 && !clipboard.Paste;
        }
    )"));
    bool cancel = false;
    knowledgeBase->FireLoad(cancel);
    EXPECT_TRUE(cancel) << qPrintable(projectOf(knowledgeBase)->Project()->output().join(u'\n'));
}
