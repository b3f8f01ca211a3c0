/*
 * Implements the automation host and its installation. The host keeps the program's one live
 * knowledge base in basGlobal::CurrentKnowledgeBase: live() makes it when needed, setLive() swaps
 * it (first asking about the old macro project), and the shell's calls are passed to the current
 * knowledge base and its KnowledgeBaseProject. Two event adapters send the diagram's and the
 * consultation's events to live(). Notices about foreign entries are held while a client's call is
 * served and shown later from the event loop. AutomationInstallation puts the host, the adapters
 * and a HiddenProgramUi into the services for its lifetime and restores the earlier ones in its
 * destructor.
 */
#include "automation/macros/AutomationHost.h"

#include "automation/macros/APCIntegration.h"
#include "automation/macros/CApplication.h"
#include "automation/macros/HiddenProgramUi.h"
#include "automation/objects/KnowledgeBase.h"
#include "automation/macros/KnowledgeBaseProject.h"
#include "automation/objects/KnowledgeBaseWindow.h"
#include "automation/macros/MainWindowAdapter.h"
#include "automation/macros/ProgramClasses.h"
#include "consult/AbstractConsultationEvents.h"
#include "consult/ConsultationDialog.h"
#include "diagram/AbstractKnowledgeBaseEvents.h"
#include "diagram/ctlPelnet.h"
#include "model/ErrorTrap.h"
#include "model/basGlobal.h"
#include "platform/HostPath.h"
#include "platform/UiServices.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QShortcut>
#include <QTimer>

namespace kelvane {

namespace {

constexpr const char* kModule = "AutomationHost";

void showNotice(const QString& text)
{
    platform::ui().messageBox(text, platform::msgbox::Information, platform::applicationTitle());
}

// The diagram's pointer events, raised on the live knowledge base.
class LiveDiagramEvents : public AbstractKnowledgeBaseEvents {
public:
    explicit LiveDiagramEvents(AutomationHost& host) : m_host(host) {}
    // Each event goes to live(), so an event raised while no document is open makes and installs a
    // new knowledge base.
    void FireNetworkMouseMove(float& X, float& Y) override { m_host.live()->FireNetworkMouseMove(X, Y); }
    void FireNodeMouseMove(std::shared_ptr<Node>& node) override { m_host.live()->FireNodeMouseMove(node); }
    void FireLinkMouseMove(std::shared_ptr<Link>& link) override { m_host.live()->FireLinkMouseMove(link); }
    void FireNetworkMouseClick(qint16& Button) override { m_host.live()->FireNetworkMouseClick(Button); }
    void FireNodeMouseClick(qint16& Button, std::shared_ptr<Node>& node) override
    {
        m_host.live()->FireNodeMouseClick(Button, node);
    }
    void FireLinkMouseClick(qint16& Button, std::shared_ptr<Link>& link) override
    {
        m_host.live()->FireLinkMouseClick(Button, link);
    }

private:
    AutomationHost& m_host;
};

// The consultation's step events, raised on the live knowledge base, each counted as a step
// under way while it is raised.
class LiveConsultationEvents : public AbstractConsultationEvents {
public:
    explicit LiveConsultationEvents(AutomationHost& host) : m_host(host) {}
    void FireNodePrecondition(const std::shared_ptr<Node>& node, bool& Cancel) override
    {
        step([&](KnowledgeBase& live) { live.FireNodePrecondition(node, Cancel); });
    }
    void FireNodeQuestion(const std::shared_ptr<Node>& node, bool& Cancel) override
    {
        step([&](KnowledgeBase& live) { live.FireNodeQuestion(node, Cancel); });
    }
    void FireNodeAnswer(const std::shared_ptr<Node>& node, bool& Cancel) override
    {
        step([&](KnowledgeBase& live) { live.FireNodeAnswer(node, Cancel); });
    }
    void FireNodeAfterPrecondition(const std::shared_ptr<Node>& node, qint16& flag) override
    {
        step([&](KnowledgeBase& live) { live.FireNodeAfterPrecondition(node, flag); });
    }
    void FireNodeAfterQuestion(const std::shared_ptr<Node>& node, qint16& flag) override
    {
        step([&](KnowledgeBase& live) { live.FireNodeAfterQuestion(node, flag); });
    }
    void FireNodeAfterAnswer(const std::shared_ptr<Node>& node, qint16& flag) override
    {
        step([&](KnowledgeBase& live) { live.FireNodeAfterAnswer(node, flag); });
    }

private:
    // The step counter goes up before the event is raised, and the scope guard lowers it even when
    // raising throws. consultationStepUnderWay() depends on the count staying balanced.
    template <class Raise>
    void step(Raise&& raise)
    {
        m_host.beginConsultationStep();
        const auto ended = qScopeGuard([&] { m_host.endConsultationStep(); });
        raise(*m_host.live());
    }

    AutomationHost& m_host;
};

} // namespace

// m_macroHost is declared before m_application, so the CApplication is built on an APCIntegration
// that already exists.
AutomationHost::AutomationHost(std::chrono::milliseconds scriptTimeLimit)
    : m_macroHost(std::make_unique<APCIntegration>(scriptTimeLimit))
    , m_application(std::make_shared<CApplication>(*m_macroHost))
{
    // Reads current() on every call, so the editor follows whichever knowledge base is live. It
    // gives null when none is live or it has no project.
    m_macroHost->setProjectSource([this] {
        const KnowledgeBaseProject* project = projectOf(current());
        return project ? project->Project() : nullptr;
    });
    // The project carried by the signal is not used: the project of the knowledge base live at the
    // time of the request is the one saved.
    connect(m_macroHost.get(), &APCIntegration::saveRequested, this, [this] {
        if (KnowledgeBaseProject* project = projectOf(current()))
            project->ApcProject_Save();
    });
}

AutomationHost::~AutomationHost() = default;

bool AutomationHost::consultationStepUnderWay() const
{
    // Without a window, only the step counter counts; with one, any loaded consultation dialog of
    // the window's widget also counts.
    return m_consultationSteps > 0 || (m_window && !ConsultationDialog::loadedDialogs(m_window->widget()).isEmpty());
}

bool AutomationHost::macroCodeRunning() const
{
    return m_macroHost->macroCodeRunning();
}

AbstractAutomationHost::MacroLeave AutomationHost::askLeaveForMacro(const QString& question)
{
    return m_macroHost->askLeave(question);
}

void AutomationHost::requestShutdown(ShutdownDone done, ShutdownWhen when)
{
    m_shutdown.request(std::move(done), when);
}

std::unique_ptr<AbstractKnowledgeBaseProject> AutomationHost::projectFor(KnowledgeBase& knowledgeBase)
{
    return std::make_unique<KnowledgeBaseProject>(*this, knowledgeBase);
}

std::shared_ptr<KnowledgeBase> AutomationHost::current() const
{
    // When the global holds no KnowledgeBase, or an object of another type, this reports none, and
    // live() then puts a new one in its place.
    return std::dynamic_pointer_cast<KnowledgeBase>(basGlobal::CurrentKnowledgeBase);
}

std::shared_ptr<KnowledgeBase> AutomationHost::live()
{
    auto knowledgeBase = current();
    if (!knowledgeBase) {
        knowledgeBase = KnowledgeBase::create();
        // The new knowledge base is bound to the diagram's network only once startFor has set a
        // window; before that it has no network.
        if (m_window)
            trappedVoid(kModule, "live", [&] { knowledgeBase->setNetwork(m_window->ctlPelnet1().Network()); });
        basGlobal::CurrentKnowledgeBase = knowledgeBase;
    }
    // Runs on every call, but noteLive emits liveChanged only when the live object differs from
    // the one last seen.
    noteLive();
    return knowledgeBase;
}

void AutomationHost::setLive(const std::shared_ptr<KnowledgeBase>& knowledgeBase)
{
    const auto previous = current();
    // The old project is asked about and closed only when the live object really changes; setting
    // the same one again keeps its project. If the user cancels in QueryUnload, the old knowledge
    // base stays live and the new one is dropped.
    if (KnowledgeBaseProject* project = previous != knowledgeBase ? projectOf(previous) : nullptr) {
        if (!project->QueryUnload())
            return;
        project->CloseProject();
    }
    basGlobal::CurrentKnowledgeBase = knowledgeBase;
    noteLive();
}

void AutomationHost::noteLive()
{
    const auto now = current();
    // m_lastLive is weak: if the last live object has been destroyed, lock() gives null. Going
    // from that state to no knowledge base emits nothing.
    if (now == m_lastLive.lock())
        return;
    m_lastLive = now;
    Q_EMIT liveChanged();
}

void AutomationHost::startFor(std::unique_ptr<KnowledgeBaseWindow> window)
{
    m_window = std::move(window);
    // The macro host is initialised before the shortcut is made, so ShowIDE already has a parent
    // window. ApplicationShortcut makes Alt+F11 work from every window of the program. Using the
    // host as the context object ends the connection when the host is deleted.
    m_macroHost->Initialize(m_application->dispatch(), &m_window->widget());
    auto* showEditor = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F11), &m_window->widget());
    showEditor->setContext(Qt::ApplicationShortcut);
    connect(showEditor, &QShortcut::activated, m_macroHost.get(), [host = m_macroHost.get()] { host->ShowIDE(); });
}

void AutomationHost::StartMacroHost(frmNavigate& mainWindow)
{
    startFor(std::make_unique<MainWindowAdapter>(mainWindow));
}

void AutomationHost::CreateKnowledgeBase(const std::shared_ptr<clsNetwork>& network, const QString& documentPath)
{
    const auto knowledgeBase = KnowledgeBase::create();
    knowledgeBase->setNetwork(network);
    knowledgeBase->setUserDocument(documentPath);
    // The project is opened and connected before setLive, so the new knowledge base's macros are
    // ready once it is live. If setLive is cancelled, the new knowledge base with its opened
    // project is simply not adopted.
    if (KnowledgeBaseProject* project = projectOf(knowledgeBase)) {
        project->OpenProject(documentPath, true);
        project->Class_Connect();
    }
    setLive(knowledgeBase);
}

void AutomationHost::ReleaseKnowledgeBase()
{
    // The project is closed without asking, unlike setLive, and the global is cleared even when
    // nothing was open.
    if (KnowledgeBaseProject* project = projectOf(current()))
        project->CloseProject();
    basGlobal::CurrentKnowledgeBase.reset();
    noteLive();
}

std::optional<QString> AutomationHost::SaveProject(const QString& writtenAt, const QString& documentPath)
{
    KnowledgeBaseProject* project = projectOf(current());
    // The editor's text is committed first so the written project includes unsaved edits. The
    // commit also happens when there is no project, and the result is then nullopt.
    m_macroHost->commitEditor();
    return project ? project->WriteProject(writtenAt, documentPath) : std::nullopt;
}

bool AutomationHost::QueryUnload()
{
    KnowledgeBaseProject* project = projectOf(current());
    // With no project there is nothing to ask about, so unloading may go on.
    return !project || project->QueryUnload();
}

QString AutomationHost::DocumentOpenedByMacro()
{
    const auto knowledgeBase = current();
    return knowledgeBase ? knowledgeBase->OpenedByMacro() : QString();
}

bool AutomationHost::MayWriteOver(const QString& path)
{
    const auto knowledgeBase = current();
    return !knowledgeBase || knowledgeBase->MayWriteOver(path);
}

void AutomationHost::tellForeignEntriesOnce(const QString& documentPath, bool macros)
{
    // The key is the absolute path after hostPath, so two spellings of the same file, such as
    // "dir/../kb" and "kb", get only one notice.
    const QString document = QFileInfo(platform::hostPath(documentPath)).absoluteFilePath();
    if (m_toldForeign.contains(document))
        return;
    m_toldForeign.insert(document);
    const QString notice =
        macros ? QStringLiteral("This knowledge base carries macros of another kind. They are kept with it, but they are not run.")
               : QStringLiteral("This knowledge base holds data that another program stored in it. The data is kept with "
                                "it, but not used.");
    // While any hold is open, the notice is queued instead of opening a box inside the client's
    // call.
    if (m_noticeHolds > 0)
        m_heldNotices << notice;
    else
        showNotice(notice);
}

void AutomationHost::releaseNotices()
{
    // Only the outermost release shows the notices. For example, after hold, hold, release the
    // count is 1 and the function returns; the next release brings it to 0 and the notices are
    // posted. std::exchange empties the queue, so notices held later start from an empty list.
    if (--m_noticeHolds > 0 || m_heldNotices.isEmpty())
        return;
    // From the event loop: the call that held them has returned and its answer is sent.
    QTimer::singleShot(0, this, [notices = std::exchange(m_heldNotices, {})] {
        for (const QString& notice : notices)
            showNotice(notice);
    });
}

void AutomationHost::OpenProject(const QString& documentPath)
{
    // The window saved the document there, as the user (or a macro with the user's leave) chose.
    if (const auto knowledgeBase = current()) {
        // With no live knowledge base, the saved path is not recorded anywhere.
        knowledgeBase->setUserDocument(documentPath);
        if (KnowledgeBaseProject* project = projectOf(knowledgeBase))
            project->ReopenProject(documentPath);
    }
}

void AutomationHost::FireLoad(bool& Cancel)
{
    live()->FireLoad(Cancel);
}

void AutomationHost::FireUnload(bool& Cancel)
{
    // The shell's unload is raised on the knowledge base as its BeforeClose event.
    live()->FireBeforeClose(Cancel);
}

QStringList AutomationHost::MenuItemNames()
{
    const auto knowledgeBase = current();
    return knowledgeBase ? knowledgeBase->MenuItemNames() : QStringList();
}

QStringList AutomationHost::ReportMenuItemNames()
{
    const auto knowledgeBase = current();
    return knowledgeBase ? knowledgeBase->ReportMenuItemNames() : QStringList();
}

void AutomationHost::FireMenuClick(const QString& identifier)
{
    const auto knowledgeBase = current();
    if (!knowledgeBase)
        return;
    // Every menu item with that identifier gets its own click event; when no item has it, nothing
    // is raised.
    for (auto item : knowledgeBase->MenuItemsNamed(identifier))
        knowledgeBase->FireMenuClick(item);
}

void AutomationHost::PollMacroHost()
{
    m_macroHost->Poll();
}

AutomationInstallation::AutomationInstallation(std::chrono::milliseconds scriptTimeLimit)
{
    // get() makes sure a services object exists, so that replace(nullptr) hands the
    // HiddenProgramUi a real one to wrap.
    platform::Service<platform::UiServices>::get(); // the services in place, made when there are none yet
    auto ui = std::make_unique<HiddenProgramUi>(platform::Service<platform::UiServices>::replace(nullptr));
    m_hiddenUi = ui.get();
    platform::Service<platform::UiServices>::replace(std::move(ui));
    auto host = std::make_unique<AutomationHost>(scriptTimeLimit);
    m_host = host.get();
    m_host->setHiddenUi(m_hiddenUi);
    m_hiddenUi->setMacroClock(m_host->macroHost().clock());
    // The service slot now owns the host; m_host stays valid only until the destructor puts the
    // previous host back. The objects that were installed before are kept so they can be restored.
    m_previousHost = platform::Service<AbstractKnowledgeBaseHost>::replace(std::move(host));
    m_previousEvents = platform::Service<AbstractKnowledgeBaseEvents>::replace(std::make_unique<LiveDiagramEvents>(*m_host));
    m_previousConsultation =
        platform::Service<AbstractConsultationEvents>::replace(std::make_unique<LiveConsultationEvents>(*m_host));
    m_offers = automation::programClassServer().publish(platform::activator());
}

AutomationInstallation::~AutomationInstallation()
{
    // The live knowledge base and its macro engine go before the host they were made by.
    m_offers.clear();
    // This has to come before the host is put back: replacing the host service destroys this host,
    // and the knowledge base with its engine must go first.
    m_host->ReleaseKnowledgeBase();
    platform::Service<AbstractConsultationEvents>::replace(std::move(m_previousConsultation));
    platform::Service<AbstractKnowledgeBaseEvents>::replace(std::move(m_previousEvents));
    platform::Service<AbstractKnowledgeBaseHost>::replace(std::move(m_previousHost));
    // The HiddenProgramUi taken out is kept alive in `ui` until the end of the destructor. That
    // way release() can still hand back the services it wrapped, which become the installed ones
    // again.
    auto ui = platform::Service<platform::UiServices>::replace(nullptr);
    platform::Service<platform::UiServices>::replace(m_hiddenUi->release());
}

} // namespace kelvane
