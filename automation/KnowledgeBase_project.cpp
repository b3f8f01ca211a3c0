// The knowledge base's macro project: where it is kept, made, opened, connected, written with
// the document and read again after a save, and the editor's save.

#include "automation/KnowledgeBase.h"

#include "automation/KelvaneTypeLibrary.h"
#include "automation/KnowledgeBaseSupport.h"
#include "automation/KnowledgeBaseWindow.h"
#include "automation/MacroEventSink.h"
#include "automation/MacroProject.h"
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

#include <utility>

namespace kelvane {

using namespace automation;
using namespace knowledgebasesupport;

QString KnowledgeBase::documentNameOr(const QString& documentName)
{
    // An empty name stands for the bound network's own file name. Any other name is used as given,
    // even when it differs from the open document.
    return documentName.isEmpty() ? BoundNetwork()->FileName() : documentName;
}

// An empty name stays empty, and OpenProject then starts an unstored project. A structured
// document keeps its project inside itself, so its own name comes back. Any other document keeps
// it in a side file made from its name.
QString KnowledgeBase::projectFileOf(const QString& documentName)
{
    // By the form the document is kept in, as the save decides: its name may say otherwise.
    if (documentName.isEmpty() || BoundNetwork()->Structured)
        return documentName;
    return documentfiles::MacroSideFile(documentName);
}

void KnowledgeBase::NewProject()
{
    // Nothing happens without a macro host. Otherwise the open project is closed first, so only
    // one is ever held, and the new one is named after the knowledge base's name passed through
    // withoutBlanks.
    trappedVoid(kModule, "NewProject", [&] {
        APCIntegration* host = macroHost();
        if (!host)
            return;
        CloseProject();
        m_project = host->NewProject(withoutBlanks(KBName()));
    });
}

// Makes a project that has no file behind it. carry({}) also empties the project's reserved names.
// The project is then renamed to the plain KBName, not the withoutBlanks form that NewProject gave
// it.
void KnowledgeBase::startUnstoredProject()
{
    NewProject();
    carry({});
    if (m_project)
        m_project->setName(KBName());
}

bool KnowledgeBase::OpenProject(const QString& documentName, bool tellForeign)
{
    // The lambda returns true on every path, including a missing host, a missing file and an
    // unreadable one. In the last two cases the knowledge base is left with a fresh unstored
    // project.
    return trapped(kModule, "OpenProject", false, [&] {
        const QString document = documentNameOr(documentName);
        const QString fileName = projectFileOf(document);
        APCIntegration* host = macroHost();
        if (!host)
            return true;
        const QString hostFileName = platform::hostPath(fileName);
        if (fileName.isEmpty() || !basLibrary::FileExists(hostFileName)) {
            startUnstoredProject();
            return true;
        }
        try {
            // The second argument is true when the project lives inside the document itself, which
            // is the structured form described in projectFileOf.
            const auto stored = projectstorage::readFile(hostFileName, fileName == document);
            // The old project is closed only after the file has been read without error. If the
            // read fails, the catch below replaces the project anyway through
            // startUnstoredProject.
            CloseProject();
            // A stored project with no name falls back to the knowledge base's name without
            // blanks, as NewProject would give.
            m_project = host->NewProject(stored.name.isEmpty() ? withoutBlanks(KBName()) : stored.name);
            m_project->setModules(stored.modules);
            m_project->readOnly = networksupport::isReadOnlyFile(hostFileName);
            // Only a file in which a project was actually found becomes the project's storage
            // file. Otherwise storageFile is left empty.
            m_project->storageFile = stored.found ? hostFileName : QString();
            carry(stored.carried);
            // The host tells about foreign entries only when the caller asks and the file carried
            // storages. The flag it is given says whether those storages hold another program's
            // macros.
            if (tellForeign && m_carried.holdsStorages())
                automationHost()->tellForeignEntriesOnce(document, m_carried.holdsForeignMacros());
        } catch (const RuntimeError&) {
            // A file that cannot be read as a project is reported once. Opening then goes on with
            // an empty unstored project instead of failing.
            platform::ui().messageBox(
                QStringLiteral("This file's VBA is read only, already opened exclusively or is the wrong version"),
                platform::msgbox::Exclamation, platform::applicationTitle());
            startUnstoredProject();
        }
        return true;
    });
}

void KnowledgeBase::Class_Connect()
{
    // This needs an open project. The knowledge base is added to it as an item under m_itemName,
    // and a macro event sink is advised on it. The advise connection is kept in m_projectItem, and
    // CloseProject drops it first.
    trappedVoid(kModule, "Class_Connect", [&] {
        if (!m_project)
            return;
        const DispatchObject self = dispatch();
        m_project->addItem(m_itemName, self);
        const auto* events = eventsOf(QString::fromLatin1(kClassName));
        m_projectItem = self.advise(std::make_shared<MacroEventSink>(m_project, m_itemName, *events));
    });
}

void KnowledgeBase::setName(const QString& name)
{
    trappedVoid(kModule, "Name", [&] {
        // Spaces become underscores, so "My Base" becomes the item name "My_Base". An empty
        // result, or one equal to the current item name, changes nothing.
        const QString itemName = basLibrary::ReplaceAll(name, QStringLiteral(" "), QStringLiteral("_"));
        if (itemName.isEmpty() || itemName == m_itemName)
            return;
        const QString previous = std::exchange(m_itemName, itemName);
        // If the item is already connected, the project's item is renamed and Class_Connect runs
        // again, so that the event sink is made with the new item name.
        if (m_project && m_projectItem) {
            m_project->renameItem(previous, m_itemName);
            Class_Connect();
        }
    });
}

void KnowledgeBase::carry(projectstorage::CarriedEntries carried)
{
    // The names of the module storages carried from the file become the project's reserved names.
    // A project made later gets them from the later call to carry.
    m_carried = std::move(carried);
    if (m_project)
        m_project->setReservedNames(m_carried.moduleStorageNames());
}

std::optional<QString> KnowledgeBase::WriteProject(const QString& documentPath)
{
    // Returns nullopt when the project was written or there was nothing to write. It returns a
    // value (here an empty string) when the write is refused; SaveProj treats any value as
    // failure.
    return trappedFailure(kModule, "WriteProject", [&]() -> std::optional<QString> {
        // Something is carried when any of its beside, inside or insideModules lists is non-empty.
        // A knowledge base without a project is still written for these.
        const bool carries = !m_carried.beside.empty() || !m_carried.inside.empty() || !m_carried.insideModules.empty();
        if (documentPath.isEmpty() || (!m_project && !carries))
            return std::nullopt;
        const QString fileName =
            BoundNetwork()->Structured ? documentPath : documentfiles::MacroSideFile(documentPath);
        // The write is refused only when the project has modules to save and the file holds a
        // foreign storage under the project's storage name. A project without modules still writes
        // what is carried.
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
            : projectstorage::carriedAlone(m_carried, withoutBlanks(KBName()));
        // The target is the document itself when it is structured, and its macro side file
        // otherwise, the same choice projectFileOf makes when reading.
        projectstorage::writeFile(platform::hostPath(fileName), stored);
        return std::nullopt;
    });
}

bool KnowledgeBase::SaveProj(const QString& documentName, AbstractProgressBar* progressBar)
{
    return trapped(kModule, "SaveProj", false, [&] {
        // The macro project is written before the document. A missing name, a missing window or a
        // refused project write returns false, and the document itself is then not saved at all.
        const QString document = documentNameOr(documentName);
        KnowledgeBaseWindow* window = mainWindow();
        if (document.isEmpty() || !window || WriteProject(document).has_value())
            return false;
        platform::ui().yield();
        return window->ctlPelnet1().FileSave(progressBar);
    });
}

void KnowledgeBase::CloseProject()
{
    // The event connection is dropped before the host closes the project, so the sink no longer
    // serves a project being closed. Without a host, the project pointer is still released.
    m_projectItem.reset();
    if (APCIntegration* host = macroHost())
        host->CloseProject(m_project);
    m_project.reset();
}

void KnowledgeBase::ReopenProject(const QString& documentName)
{
    trappedVoid(kModule, "ReopenProject", [&] {
        const QString document = documentNameOr(documentName);
        const QString fileName = projectFileOf(document);
        // With no project yet, this is a first open: the project is opened and then connected as
        // an item.
        if (!m_project) {
            OpenProject(document);
            Class_Connect();
            return;
        }
        const QString hostFileName = platform::hostPath(fileName);
        // The read here is outside any local catch, so a read failure goes to the trap, not to the
        // message OpenProject shows.
        const auto stored = projectstorage::readFile(hostFileName, fileName == document);
        carry(stored.carried);
        // The changed flag is cleared here so that an early return for a file without a project
        // still leaves the project unchanged. It is cleared again below, after setModules and
        // setName.
        m_project->setChanged(false);
        if (!stored.found)
            return;
        // The code the editor shows runs on as it is when nothing in it changed.
        if (stored.modules != m_project->modules())
            m_project->setModules(stored.modules);
        m_project->setName(stored.name);
        m_project->readOnly = networksupport::isReadOnlyFile(hostFileName);
        m_project->storageFile = hostFileName;
        m_project->setChanged(false);
    });
}

void KnowledgeBase::ApcProject_Save()
{
    trappedVoid(kModule, "ApcProject_Save", [&] {
        // The busy pointer lasts for the whole save, including the dialogs below.
        const BusyPointer busy;
        KnowledgeBaseWindow* window = mainWindow();
        if (!window)
            return;
        const auto network = BoundNetwork();
        const auto refuseReadOnly = [](const QString& name) {
            if (!documentfiles::IsReadOnly(name))
                return false;
            platform::ui().messageBox(name + QStringLiteral(" is read only, unable to save file"),
                                      platform::msgbox::Exclamation, platform::applicationTitle());
            return true;
        };
        const QString name = network->FileName();
        // A document with a name is saved in place unless the file is read only. In that case the
        // user is told and nothing is saved.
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
        // Filter indices count the dialog's pairs from 1. A structured base that is not of type 2
        // starts on Knowledge Bases with ".qkb". Structured type 2 starts on All files with no
        // extension. An unstructured base starts on XML with ".xml".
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
        if (!chosen || chosen->isEmpty())
            return;
        QString fileName = *chosen;
        // The extension is added only when the file part of the name has no dot, so "notes"
        // becomes "notes.qkb" and "notes.v2" stays as it is. With no extension chosen, nothing is
        // added.
        if (!basLibrary::FileNameOfPath(fileName).contains(u'.'))
            fileName += extension;
        // The chosen folder becomes the starting folder of the next dialog, even when the save is
        // then cancelled.
        basLibrary::DocumentsFolder = basLibrary::FolderOfPath(fileName);
        if (basLibrary::FileExists(platform::hostPath(fileName))) {
            if (refuseReadOnly(fileName))
                return;
            // DefaultButton2 makes No the default button, so pressing Enter keeps the existing
            // file.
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
