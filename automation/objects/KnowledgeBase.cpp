/*
 * Implements the automation document object. KnowledgeBase lazily creates a clsNetwork and
 * forwards most _KnowledgeBase properties to it, each wrapped in trapped or trappedVoid under
 * kModule and the member's name. Members that touch the diagram reach it through mainWindow() and
 * its ctlPelnet1, and handle a missing window separately. Opening and saving keep two names.
 * m_userDocument holds the file the user chose or allowed, and m_openedByMacro holds one that
 * macro code opened. requireLeaveToWrite asks before a running macro writes anywhere else.
 * Quitting and closing go through the host's shutdown request. Menu item collections are stored as
 * dispatch objects and filtered to MenuItem entries when read.
 */
#include "automation/objects/KnowledgeBase.h"

#include "automation/objects/AbstractKnowledgeBaseProject.h"
#include "automation/objects/CollectionObject.h"
#include "automation/objects/KnowledgeBaseSupport.h"
#include "automation/objects/KnowledgeBaseWindow.h"
#include "automation/objects/LastModifiedDate.h"
#include "automation/objects/LayerObject.h"
#include "automation/objects/MenuItem.h"
#include "automation/objects/PageObject.h"
#include "automation/objects/PropertyObject.h"
#include "automation/objects/ReportObject.h"
#include "diagram/ctlPelnet.h"
#include "model/ErrorTrap.h"
#include "model/Layer.h"
#include "model/Page.h"
#include "model/TextLabel.h"
#include "model/basGlobal.h"
#include "model/basLibrary.h"
#include "network/clsNetwork.h"
#include "platform/HostPath.h"
#include "platform/UiServices.h"
#include "platform/automation/EventConnection.h"
#include "shell/SettingValues.h"
#include "shell/ShellGlobals.h"

#include <QFileInfo>
#include <QScopedValueRollback>
#include <utility>

namespace kelvane {

using namespace automation;
using namespace knowledgebasesupport;

namespace {

// An empty name matches only another empty name. Other names are compared as absolute paths after
// hostPath, so a relative and an absolute name for the same file are equal.
bool sameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return a == b;
    return QFileInfo(platform::hostPath(a)).absoluteFilePath() == QFileInfo(platform::hostPath(b)).absoluteFilePath();
}

// A request of macro code refused again, unasked, in a run where the user refused one already.
class RefusedAgain : public RuntimeError {
public:
    using RuntimeError::RuntimeError;
};

// The body of a member macro code calls, which a request refused again ends without a word: a
// macro that retries in a loop fills no log.
template <class Body>
auto refusedAgainQuietly(Body&& body)
{
    // The lambda captures body by reference, so it must run within the caller's statement, as it
    // does when passed straight to trappedVoid. Only RefusedAgain is caught here; anything else
    // propagates to the caller.
    return [&body] {
        try {
            body();
        } catch (const RefusedAgain&) {
        }
    };
}

} // namespace

// Made through shared_ptr because dispatch() and several members call shared_from_this, which
// needs an owning shared_ptr.
std::shared_ptr<KnowledgeBase> KnowledgeBase::create()
{
    return std::shared_ptr<KnowledgeBase>(new KnowledgeBase());
}

// Each instance starts with a new GUID string of its own.
KnowledgeBase::KnowledgeBase()
    : m_guid(basLibrary::NewGUIDString())
{
}

KnowledgeBase::~KnowledgeBase() = default;

DispatchObject KnowledgeBase::dispatch()
{
    return dispatchOf(shared_from_this());
}

// Yields an empty DispatchObject when the pointer is null or holds some other
// AbstractKnowledgeBase.
DispatchObject KnowledgeBase::dispatchOf(const std::shared_ptr<AbstractKnowledgeBase>& knowledgeBase)
{
    const auto own = std::dynamic_pointer_cast<KnowledgeBase>(knowledgeBase);
    return own ? automation::dispatchOf(own) : DispatchObject();
}

// The project is fetched from the host on first need and then cached. Without a host it stays
// null, and later calls try again.
AbstractKnowledgeBaseProject* KnowledgeBase::documentProject()
{
    if (!m_project) {
        if (AbstractAutomationHost* host = automationHost())
            m_project = host->projectFor(*this);
    }
    return m_project.get();
}

// Spaces become underscores. An empty result, or one equal to the current name, is ignored, so the
// project hears of a rename, with the previous name, only on a real change.
void KnowledgeBase::setName(const QString& name)
{
    trappedVoid(kModule, "Name", [&] {
        const QString itemName = basLibrary::ReplaceAll(name, QStringLiteral(" "), QStringLiteral("_"));
        if (itemName.isEmpty() || itemName == m_itemName)
            return;
        const QString previous = std::exchange(m_itemName, itemName);
        if (AbstractKnowledgeBaseProject* project = documentProject())
            project->itemRenamed(previous);
    });
}

// --- The bound network -------------------------------------------------------------------------------

std::shared_ptr<AbstractNetwork> KnowledgeBase::Network()
{
    // The same network BoundNetwork returns, created on first use if needed.
    return BoundNetwork();
}

std::shared_ptr<clsNetwork> KnowledgeBase::BoundNetwork()
{
    // Creates an empty network on first use, so the getters below have one to read even before any
    // file is opened.
    if (!m_network)
        m_network = clsNetwork::create();
    return m_network;
}

// Gives every layer of the new network a back-pointer to this object. A null network is stored as
// given, and the next BoundNetwork call replaces it with a fresh one.
void KnowledgeBase::setNetwork(const std::shared_ptr<clsNetwork>& network)
{
    trappedVoid(kModule, "Network", [&] {
        m_network = network;
        if (!m_network)
            return;
        for (const auto& layer : m_network->Layers())
            layer->KnowledgeBase = shared_from_this();
    });
}

void KnowledgeBase::tieToDiagram()
{
    const auto network = BoundNetwork();
    // Binds the network to the window's diagram only while it has no parent display, so a network
    // already shown is not set again.
    if (network->ParentDisplay.expired()) {
        if (KnowledgeBaseWindow* window = mainWindow())
            window->ctlPelnet1().setNetwork(network);
    }
}

// Collects the diagram's non-null networks. With no window, or with none open, the bound network
// alone is returned, so callers get at least one.
std::vector<std::shared_ptr<clsNetwork>> KnowledgeBase::openNetworks()
{
    std::vector<std::shared_ptr<clsNetwork>> networks;
    if (KnowledgeBaseWindow* window = mainWindow()) {
        for (const auto& network : window->ctlPelnet1().Networks.Snapshot()) {
            if (network)
                networks.push_back(network);
        }
    }
    if (networks.empty())
        networks.push_back(BoundNetwork());
    return networks;
}

// --- _KnowledgeBase -------------------------------------------------------------------------------------

DispatchObject KnowledgeBase::ApcProject()
{
    AbstractKnowledgeBaseProject* project = documentProject();
    return project ? project->ApcProject() : DispatchObject();
}

void KnowledgeBase::setApcProject(const DispatchObject& project)
{
    trappedVoid(kModule, "ApcProject", [&] {
        if (AbstractKnowledgeBaseProject* own = documentProject())
            own->setApcProject(project);
    });
}

// Each open network's page is added once. Its GUID becomes its key unless that GUID is empty or
// already used; then the page goes in without a key. Two pages sharing a GUID both appear, but
// only the first can be found by key.
DispatchObject KnowledgeBase::Pages()
{
    return trapped(kModule, "Pages", createObject<CollectionObject>(), [&] {
        tieToDiagram();
        auto pages = std::make_shared<CollectionObject>();
        for (const auto& network : openNetworks()) {
            const auto page = network->Page();
            const QString key = page->GUID();
            pages->Add(viewOf<PageObject>(page).toVariant(),
                       key.isEmpty() || pages->items().Contains(key) ? Variant() : Variant(key));
        }
        return automation::dispatchOf(pages);
    });
}

DispatchObject KnowledgeBase::Properties()
{
    return trapped(kModule, "Properties", createObject<CollectionObject>(),
                   [&] { return CollectionObject::of<PropertyObject>(BoundNetwork()->Properties); });
}

// Replaces the network's property list with the models behind the collection's PropertyObject
// entries.
void KnowledgeBase::setProperties(const DispatchObject& properties)
{
    trappedVoid(kModule, "Properties",
                [&] { BoundNetwork()->Properties = CollectionObject::modelsOf<PropertyObject>(properties); });
}

QString KnowledgeBase::FileName()
{
    return trapped(kModule, "FileName", QString(), [&] { return BoundNetwork()->FileName(); });
}

void KnowledgeBase::setFileName(const QString& fileName)
{
    // Leave is asked before the name changes, so a refusal keeps the old name. A repeated refusal
    // ends silently.
    trappedVoid(kModule, "FileName", refusedAgainQuietly([&] {
        requireLeaveToWrite(fileName);
        BoundNetwork()->setFileName(fileName);
    }));
}

void KnowledgeBase::requireLeaveToWrite(const QString& fileName)
{
    // Macros come with documents: one may not write over the user's other files unasked, nor
    // over a file it opened itself.
    AbstractAutomationHost* host = automationHost();
    // Leave is asked only while macro code runs, and only for a non-empty name other than the
    // user's document. A macro saving over the user's own file is not asked about.
    if (!host || !host->macroCodeRunning() || fileName.isEmpty() || sameFile(fileName, m_userDocument))
        return;
    const QString refused = QStringLiteral("The macro was not allowed to save the knowledge base as %1.").arg(fileName);
    switch (host->askLeaveForMacro(
        QStringLiteral("A macro of this knowledge base wants to save it as\r%1\rDo you allow it?").arg(fileName))) {
    case AbstractAutomationHost::MacroLeave::Given: break;
    // After a first refusal in this run, the host answers RefusedEarlier, and the error comes back
    // as RefusedAgain, which refusedAgainQuietly swallows.
    case AbstractAutomationHost::MacroLeave::Refused: raiseError(err::PathFileAccess, refused);
    case AbstractAutomationHost::MacroLeave::RefusedEarlier: throw RefusedAgain(err::PathFileAccess, refused);
    }
    // Once leave is given, this name counts as the user's document, so the same macro writing here
    // again is not asked a second time.
    m_userDocument = fileName;
}

void KnowledgeBase::OpenFile()
{
    QString fileName;
    OpenFile(fileName);
}

// strFileName is passed by reference: on return it holds the name actually used.
void KnowledgeBase::OpenFile(QString& strFileName)
{
    trappedVoid(kModule, "OpenFile", [&] { OpenFileChecked(strFileName); });
}

void KnowledgeBase::OpenFileChecked(QString& strFileName)
{
    // Opening during a consultation step is refused before anything is changed.
    if (const AbstractAutomationHost* host = automationHost(); host && host->consultationStepUnderWay())
        raiseError(err::InvalidProcedureCall,
                   QStringLiteral("No knowledge base can be opened while a step of the consultation is under way."));
    // An empty name reopens the current file.
    if (strFileName.isEmpty())
        strFileName = BoundNetwork()->FileName();
    platform::ui().yield();
    // A document macro code opens is not one the user chose.
    const bool chosenByUser = !macroCodeRunning();
    KnowledgeBaseWindow* window = mainWindow();
    // Without a window there is no diagram to load into: only the name is set, and no Load event
    // fires.
    if (!window) {
        BoundNetwork()->setFileName(strFileName);
        if (chosenByUser)
            m_userDocument = strFileName;
        Refresh();
        return;
    }
    // The document is opened aside: one that cannot be opened whole leaves the open one, its
    // name and its macro project as they were.
    ctlPelnet opened;
    opened.ParentForm = window->ctlPelnet1().ParentForm;
    opened.Network()->setFileName(strFileName);
    // An empty name fails here too, with the same error as a failed load.
    if (strFileName.isEmpty() || !opened.FileOpen(window->ProgressBar1()))
        raiseError(err::PathFileAccess, strFileName + QStringLiteral(" could not be opened."));
    // The open document's macro project goes with it: typed macros are not let go unasked.
    if (AbstractKnowledgeBaseProject* project = documentProject(); project && !project->QueryUnload())
        raiseError(err::InvalidProcedureCall,
                   strFileName + QStringLiteral(" was not opened: the changes to the macros of the open knowledge base were kept."));
    // Only after the load and the project's consent does the window take the document. setNetwork
    // then gives the new network's layers their back-pointer.
    window->ctlPelnet1().TakeDocument(opened);
    setNetwork(window->ctlPelnet1().Network());
    if (chosenByUser)
        m_userDocument = strFileName;
    // A user's open clears the macro-opened name; a macro's open records it.
    m_openedByMacro = chosenByUser ? QString() : strFileName;
    window->showDocumentCaption();
    // The document's own macro project, as the window's open gives it.
    if (AbstractKnowledgeBaseProject* project = documentProject())
        project->documentOpened(strFileName);
    Refresh();
    // A Load handler that opens a document does not start another Load.
    if (!m_loadUnderWay) {
        bool cancel = false;
        FireLoad(cancel);
    }
}

void KnowledgeBase::SaveFile()
{
    QString fileName;
    SaveFile(fileName);
}

void KnowledgeBase::SaveFile(QString& strFileName)
{
    trappedVoid(kModule, "SaveFile", refusedAgainQuietly([&] { SaveFileChecked(strFileName); }));
}

void KnowledgeBase::SaveFileChecked(QString& strFileName)
{
    // An empty name means the current file. With no window, or still no name, saving fails with
    // PathFileAccess.
    const auto network = BoundNetwork();
    if (strFileName.isEmpty())
        strFileName = network->FileName();
    KnowledgeBaseWindow* window = mainWindow();
    bool saved = false;
    if (window && !strFileName.isEmpty()) {
        requireLeaveToWrite(strFileName);
        // Under another name, as the window's Save As: the macro project goes with the document.
        saved = strFileName == network->FileName() ? window->ctlPelnet1().FileSave() : window->SaveDocumentAs(strFileName);
    }
    if (!saved)
        raiseError(err::PathFileAccess, strFileName + QStringLiteral(" could not be saved."));
    Refresh();
}

QString KnowledgeBase::OpenedByMacro()
{
    // The macro-opened file counts only while it is still the bound network's file, and only until
    // the user has chosen or allowed it. Otherwise the result is empty.
    const bool stillOpen = !m_openedByMacro.isEmpty() && sameFile(BoundNetwork()->FileName(), m_openedByMacro);
    return stillOpen && !sameFile(m_openedByMacro, m_userDocument) ? m_openedByMacro : QString();
}

bool KnowledgeBase::MayWriteOver(const QString& fileName)
{
    const QString opened = OpenedByMacro();
    // Any file other than the one a macro opened may be written without asking.
    if (opened.isEmpty() || !sameFile(fileName, opened))
        return true;
    const int answer = platform::ui().messageBox(
        QStringLiteral("%1 was opened by a macro of this knowledge base, not by you.\rDo you want to save the knowledge "
                       "base over it?")
            .arg(fileName),
        platform::msgbox::YesNo | platform::msgbox::Exclamation | platform::msgbox::DefaultButton2,
        platform::applicationTitle());
    // No, the default button, returns false. Yes makes the file the user's document, so later
    // saves there are not asked about.
    if (answer != platform::msgbox::Yes)
        return false;
    m_userDocument = fileName;
    return true;
}

DispatchObject KnowledgeBase::Layers()
{
    return trapped(kModule, "Layers", createObject<CollectionObject>(),
                   [&] { return CollectionObject::of<LayerObject>(BoundNetwork()->Layers()); });
}

DispatchObject KnowledgeBase::Report()
{
    return trapped(kModule, "Report", DispatchObject(), [&] {
        // Each call builds a new Report tied to this knowledge base.
        auto report = std::make_shared<kelvane::Report>();
        report->KnowledgeBase = shared_from_this();
        return viewOf<ReportObject>(report);
    });
}

void KnowledgeBase::Refresh()
{
    trappedVoid(kModule, "Refresh", [&] {
        KnowledgeBaseWindow* window = mainWindow();
        // Redraws only when MainWindowReady is 1 and a window exists. The project then follows the
        // name either way.
        if (basGlobal::MainWindowReady == 1 && window)
            window->ctlPelnet1().DrawNetwork();
        if (AbstractKnowledgeBaseProject* project = documentProject())
            project->followName();
    });
}

void KnowledgeBase::AddLayer()
{
    trappedVoid(kModule, "AddLayer", [&] {
        const auto network = BoundNetwork();
        network->AddLayer();
        // setNetwork runs after AddLayer so that the new layer gets its back-pointer to this
        // object.
        setNetwork(network);
    });
}

void KnowledgeBase::setTooltipText(const QString& text)
{
    trappedVoid(kModule, "TooltipText", [&] { BoundNetwork()->TooltipText = text; });
}

void KnowledgeBase::setBackColour(qint32 colour)
{
    trappedVoid(kModule, "BackColour", [&] { BoundNetwork()->BackColour = colour; });
}

void KnowledgeBase::setNodeColour(qint32 colour)
{
    trappedVoid(kModule, "NodeColour", [&] { BoundNetwork()->NodeColour = colour; });
}

void KnowledgeBase::setHighlightColour(qint32 colour)
{
    trappedVoid(kModule, "HighlightColour", [&] { BoundNetwork()->HighlightColour = colour; });
}

void KnowledgeBase::setShadowColour(qint32 colour)
{
    trappedVoid(kModule, "ShadowColour", [&] { BoundNetwork()->ShadowColour = colour; });
}

QString KnowledgeBase::Status()
{
    return trapped(kModule, "Status", QString(), [&] {
        KnowledgeBaseWindow* window = mainWindow();
        // Empty until the window is ready; the setter below ignores text in the same case.
        return basGlobal::MainWindowReady == 1 && window ? window->StatusText() : QString();
    });
}

void KnowledgeBase::setStatus(const QString& text)
{
    trappedVoid(kModule, "Status", [&] {
        if (KnowledgeBaseWindow* window = mainWindow(); basGlobal::MainWindowReady == 1 && window)
            window->setStatusText(text);
    });
}

QString KnowledgeBase::KBName()
{
    return trapped(kModule, "KBName", QString(), [&] { return BoundNetwork()->Name()->Text(); });
}

void KnowledgeBase::setKBName(const QString& text)
{
    trappedVoid(kModule, "KBName", [&] { BoundNetwork()->Name()->setText(text); });
}

QString KnowledgeBase::KBDescription()
{
    return trapped(kModule, "KBDescription", QString(), [&] { return BoundNetwork()->KBDescription()->Text(); });
}

void KnowledgeBase::setKBDescription(const QString& text)
{
    trappedVoid(kModule, "KBDescription", [&] { BoundNetwork()->KBDescription()->setText(text); });
}

QString KnowledgeBase::Author()
{
    return trapped(kModule, "Author", QString(), [&] { return BoundNetwork()->Author()->Text(); });
}

void KnowledgeBase::setAuthor(const QString& text)
{
    trappedVoid(kModule, "Author", [&] { BoundNetwork()->Author()->setText(text); });
}

QString KnowledgeBase::Copyright()
{
    return trapped(kModule, "Copyright", QString(), [&] { return BoundNetwork()->Copyright()->Text(); });
}

void KnowledgeBase::setCopyright(const QString& text)
{
    trappedVoid(kModule, "Copyright", [&] { BoundNetwork()->Copyright()->setText(text); });
}

DispatchObject KnowledgeBase::MenuItems()
{
    // Created on first read and then kept, so items that macro code adds to the returned
    // collection stay in it.
    if (m_menuItems.isNothing())
        m_menuItems = createObject<CollectionObject>();
    return m_menuItems;
}

void KnowledgeBase::setMenuItems(const DispatchObject& items)
{
    trappedVoid(kModule, "MenuItems", [&] {
        // Accepts Nothing or a CollectionObject; anything else raises TypeMismatch before anything
        // is stored. The tools menu is rebuilt afterwards.
        if (!items.isNothing() && !qobject_cast<CollectionObject*>(items.object()))
            raiseError(err::TypeMismatch);
        m_menuItems = items;
        rebuildMenus(true);
    });
}

DispatchObject KnowledgeBase::ReportMenuItems()
{
    if (m_reportMenuItems.isNothing())
        m_reportMenuItems = createObject<CollectionObject>();
    return m_reportMenuItems;
}

void KnowledgeBase::setReportMenuItems(const DispatchObject& items)
{
    trappedVoid(kModule, "ReportMenuItems", [&] {
        if (!items.isNothing() && !qobject_cast<CollectionObject*>(items.object()))
            raiseError(err::TypeMismatch);
        m_reportMenuItems = items;
        rebuildMenus(false);
    });
}

void KnowledgeBase::rebuildMenus(bool tools)
{
    if (KnowledgeBaseWindow* window = mainWindow()) {
        if (tools)
            window->PopulateToolsMenu();
        else
            window->PopulateReportsMenu();
    }
}

void KnowledgeBase::Quit()
{
    QuitThen({});
}

void KnowledgeBase::QuitThen(ShutdownDone done)
{
    // The flag is set even when no window is asked to shut down. Without a host window, done is
    // called at once with false.
    m_quitRequested = true;
    // The shutdown runs once the caller has its answer; a veto keeps the program running.
    if (AbstractAutomationHost* host = automationHost(); host && host->window())
        host->requestShutdown(std::move(done), AbstractAutomationHost::ShutdownWhen::Later);
    else if (done)
        done(false, {});
}

qint16 KnowledgeBase::NetworkType()
{
    return trapped(kModule, "NetworkType", qint16(0), [&] { return BoundNetwork()->NetworkType; });
}

void KnowledgeBase::CloseFile()
{
    CloseFileThen({});
}

void KnowledgeBase::CloseFileThen(ShutdownDone done)
{
    trappedVoid(kModule, "CloseFile", [&] {
        AbstractAutomationHost* host = automationHost();
        KnowledgeBaseWindow* window = mainWindow();
        // With a window showing the bound network, the close becomes a shutdown request, carried
        // out as soon as it is safe.
        if (host && window && !BoundNetwork()->ParentDisplay.expired() && window->ctlPelnet1().ParentForm) {
            // The project goes with the window; a refused shutdown keeps both.
            std::weak_ptr<KnowledgeBase> self = shared_from_this();
            host->requestShutdown(
                [self, done = std::move(done)](bool ended, const QStringList& unshown) {
                    if (const auto knowledgeBase = self.lock(); knowledgeBase && ended)
                        knowledgeBase->closeProject();
                    if (done)
                        done(ended, unshown);
                },
                AbstractAutomationHost::ShutdownWhen::AsSoonAsSafe);
            return;
        }
        // Typed macros are not let go unasked: Cancel keeps the project.
        if (AbstractKnowledgeBaseProject* project = documentProject(); !project || project->QueryUnload())
            closeProject();
        if (done)
            done(false, {});
    });
}

void KnowledgeBase::closeProject()
{
    if (AbstractKnowledgeBaseProject* project = documentProject())
        project->CloseProject();
}

bool KnowledgeBase::Visible() const
{
    // Reads the global automation mode, which setVisible sets to the inverse of visible.
    return !basGlobal::AutomationMode;
}

void KnowledgeBase::setVisible(bool visible)
{
    trappedVoid(kModule, "Visible", [&] {
        basGlobal::AutomationMode = !visible;
        KnowledgeBaseWindow* window = mainWindow();
        if (!window)
            return;
        // Hiding only hides the window. Showing also marks it ready unless it is still loading,
        // then places it from the saved settings.
        if (!visible) {
            window->hide();
            return;
        }
        // A window shown to the user is ready, whether or not its load opened a document.
        if (!window->loading())
            basGlobal::MainWindowReady = 1;
        const QSize screen = platform::ui().screenSizeTwips();
        const double width = settingvalues::readSingle(QStringLiteral("MainWidth"), 12000);
        const double height = settingvalues::readSingle(QStringLiteral("MainHeight"), 8000);
        // Without saved values the window is centred. On a 19200×10800-twip screen: left =
        // (19200−12000)/2 = 3600 and top = (10800−8000)/2 = 1400.
        const double left = settingvalues::readSingle(QStringLiteral("MainLeft"), (screen.width() - width) / 2);
        const double top = settingvalues::readSingle(QStringLiteral("MainTop"), (screen.height() - height) / 2);
        window->showAt(QRectF(left, top, width, height).toRect());
    });
}

bool KnowledgeBase::AutoAnswer()
{
    return trapped(kModule, "AutoAnswer", false, [&] { return BoundNetwork()->AutoAnswer; });
}

void KnowledgeBase::setAutoAnswer(bool value)
{
    trappedVoid(kModule, "AutoAnswer", [&] {
        // Set on the bound network and on every open one; the bound network may be among them.
        BoundNetwork()->AutoAnswer = value;
        for (const auto& network : openNetworks())
            network->AutoAnswer = value;
    });
}

bool KnowledgeBase::ShowAnswer()
{
    return trapped(kModule, "ShowAnswer", false, [&] { return BoundNetwork()->ShowAnswer; });
}

void KnowledgeBase::setShowAnswer(bool value)
{
    trappedVoid(kModule, "ShowAnswer", [&] {
        BoundNetwork()->ShowAnswer = value;
        for (const auto& network : openNetworks())
            network->ShowAnswer = value;
    });
}

QString KnowledgeBase::ScenarioName()
{
    return trapped(kModule, "ScenarioName", QString(), [&] { return BoundNetwork()->ScenarioName(); });
}

void KnowledgeBase::setScenarioName(const QString& text)
{
    trappedVoid(kModule, "ScenarioName", [&] { BoundNetwork()->setScenarioName(text); });
}

QString KnowledgeBase::ScenarioDescription()
{
    return trapped(kModule, "ScenarioDescription", QString(), [&] { return BoundNetwork()->Description; });
}

void KnowledgeBase::setScenarioDescription(const QString& text)
{
    trappedVoid(kModule, "ScenarioDescription", [&] { BoundNetwork()->Description = text; });
}

QString KnowledgeBase::LastModified()
{
    return trapped(kModule, "LastModified", QString(), [&] {
        // The start date means only later dates count. Ties keep the first network with that date,
        // and the text is returned as stored. If no version parses, the result is empty.
        QDateTime latest(QDate(1900, 1, 1), QTime(0, 0));
        QString result;
        for (const auto& network : openNetworks()) {
            const QString text = network->Version();
            const QDateTime when = lastmodified::parse(text);
            if (when.isValid() && latest.secsTo(when) > 0) {
                latest = when;
                result = text;
            }
        }
        return result;
    });
}

void KnowledgeBase::setLastModified(const QString& text)
{
    trappedVoid(kModule, "LastModified", [&] {
        const QDateTime when = lastmodified::parse(text);
        // A parseable date is stored in the normalised format; other text is stored as given.
        BoundNetwork()->setVersion(when.isValid() ? lastmodified::format(when) : text);
    });
}

// --- Menu items ------------------------------------------------------------------------------------------

std::vector<DispatchObject> KnowledgeBase::menuItemsIn(const DispatchObject& collection)
{
    std::vector<DispatchObject> items;
    // A collection that is not a CollectionObject yields nothing, and its non-MenuItem entries are
    // skipped.
    if (const auto* list = qobject_cast<const CollectionObject*>(collection.object())) {
        for (const Variant& item : list->items()) {
            if (objectIn<MenuItem>(item))
                items.push_back(DispatchObject::fromVariant(item));
        }
    }
    return items;
}

QStringList KnowledgeBase::MenuItemNames()
{
    QStringList names;
    for (const DispatchObject& item : menuItemsIn(m_menuItems))
        names << qobject_cast<MenuItem*>(item.object())->Name();
    return names;
}

QStringList KnowledgeBase::ReportMenuItemNames()
{
    QStringList names;
    for (const DispatchObject& item : menuItemsIn(m_reportMenuItems))
        names << qobject_cast<MenuItem*>(item.object())->Name();
    return names;
}

std::vector<DispatchObject> KnowledgeBase::MenuItemsNamed(const QString& name)
{
    std::vector<DispatchObject> named;
    // Searches the tools items first, then the report items, and returns every item with that
    // name.
    for (const DispatchObject& collection : {m_menuItems, m_reportMenuItems}) {
        for (const DispatchObject& item : menuItemsIn(collection)) {
            if (qobject_cast<MenuItem*>(item.object())->Name() == name)
                named.push_back(item);
        }
    }
    return named;
}

} // namespace kelvane
