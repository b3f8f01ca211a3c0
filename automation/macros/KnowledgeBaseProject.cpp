/*
 * Manages the macro project bound to one knowledge base. It opens the project from the document's
 * storage or its side file, and keeps the other entries that file held so a save writes them back.
 * It connects the project item to the knowledge base's events, writes the project ahead of the
 * document on save, and reads it again afterwards. A project file that could not be read is copied
 * aside before anything is written over it. Most public steps run through trapped, trappedVoid or
 * trappedFailure under the module's name, each with its own fallback result.
 */
#include "automation/macros/KnowledgeBaseProject.h"

#include "automation/macros/APCIntegration.h"
#include "automation/macros/AutomationHost.h"
#include "automation/objects/KelvaneTypeLibrary.h"
#include "automation/objects/KnowledgeBase.h"
#include "automation/objects/KnowledgeBaseSupport.h"
#include "automation/objects/KnowledgeBaseWindow.h"
#include "automation/macros/MacroEventSink.h"
#include "automation/macros/MacroProject.h"
#include "automation/macros/MacroProjectObject.h"
#include "automation/objects/ObjectModel.h"
#include "diagram/ctlPelnet.h"
#include "model/ErrorTrap.h"
#include "model/TextLabel.h"
#include "network/BusyPointer.h"
#include "network/NetworkSupport.h"
#include "network/clsNetwork.h"
#include "platform/FileDialogs.h"
#include "platform/HostPath.h"
#include "platform/UiServices.h"
#include "platform/automation/EventConnection.h"
#include "shell/DocumentFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <utility>

namespace kelvane {

using namespace automation;
using namespace knowledgebasesupport;

KnowledgeBaseProject::KnowledgeBaseProject(AutomationHost& host, KnowledgeBase& knowledgeBase)
    : m_host(&host)
    , m_knowledgeBase(knowledgeBase)
{
}

KnowledgeBaseProject::~KnowledgeBaseProject() = default;

KnowledgeBaseProject* projectOf(const std::shared_ptr<KnowledgeBase>& knowledgeBase)
{
    // dynamic_cast gives null when the knowledge base's document project is absent or of another
    // type.
    return knowledgeBase ? dynamic_cast<KnowledgeBaseProject*>(knowledgeBase->documentProject()) : nullptr;
}

DispatchObject KnowledgeBaseProject::ApcProject()
{
    // Nothing when no project is held, otherwise the project's dispatch view.
    return m_project ? viewOf<MacroProjectObject>(m_project) : DispatchObject();
}

void KnowledgeBaseProject::setApcProject(const DispatchObject& project)
{
    // Nothing is accepted; any other object that is not a macro project view raises TypeMismatch
    // before anything changes.
    if (!project.isNothing() && !modelOf<MacroProjectObject>(project))
        raiseError(err::TypeMismatch);
    // A different project first asks to save the current one through QueryUnload, and a refusal
    // raises and keeps the old project. Setting the same project again skips the question.
    if (modelOf<MacroProjectObject>(project) != m_project && !QueryUnload())
        raiseError(err::InvalidProcedureCall, QStringLiteral("The macro project was not replaced: its changes were kept."));
    // The connection to the old project item is dropped and is not remade here.
    m_projectItem.reset();
    m_project = modelOf<MacroProjectObject>(project);
    // The new project learns the storage names kept among the modules, so no module can take them.
    if (m_project)
        m_project->setReservedNames(m_carried.moduleStorageNames());
}

void KnowledgeBaseProject::documentOpened(const QString& documentName)
{
    // Opens with tellForeign set, so the user hears about foreign storage entries, then connects
    // the item to the events.
    OpenProject(documentName, true);
    Class_Connect();
}

void KnowledgeBaseProject::followName()
{
    // The name has its blanks removed, the same form NewProject gives a fresh project.
    if (m_project)
        m_project->setName(withoutBlanks(m_knowledgeBase.KBName()));
}

void KnowledgeBaseProject::itemRenamed(const QString& previous)
{
    // Only a connected project has an item to rename; connecting again adds the item under its new
    // name so handlers follow it.
    if (m_project && m_projectItem) {
        m_project->renameItem(previous, m_knowledgeBase.Name());
        Class_Connect();
    }
}

QString KnowledgeBaseProject::documentNameOr(const QString& documentName)
{
    // An empty name falls back to the bound network's file name, which is itself empty for an
    // unsaved document.
    return documentName.isEmpty() ? m_knowledgeBase.BoundNetwork()->FileName() : documentName;
}

QString KnowledgeBaseProject::projectFileOf(const QString& documentName)
{
    // By the form the document is kept in, as the save decides: its name may say otherwise.
    if (documentName.isEmpty() || m_knowledgeBase.BoundNetwork()->Structured)
        return documentName;
    return documentfiles::MacroSideFile(documentName);
}

APCIntegration* KnowledgeBaseProject::macroHost() const
{
    // The QPointer goes null once the AutomationHost is destroyed, so every caller checks the
    // result.
    return m_host ? &m_host->macroHost() : nullptr;
}

void KnowledgeBaseProject::NewProject()
{
    trappedVoid(kModule, "NewProject", [&] {
        APCIntegration* host = macroHost();
        // Without a macro host nothing is closed or made.
        if (!host)
            return;
        // The old project is closed and its item connection dropped before the new one replaces
        // it.
        CloseProject();
        m_project = host->NewProject(withoutBlanks(m_knowledgeBase.KBName()));
    });
}

void KnowledgeBaseProject::startUnstoredProject()
{
    NewProject();
    // No carried entries, so nothing from an earlier file is written back.
    carry({});
    // Renamed to the name text with blanks kept, after NewProject named it without them.
    if (m_project)
        m_project->setName(m_knowledgeBase.KBName());
}

bool KnowledgeBaseProject::OpenProject(const QString& documentName, bool tellForeign)
{
    // The body returns true on every path, even when only a fresh project was started; any other
    // result comes from the trap's fallback.
    return trapped(kModule, "OpenProject", false, [&] {
        const QString document = documentNameOr(documentName);
        const QString fileName = projectFileOf(document);
        APCIntegration* host = macroHost();
        // Without a macro host the call counts as done, with no project.
        if (!host)
            return true;
        // A new open forgets the file an earlier open could not read.
        m_unreadFile.clear();
        const QString hostFileName = platform::hostPath(fileName);
        // With no stored file, a fresh unstored project stands in and a later save creates the
        // file.
        if (fileName.isEmpty() || !basLibrary::FileExists(hostFileName)) {
            startUnstoredProject();
            return true;
        }
        try {
            // The second argument tells readFile whether the project file is the document itself
            // rather than a side file.
            const auto stored = projectstorage::readFile(hostFileName, fileName == document);
            // The old project is closed only after the read succeeded; on failure
            // startUnstoredProject closes it instead.
            CloseProject();
            m_project = host->NewProject(stored.name.isEmpty() ? withoutBlanks(m_knowledgeBase.KBName()) : stored.name);
            m_project->setModules(stored.modules);
            m_project->readOnly = networksupport::isReadOnlyFile(hostFileName);
            // storageFile stays empty when the file held no project.
            m_project->storageFile = stored.found ? hostFileName : QString();
            carry(stored.carried);
            // The user is told only when asked to, and only when the file holds storages.
            if (tellForeign && m_carried.holdsStorages())
                m_host->tellForeignEntriesOnce(document, m_carried.holdsForeignMacros());
        } catch (const RuntimeError&) {
            platform::ui().messageBox(
                QStringLiteral("This file's VBA is read only, already opened exclusively or is the wrong version"),
                platform::msgbox::Exclamation, platform::applicationTitle());
            startUnstoredProject();
            m_unreadFile = QFileInfo(hostFileName).absoluteFilePath();
        }
        return true;
    });
}

void KnowledgeBaseProject::Class_Connect()
{
    trappedVoid(kModule, "Class_Connect", [&] {
        if (!m_project)
            return;
        // The item is added under the knowledge base's current name, and events reach the project
        // as handlers named after that item.
        const DispatchObject self = m_knowledgeBase.dispatch();
        const QString itemName = m_knowledgeBase.Name();
        m_project->addItem(itemName, self);
        const auto* events = eventsOf(QString::fromLatin1(KnowledgeBase::kClassName));
        // The sink holds the project weakly, so the connection does not keep a closed project
        // alive.
        m_projectItem = self.advise(std::make_shared<MacroEventSink>(m_project, itemName, *events));
    });
}

void KnowledgeBaseProject::carry(projectstorage::CarriedEntries carried)
{
    // Replaces what an earlier open carried, and the reserved names follow at once.
    m_carried = std::move(carried);
    if (m_project)
        m_project->setReservedNames(m_carried.moduleStorageNames());
}

std::optional<QString> KnowledgeBaseProject::WriteProject(const QString& documentPath, const QString& savedAs)
{
    return trappedFailure(kModule, "WriteProject", [&]() -> std::optional<QString> {
        // carries: the file held entries besides the project, and these must be written back.
        const bool carries = !m_carried.beside.empty() || !m_carried.inside.empty() || !m_carried.insideModules.empty();
        // With no path, or neither a project nor carried entries, nothing is written and nullopt
        // reports no failure.
        if (documentPath.isEmpty() || (!m_project && !carries))
            return std::nullopt;
        const bool structured = m_knowledgeBase.BoundNetwork()->Structured;
        // A structured document holds the project inside itself; any other document gets the side
        // file.
        const QString fileName = structured ? documentPath : documentfiles::MacroSideFile(documentPath);
        // The unread-file checks use where the document ends up, not the copy written first.
        const QString finalPath = savedAs.isEmpty() ? documentPath : savedAs;
        // Nothing to write beside the document: the file that could not be read stays in place.
        const bool nothingToWrite = !carries && (!m_project || m_project->modules().isEmpty());
        // For example, an XML document whose unread side file has no modules to replace it leaves
        // that file untouched and reports success.
        if (!structured && nothingToWrite && writesOverUnreadFile(finalPath))
            return std::nullopt;
        // The user has been told why not.
        if (!keepUnreadFileFor(finalPath))
            return QString();
        // Only a project with modules is refused over a foreign storage; an empty project with
        // carried entries is still written.
        if (m_project && !m_project->modules().isEmpty() && m_carried.holdsForeignStorage()) {
            platform::ui().messageBox(
                QStringLiteral("The macros of this knowledge base cannot be saved: its file holds a storage named "
                               "\"%1\" that another program wrote, and it is kept as it is.")
                    .arg(projectstorage::kStorageName),
                platform::msgbox::Exclamation, platform::applicationTitle());
            return QString();
        }
        // A knowledge base whose project was taken away still carries what its file held.
        const projectstorage::StoredProject stored = m_project
            ? projectstorage::snapshotOf(*m_project, m_carried)
            : projectstorage::carriedAlone(m_carried, withoutBlanks(m_knowledgeBase.KBName()));
        // Written at the host form of the path, as the read in OpenProject uses.
        projectstorage::writeFile(platform::hostPath(fileName), stored);
        return std::nullopt;
    });
}

bool KnowledgeBaseProject::writesOverUnreadFile(const QString& savedAs)
{
    // Compared by the absolute host path of the project file for savedAs, so a save to another
    // name never matches.
    return !m_unreadFile.isEmpty()
        && QFileInfo(platform::hostPath(projectFileOf(savedAs))).absoluteFilePath() == m_unreadFile;
}

bool KnowledgeBaseProject::keepUnreadFileFor(const QString& savedAs)
{
    if (!writesOverUnreadFile(savedAs))
        return true;
    const QFileInfo unread(m_unreadFile);
    // The suffix keeps its dot, and a file without a suffix gets none.
    const QString extension = unread.suffix().isEmpty() ? QString() : u'.' + unread.suffix();
    QString kept;
    // Tries " (not read)", then " (not read 2)", " (not read 3)" and so on until a free name: for
    // kb.vba the first try is "kb (not read).vba".
    for (int n = 1; kept.isEmpty() || QFileInfo::exists(kept); ++n) {
        const QString mark = n == 1 ? QStringLiteral(" (not read)") : QStringLiteral(" (not read %1)").arg(n);
        kept = unread.dir().filePath(unread.completeBaseName() + mark + extension);
    }
    // QFile::copy does not overwrite an existing file; the loop has already picked a free name.
    const bool copied = QFile::copy(m_unreadFile, kept);
    platform::ui().messageBox(
        copied ? QStringLiteral("%1 could not be read when the knowledge base was opened. It is kept as %2, and the "
                                "macros are saved in its place.")
                     .arg(m_unreadFile, kept)
               : QStringLiteral("The macros of this knowledge base are not saved: %1 could not be read when the "
                                "knowledge base was opened, and it could not be kept as %2.")
                     .arg(m_unreadFile, kept),
        platform::msgbox::Exclamation, platform::applicationTitle());
    // Once copied, the file is no longer guarded and the save may write over it; on failure it
    // stays guarded and false stops the save.
    if (copied)
        m_unreadFile.clear();
    return copied;
}

bool KnowledgeBaseProject::SaveProj(const QString& documentName, AbstractProgressBar* progressBar)
{
    return trapped(kModule, "SaveProj", false, [&] {
        const QString document = documentNameOr(documentName);
        KnowledgeBaseWindow* window = mainWindow();
        // The project is written before the document, and any returned reason, even an empty one,
        // stops the save with false.
        if (document.isEmpty() || !window || WriteProject(document).has_value())
            return false;
        // Gives the message loop a turn before the document's own save.
        platform::ui().yield();
        if (!window->ctlPelnet1().FileSave(progressBar))
            return false;
        // Only a successful document save marks the project unchanged.
        if (m_project)
            m_project->setChanged(false);
        return true;
    });
}

bool KnowledgeBaseProject::QueryUnload()
{
    APCIntegration* host = macroHost();
    if (!host)
        return true;
    // Yes saves with the document and returns that save's result, Cancel stops the unload, and any
    // other answer lets it go on without saving.
    switch (host->QueryUnload(m_project)) {
    case platform::msgbox::Yes: return saveWithDocument();
    case platform::msgbox::Cancel: return false;
    default: return true;
    }
}

bool KnowledgeBaseProject::saveWithDocument()
{
    KnowledgeBaseWindow* window = mainWindow();
    // When the main window shows this very network, the window's save writes the project and the
    // document together; otherwise only the project is written.
    if (window && window->ctlPelnet1().Network() == m_knowledgeBase.BoundNetwork())
        return window->SaveDocument();
    const QString document = documentNameOr({});
    if (document.isEmpty() || WriteProject(document).has_value())
        return false;
    if (m_project)
        m_project->setChanged(false); // written with its document, which was not changed
    return true;
}

void KnowledgeBaseProject::CloseProject()
{
    // The event connection is dropped before the host closes the project, and m_project is cleared
    // even without a macro host.
    m_projectItem.reset();
    if (APCIntegration* host = macroHost())
        host->CloseProject(m_project);
    m_project.reset();
}

void KnowledgeBaseProject::ReopenProject(const QString& documentName)
{
    trappedVoid(kModule, "ReopenProject", [&] {
        const QString document = documentNameOr(documentName);
        const QString fileName = projectFileOf(document);
        // With no project yet, it is opened and connected as on a first open, without telling
        // about foreign entries.
        if (!m_project) {
            OpenProject(document);
            Class_Connect();
            return;
        }
        const QString hostFileName = platform::hostPath(fileName);
        // Read again even when no project was stored, so the carried entries are refreshed.
        const auto stored = projectstorage::readFile(hostFileName, fileName == document);
        carry(stored.carried);
        // Marked unchanged even when the file held no project, in which case the project in memory
        // is kept as it is.
        m_project->setChanged(false);
        if (!stored.found)
            return;
        // The code the editor shows runs on as it is when nothing in it changed.
        if (stored.modules != m_project->modules())
            m_project->setModules(stored.modules);
        m_project->setName(stored.name);
        m_project->readOnly = networksupport::isReadOnlyFile(hostFileName);
        m_project->storageFile = hostFileName;
        // The project ends up unchanged whatever setModules and setName did to the flag.
        m_project->setChanged(false);
    });
}

void KnowledgeBaseProject::ApcProject_Save()
{
    trappedVoid(kModule, "ApcProject_Save", [&] {
        // The busy pointer shows for the whole save and clears when this scope ends.
        const BusyPointer busy;
        KnowledgeBaseWindow* window = mainWindow();
        if (!window)
            return;
        const auto network = m_knowledgeBase.BoundNetwork();
        // True, after telling the user, when the file is read-only, so the caller stops.
        const auto refuseReadOnly = [](const QString& name) {
            if (!documentfiles::IsReadOnly(name))
                return false;
            platform::ui().messageBox(name + QStringLiteral(" is read only, unable to save file"),
                                      platform::msgbox::Exclamation, platform::applicationTitle());
            return true;
        };
        const QString name = network->FileName();
        // A named document is saved in place unless it is read-only, and no dialog is shown.
        if (!name.isEmpty()) {
            if (!refuseReadOnly(name))
                window->SaveDocument();
            return;
        }

        platform::FileDialogRequest request;
        request.initialFolder = basLibrary::DocumentsFolder;
        request.filter = QStringLiteral("Knowledge Bases (*.qkb)|*.qkb|Knowledge Template (*.qkt)|*.qkt|"
                                        "XML file (*.xml)|*.xml|All files (*.*)|*.*");
        QString extension;
        // Structured documents of a NetworkType other than 2 get the first filter and .qkb,
        // structured ones of type 2 get all files with no extension, and the rest get XML and
        // .xml.
        if (network->Structured && network->NetworkType != 2) {
            request.filterIndex = 1;
            extension = QStringLiteral(".qkb");
        } else if (network->Structured) {
            request.filterIndex = 4;
        } else {
            request.filterIndex = 3;
            extension = QStringLiteral(".xml");
        }
        request.flags = platform::FileDialogRequest::kHideReadOnly;
        const auto chosen = platform::fileDialogs().showSave(request);
        // A cancelled or empty choice saves nothing.
        if (!chosen || chosen->isEmpty())
            return;
        QString fileName = *chosen;
        // For example, "notes" chosen for an XML document becomes "notes.xml", while "notes.v1" is
        // kept as typed.
        if (!basLibrary::FileNameOfPath(fileName).contains(u'.'))
            fileName += extension;
        // The chosen folder becomes the next dialog's starting folder, even if the replace
        // question is then declined.
        basLibrary::DocumentsFolder = basLibrary::FolderOfPath(fileName);
        if (basLibrary::FileExists(platform::hostPath(fileName))) {
            if (refuseReadOnly(fileName))
                return;
            // The second button is the default, so just confirming the box answers No and nothing
            // is replaced.
            const int answer = platform::ui().messageBox(
                fileName + QStringLiteral(" already exists.\rDo you want to replace it?"),
                platform::msgbox::YesNo | platform::msgbox::Exclamation | platform::msgbox::DefaultButton2,
                platform::applicationTitle());
            if (answer != platform::msgbox::Yes)
                return;
        }
        window->SaveDocumentAs(fileName);
    });
}

} // namespace kelvane
