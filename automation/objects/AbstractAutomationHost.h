#pragma once

#include <QStringList>
#include <functional>
#include <memory>

namespace kelvane {

class AbstractKnowledgeBaseProject;
class KnowledgeBase;
class KnowledgeBaseWindow;

// The automation host as the object model reaches it (AutomationHost implements it): the main
// window, what is under way that the objects must respect, the program's shutdown, and the
// macro project of each knowledge base's document.
class AbstractAutomationHost {
public:
    // Told once the shutdown ran: whether the program ended, and the messages the hidden program
    // did not show meanwhile.
    using ShutdownDone = std::function<void(bool ended, const QStringList& unshown)>;
    enum class ShutdownWhen {
        Later,        // once the caller has returned, at the earliest
        AsSoonAsSafe, // at once when nothing is under way
    };

    virtual ~AbstractAutomationHost() = default;

    // The main window; null until its load has started the macro host.
    virtual KnowledgeBaseWindow* window() const = 0;
    // Macro code of some project is running now: what is done is done for a document's macros,
    // not for the user or the user's own programs.
    virtual bool macroCodeRunning() const = 0;
    // What the user answered a request of the macro code running.
    enum class MacroLeave {
        Given,
        Refused,
        RefusedEarlier, // the user refused a request of the same run before: not asked again
    };
    // Asks the user whether the macro code running may do what `question` says (Yes or No, No
    // being the default). Once the user said No, the rest of that run is refused unasked.
    virtual MacroLeave askLeaveForMacro(const QString& question) = 0;
    // An event of a knowledge base is being raised (nested ones counted).
    virtual void beginEvent() = 0;
    virtual void endEvent() = 0;
    // A step of a consultation is raising its event: the consultation holds a node of the open
    // document meanwhile, so the document must not be replaced.
    virtual bool consultationStepUnderWay() const = 0;
    // Asks for the program's shutdown (closing the main window; see ShutdownRequest).
    virtual void requestShutdown(ShutdownDone done, ShutdownWhen when) = 0;
    // The macro project the macro host keeps for the knowledge base's document.
    virtual std::unique_ptr<AbstractKnowledgeBaseProject> projectFor(KnowledgeBase& knowledgeBase) = 0;
};

// The automation host the program installed; null when the shell runs without one.
AbstractAutomationHost* automationHost();

} // namespace kelvane
