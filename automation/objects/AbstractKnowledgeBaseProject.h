#pragma once

#include "platform/automation/DispatchObject.h"

#include <QString>

namespace kelvane {

// The macro project of a knowledge base's document, as the knowledge base reaches it: the macro
// host keeps one for each knowledge base (AbstractAutomationHost::projectFor), and the knowledge
// base tells it what becomes of its document, its name and its item.
class AbstractKnowledgeBaseProject {
public:
    virtual ~AbstractKnowledgeBaseProject() = default;

    // The project as automation callers see it (KnowledgeBase.ApcProject); Nothing for none.
    virtual platform::automation::DispatchObject ApcProject() = 0;
    // Another project takes its place, or none for Nothing; TypeMismatch (13) for a value that is
    // no project.
    virtual void setApcProject(const platform::automation::DispatchObject& project) = 0;
    // The knowledge base opened the document `documentName`: the document's own project takes the
    // place of the one held, and hears the knowledge base's events.
    virtual void documentOpened(const QString& documentName) = 0;
    // Before the project goes (another document or project takes its place): asks about macro
    // edits not saved with the document (Yes, No, Cancel), and Yes saves them with it. False when
    // the project must stay: the user cancelled, or the save failed.
    virtual bool QueryUnload() = 0;
    // The project goes with the knowledge base's document.
    virtual void CloseProject() = 0;
    // The project takes the knowledge base's name, blanks left out.
    virtual void followName() = 0;
    // The knowledge base's item had the name `previous` (see KnowledgeBase::Name): the handlers
    // are found by its new name.
    virtual void itemRenamed(const QString& previous) = 0;
};

} // namespace kelvane
