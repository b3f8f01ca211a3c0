#pragma once

#include "automation/objects/AbstractKnowledgeBaseProject.h"
#include "automation/macros/ProjectStorage.h"

#include <QPointer>
#include <memory>
#include <optional>

namespace platform::automation {
class EventConnection;
}

namespace kelvane {

class AbstractProgressBar;
class APCIntegration;
class AutomationHost;
class KnowledgeBase;
class MacroProject;

// The macro project of a knowledge base's document, as the automation host keeps it for the
// knowledge base (which owns it): where it is kept, made, opened, connected to the knowledge
// base's events, written with the document and read again after a save, and the editor's save.
class KnowledgeBaseProject : public AbstractKnowledgeBaseProject {
public:
    KnowledgeBaseProject(AutomationHost& host, KnowledgeBase& knowledgeBase);
    ~KnowledgeBaseProject() override;

    // --- AbstractKnowledgeBaseProject ----------------------------------------------------------

    platform::automation::DispatchObject ApcProject() override;
    void setApcProject(const platform::automation::DispatchObject& project) override;
    void documentOpened(const QString& documentName) override;
    bool QueryUnload() override;
    void CloseProject() override;
    void followName() override;
    void itemRenamed(const QString& previous) override;

    // --- The project ---------------------------------------------------------------------------

    // A new empty one named after the knowledge base; the project stored with the document
    // `documentName` (the file name when empty); the project's item for the knowledge base,
    // through which its handlers hear the events; the save of the project with the document.
    void NewProject();
    // `tellForeign`: the user is told when the storage carries data of other programs (macros of
    // another kind among them).
    bool OpenProject(const QString& documentName = {}, bool tellForeign = false);
    void Class_Connect();
    // Writes the project for the document about to be saved at `documentPath`: into that compound
    // file, or into the file beside a document kept as XML, with every entry the document's
    // storage held besides it. Nothing when written, or when there is nothing to write;
    // otherwise why not. A storage named "Macros" that another program wrote is not replaced:
    // the user is told, nothing is written and the reason is "". `savedAs`: where the document
    // is put once written, when `documentPath` is a copy written first. A project file that could
    // not be read is never written over: with nothing to write it is left in place, else first
    // kept under another name, and the user told which.
    std::optional<QString> WriteProject(const QString& documentPath, const QString& savedAs = {});
    // The project, then the document through the diagram control; the result of the document's
    // save, after which the project counts as unchanged.
    bool SaveProj(const QString& documentName, AbstractProgressBar* progressBar);
    // After a save: the project is read again from the document's storage. When it cannot be
    // read, the project in memory is kept, so the next save writes it again.
    void ReopenProject(const QString& documentName);
    std::shared_ptr<MacroProject> Project() const { return m_project; }
    // The editor's save: the project with its document, through the program's save (a read-only
    // document is refused; an unnamed one is first given a name).
    void ApcProject_Save();

private:
    // Where the project of the document is kept: the ".vba" file beside a document kept as XML
    // (whatever its name), else the document itself.
    QString projectFileOf(const QString& documentName);
    // A project named after the knowledge base's name text, blanks kept, for a document without
    // one (or whose project could not be read).
    void startUnstoredProject();
    // Keeps what the project's file holds besides the project, to be written back with it; no
    // module may take the name of a storage kept among the modules.
    void carry(projectstorage::CarriedEntries carried);
    QString documentNameOr(const QString& documentName);
    // The project with its document: the window's Save for the document it shows, else the
    // project alone where the document keeps it.
    bool saveWithDocument();
    // Writing the project for the document saved as `savedAs` writes over the project file that
    // could not be read.
    bool writesOverUnreadFile(const QString& savedAs);
    // Before the project is written for the document saved as `savedAs`: the project file that
    // could not be read is kept under another name (the user is told which) when it would be
    // written over; false when it could not be kept.
    bool keepUnreadFileFor(const QString& savedAs);
    // The macro host; null once the automation host is gone.
    APCIntegration* macroHost() const;

    QPointer<AutomationHost> m_host;
    KnowledgeBase& m_knowledgeBase;
    std::shared_ptr<MacroProject> m_project;
    std::unique_ptr<platform::automation::EventConnection> m_projectItem;
    projectstorage::CarriedEntries m_carried;
    // The project file that could not be read when the project was opened (host path): what it
    // holds is unknown, so it is never written over.
    QString m_unreadFile;
};

// The project the automation host keeps for the knowledge base (made on first use); null for no
// knowledge base, or without an automation host.
KnowledgeBaseProject* projectOf(const std::shared_ptr<KnowledgeBase>& knowledgeBase);

} // namespace kelvane
