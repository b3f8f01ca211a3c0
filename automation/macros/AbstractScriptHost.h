#pragma once

#include "automation/macros/MacroClock.h"
#include "platform/automation/DispatchObject.h"

#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace kelvane {

// One module of a macro project: its name and its JavaScript text.
struct MacroModule {
    QString name;
    QString text;
    bool operator==(const MacroModule&) const = default;
};

// What macro code may take before it is stopped: the time of one run, and the memory its engine
// holds.
struct MacroLimits {
    static constexpr qint64 kDefaultMemoryBytes = qint64(512) * 1024 * 1024;

    std::chrono::milliseconds time {5000};
    qint64 memoryBytes = kDefaultMemoryBytes;
};

// What a script runtime needs of the macro project it runs (MacroProject implements it): what
// its engine is made with, the one way its engine work runs as the project's macro code, and
// where it tells of failures.
class AbstractScriptHost {
public:
    enum class RunResult { NoHandler, Ran, Failed };

    // An object that macro code reaches as the global `name`, held weakly.
    struct Item {
        QString name;
        platform::automation::WeakDispatchObject object;
    };

    virtual ~AbstractScriptHost() = default;

    // --- What the engine is made with ---------------------------------------------------------

    virtual const QList<MacroModule>& modules() const = 0;
    virtual const std::vector<Item>& items() const = 0;
    // The application object (the global `Application`); Nothing for none.
    virtual platform::automation::DispatchObject application() const = 0;
    virtual MacroLimits limits() const = 0;
    // The clock the time limit is measured on.
    virtual std::shared_ptr<const MacroClock> clock() const = 0;

    // --- Running -------------------------------------------------------------------------------

    // Runs `engineWork`, work of the engine that may run the project's script code, as the
    // project's macro code: while it runs, macro code counts as running (what the checks for the
    // user's leave look at) and takes its time on the macro clock, and the project and its
    // runtime live on, whatever the code does to the document that holds them. Nested runs are
    // counted.
    virtual void runAsMacroCode(const std::function<void()>& engineWork) = 0;

    // A failure, for the project's output and the program's log.
    virtual void report(const QString& line) = 0;
    // The watchdog stopped `handlerName` for `reason`: it is not run again.
    virtual void detach(const QString& handlerName, const QString& reason) = 0;
};

} // namespace kelvane
