#pragma once

#include "automation/macros/AbstractScriptHost.h"
#include "automation/macros/ScriptBridge.h"
#include "automation/macros/ScriptWatchdog.h"

#include <QJSEngine>
#include <functional>
#include <optional>

namespace kelvane {

// The engine a macro project runs in: its modules evaluated in order as scripts of the global
// scope, its items and the application object as globals, the members of those objects
// reachable by name alone unless a global of the scripts' own has the name (macro code may
// write `KnowledgeBase.KBName` as `KBName`), and constructors for the classes macro code may
// create (Collection, MenuItem, Property, clsControl, Page, URI, clsAction, clsClipboard). It
// reaches the project only as its host.
//
// The scripts' code runs only while the runtime is asked to run something, and only through
// one gate (guarded): there it runs as the project's macro code, under the watchdog, and
// whatever it throws fails the run. Every touch of the engine once the scripts exist passes
// the gate, since any of them may run the scripts' code: a global's getter or setter, a
// handler, a getter of the event object, the toString of a thrown value. Nothing of theirs runs
// later: the engine is made without promises, whose reactions would run from the message loop
// once the handler has returned.
class ScriptRuntime {
public:
    // Sets the engine up; no code of the scripts runs yet.
    explicit ScriptRuntime(AbstractScriptHost& host);
    ~ScriptRuntime();
    ScriptRuntime(const ScriptRuntime&) = delete;
    ScriptRuntime& operator=(const ScriptRuntime&) = delete;

    // Evaluates the modules in order, each as a run of its own; a module's code may reach the
    // project, and so this runtime, again.
    void start();

    void setGlobal(const QString& name, const platform::automation::WeakDispatchObject& object);

    using RunResult = AbstractScriptHost::RunResult;
    // Runs the handler with an event object whose properties are the arguments by their names;
    // once it has returned, the arguments are taken back from the event object. A handler that
    // failed (it threw anything, or was stopped) leaves the arguments as they were.
    RunResult run(const QString& handlerName, const QStringList& parameterNames, QList<kelvane::Variant>& arguments);

    // The last run was stopped because it took too much memory: the engine may still hold it.
    bool stoppedForMemory() const { return m_watchdog.lastStop() == ScriptWatchdog::Stop::Memory; }

private:
    // What a run met that failed it, told for the project's output; nothing when it went well.
    using Failure = std::optional<QString>;
    enum class RunKind { Handler, Other };

    // The gate: runs `work`, which may run the scripts' code, as the project's macro code, with
    // the watchdog armed by the outermost run. False, with the failure reported as `what`'s,
    // when the work failed or was stopped; a handler the watchdog stopped is detached. The
    // outermost run clears the interruption, so the next run starts afresh.
    bool guarded(const QString& what, RunKind kind, const std::function<Failure()>& work);
    bool succeeded(const QString& what, const Failure& failure, bool outermost, bool handler);

    // Inside the gate: an action of the engine's set-up (see installActions) applied to the
    // arguments, with what it threw caught; the result's failure is the thrown value described.
    struct Outcome {
        QJSValue value;
        Failure failure;
    };
    Outcome attempt(const QJSValue& action, const QJSValueList& arguments);
    QString describe(const QJSValue& thrown);
    Failure callHandler(const QString& handlerName, const QStringList& parameterNames,
                        QList<kelvane::Variant>& arguments, RunResult& result);

    void installActions();
    void installConstructors();
    // Globals for the members of the items and the application object.
    void installUnqualifiedMembers();

    AbstractScriptHost& m_host;
    QJSEngine m_engine;
    ScriptBridge m_bridge;
    ScriptWatchdog m_watchdog;
    // Functions of the set-up, made before any script could change what they use.
    QJSValue m_attempt;
    QJSValue m_get;
    QJSValue m_set;
    QJSValue m_call;
    int m_depth = 0; // runs under way, nested ones included
    bool m_stopNoted = false; // the handler the watchdog stopped in this run is detached already
};

} // namespace kelvane
