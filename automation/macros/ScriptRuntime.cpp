/*
 * Builds and drives the macro engine. The constructor removes Promise, captures the helper
 * actions, then installs the class constructors, the Application and item globals, and the shelf
 * of unqualified members, in that order and before any module exists. After that, every entry into
 * script code goes through guarded: evaluating a module, setting a global or running a handler.
 * guarded runs the work as the host's macro code, arms the watchdog for the outermost run, and
 * turns whatever was thrown or stopped into a report. Script values are reached only through
 * attempt, which separates a thrown value from a returned one.
 */
#include "automation/macros/ScriptRuntime.h"

#include "automation/objects/ClipboardObjects.h"
#include "automation/objects/CollectionObject.h"
#include "automation/objects/ControlObject.h"
#include "automation/objects/MenuItem.h"
#include "automation/objects/PageObject.h"
#include "automation/objects/PropertyObject.h"
#include "automation/objects/URIObject.h"

#include "platform/RuntimeError.h"

#include <QScopedValueRollback>
#include <algorithm>

namespace kelvane {

using platform::automation::DispatchObject;

namespace {

// Makes new objects of the creatable classes for the script constructors.
class ScriptFactory : public QObject {
    Q_OBJECT

public:
    explicit ScriptFactory(ScriptBridge& bridge) : m_bridge(bridge) {}

    // Scans the fixed table by kClassName; a name matching none gives an undefined value, which
    // the constructor call then returns.
    Q_INVOKABLE QJSValue create(const QString& className)
    {
        using namespace automation;
        const std::pair<const char*, DispatchObject (*)()> makers[] = {
            {CollectionObject::kClassName, &createObject<CollectionObject>},
            {MenuItem::kClassName, &createObject<MenuItem>},
            {PropertyObject::kClassName, &createObject<PropertyObject>},
            {ControlObject::kClassName, &createObject<ControlObject>},
            {PageObject::kClassName, &createObject<PageObject>},
            {URIObject::kClassName, &createObject<URIObject>},
            {ClipboardActionObject::kClassName, &createObject<ClipboardActionObject>},
            {ClipboardObject::kClassName, &createObject<ClipboardObject>},
        };
        for (const auto& [name, make] : makers) {
            if (className == QLatin1String(name))
                return m_bridge.proxyOf(make());
        }
        return {};
    }

    // These names become the constructor globals and are passed back to create unchanged, so a
    // constructor makes an object only where its name equals one of the kClassName strings above.
    static QStringList classNames()
    {
        return {QStringLiteral("Collection"), QStringLiteral("MenuItem"), QStringLiteral("Property"),
                QStringLiteral("clsControl"), QStringLiteral("Page"), QStringLiteral("URI"),
                QStringLiteral("clsAction"), QStringLiteral("clsClipboard")};
    }

private:
    ScriptBridge& m_bridge;
};

} // namespace

// m_engine is declared before m_bridge and m_watchdog, so both receive a constructed engine; the
// watchdog takes its time limit, memory limit and clock from the host once, here.
ScriptRuntime::ScriptRuntime(AbstractScriptHost& host)
    : m_host(host)
    , m_bridge(m_engine)
    , m_watchdog(m_engine, host.limits().time, host.limits().memoryBytes, host.clock())
{
    // Promises are not offered: their reactions would run later, from the message loop, where
    // nothing guards them. (This engine knows no async functions, which would bring them back.)
    m_engine.globalObject().deleteProperty(QStringLiteral("Promise"));
    // The actions are made first, capturing Reflect.apply before anything else is put in the
    // engine.
    installActions();
    installConstructors();
    // None of the scripts' code exists yet: the globals are set outside the gate.
    const DispatchObject application = m_host.application();
    // A host without an application object gets no Application global, and
    // installUnqualifiedMembers skips it as well.
    if (!application.isNothing())
        m_engine.globalObject().setProperty(QStringLiteral("Application"), m_bridge.proxyOf(application));
    for (const AbstractScriptHost::Item& item : m_host.items())
        m_engine.globalObject().setProperty(item.name, m_bridge.proxyOf(item.object));
    // Runs after the globals are set, so a member named like an item, Application or a constructor
    // leaves that global in place and is not shelved.
    installUnqualifiedMembers();
}

ScriptRuntime::~ScriptRuntime() = default;

void ScriptRuntime::installActions()
{
    // The engine's own try around each action, so that whatever is thrown is seen as thrown (the
    // engine hands back a thrown 42 as if it were returned), with the functions they use taken
    // before any script could replace them.
    const QJSValue actions = m_engine.evaluate(QStringLiteral(R"((function (apply) {
        return {
            attempt(action, ...args) {
                try {
                    return { threw: false, value: apply(action, undefined, args) };
                } catch (error) {
                    return { threw: true, value: error };
                }
            },
            get(object, name) { return object[name]; },
            set(object, name, value) { object[name] = value; },
            call(handler, self, event) { return apply(handler, self, [event]); }
        };
    })(Reflect.apply))"));
    // The four functions are kept in members, so a script that later replaces the global Reflect
    // does not affect them.
    m_attempt = actions.property(QStringLiteral("attempt"));
    m_get = actions.property(QStringLiteral("get"));
    m_set = actions.property(QStringLiteral("set"));
    m_call = actions.property(QStringLiteral("call"));
}

void ScriptRuntime::installConstructors()
{
    // One factory object serves all constructors; each constructor is a closure over it and its
    // own class name, so calling Page() calls create("Page").
    const QJSValue factory = m_engine.newQObject(new ScriptFactory(m_bridge));
    const QJSValue makeConstructor =
        m_engine.evaluate(QStringLiteral("(function (factory, name) { return function () { return factory.create(name); }; })"));
    for (const QString& name : ScriptFactory::classNames())
        m_engine.globalObject().setProperty(name, makeConstructor.call({factory, name}));
}

void ScriptRuntime::installUnqualifiedMembers()
{
    // The members live on an object between the global object and its prototype: a global of
    // the scripts' own (a `var`, a function) shadows one of the same name. Each reaches the
    // member through the object's own global at every use, so it follows the object the global
    // names.
    const QJSValue define = m_engine.evaluate(QStringLiteral(R"((function (members, owner, name, isProperty) {
        const global = members.global;
        if (isProperty)
            Object.defineProperty(members.shelf, name, {
                configurable: true,
                get() { return global[owner][name]; },
                set(value) { global[owner][name] = value; }
            });
        else
            Object.defineProperty(members.shelf, name, {
                configurable: true,
                writable: true,
                value: function (...args) { return global[owner][name](...args); }
            });
    }))"));
    // The chain becomes global, then shelf, then the global's former prototype, so a name the
    // global itself lacks is looked up on the shelf before anything further up.
    QJSValue global = m_engine.globalObject();
    QJSValue shelf = m_engine.newObject();
    shelf.setPrototype(global.prototype());
    global.setPrototype(shelf);
    QJSValue members = m_engine.newObject();
    members.setProperty(QStringLiteral("global"), global);
    members.setProperty(QStringLiteral("shelf"), shelf);

    QList<std::pair<QString, DispatchObject>> owners;
    // Items are held weakly and locked here; an item already gone locks to Nothing and is skipped
    // below.
    for (const AbstractScriptHost::Item& item : m_host.items())
        owners.append({item.name, item.object.lock()});
    owners.append({QStringLiteral("Application"), m_host.application()});
    for (const auto& [owner, object] : owners) {
        if (object.isNothing())
            continue;
        for (const auto& member : object.table().members().members) {
            // A name the global object already answers to, such as a built-in, a constructor or an
            // owner's global, is not shelved.
            if (global.hasProperty(member.name))
                continue;
            // Same test as ScriptHandle::kind: only a property without indexes becomes an
            // accessor; indexed properties and methods become forwarding functions.
            const bool isProperty =
                member.kind == platform::automation::MemberKind::Property && member.parameters.isEmpty();
            const QJSValue result = define.call({members, owner, member.name, isProperty});
            // A failed definition is reported, and the remaining members are still installed.
            if (result.isError())
                m_host.report(QStringLiteral("%1 cannot be reached without its object: %2").arg(member.name, result.toString()));
        }
    }
}

void ScriptRuntime::start()
{
    // Each module is its own guarded run, so the watchdog's limits apply to each module separately
    // when start is not itself nested in a run.
    const QList<MacroModule> modules = m_host.modules();
    for (const MacroModule& module : modules) {
        guarded(QStringLiteral("Module ") + module.name, RunKind::Other, [&]() -> Failure {
            QStringList thrownFrom;
            // The stack-trace list is filled only when evaluation threw, which catches a thrown
            // non-Error value such as throw 42 that the result alone would not show as an error.
            const QJSValue result = m_engine.evaluate(module.text, module.name, 1, &thrownFrom);
            if (thrownFrom.isEmpty() && !result.isError())
                return {};
            return describe(result);
        });
    }
}

void ScriptRuntime::setGlobal(const QString& name, const platform::automation::WeakDispatchObject& object)
{
    // A setter the scripts defined for the name runs.
    guarded(QStringLiteral("Setting the global ") + name, RunKind::Other,
            [&] { return attempt(m_set, {m_engine.globalObject(), name, m_bridge.proxyOf(object)}).failure; });
}

ScriptRuntime::RunResult ScriptRuntime::run(const QString& handlerName, const QStringList& parameterNames,
                                            QList<Variant>& arguments)
{
    RunResult result = RunResult::NoHandler;
    // The handler works on a copy, so a failure part way through, after some arguments were
    // already read back, leaves the caller's list untouched.
    QList<Variant> left = arguments;
    // A false result from guarded covers thrown values, stops and failures, and maps them all to
    // Failed; NoHandler remains only when the global is missing or not callable.
    if (!guarded(handlerName, RunKind::Handler, [&] { return callHandler(handlerName, parameterNames, left, result); }))
        return RunResult::Failed;
    if (result == RunResult::Ran)
        arguments = left;
    return result;
}

ScriptRuntime::Failure ScriptRuntime::callHandler(const QString& handlerName, const QStringList& parameterNames,
                                                  QList<Variant>& arguments, RunResult& result)
{
    const QJSValue global = m_engine.globalObject();
    // Read through m_get, since the global may be an accessor the scripts defined.
    const Outcome handler = attempt(m_get, {global, handlerName});
    if (handler.failure)
        return handler.failure;
    if (!handler.value.isCallable())
        return {};
    // Only pairs present in both lists become event properties: with three parameter names and two
    // arguments, the third name is neither set nor read back.
    const qsizetype count = std::min(arguments.size(), parameterNames.size());
    QJSValue event = m_engine.newObject();
    for (qsizetype i = 0; i < count; ++i) {
        if (const Outcome set = attempt(m_set, {event, parameterNames.at(i), m_bridge.toScript(arguments.at(i))}); set.failure)
            return set.failure;
    }
    // The handler is called with the global object as this and the event object as its one
    // argument.
    if (const Outcome called = attempt(m_call, {handler.value, global, event}); called.failure)
        return called.failure;
    for (qsizetype i = 0; i < count; ++i) {
        const Outcome left = attempt(m_get, {event, parameterNames.at(i)});
        if (left.failure)
            return left.failure;
        try {
            // fromScript raises TypeMismatch for a script object or array; that is turned into a
            // failure here rather than passed on.
            arguments[i] = m_bridge.fromScript(left.value);
        } catch (const RuntimeError& error) {
            return QStringLiteral("an argument was given a value it cannot hold (%1).").arg(error.Description());
        }
    }
    result = RunResult::Ran;
    return {};
}

ScriptRuntime::Outcome ScriptRuntime::attempt(const QJSValue& action, const QJSValueList& arguments)
{
    // m_attempt receives the action first, then the arguments, and applies the action to them with
    // undefined as this.
    const QJSValue outcome = m_attempt.call(QJSValueList {action} + arguments);
    // Interrupted, or out of stack before its try: the outcome is the engine's error.
    if (m_engine.isInterrupted() || outcome.isError())
        return {outcome, describe(outcome)};
    const QJSValue value = outcome.property(QStringLiteral("value"));
    // A thrown value is described, which may run that value's own toString; this is why attempt is
    // used only inside the gate.
    if (outcome.property(QStringLiteral("threw")).toBool())
        return {value, describe(value)};
    return {value, std::nullopt};
}

QString ScriptRuntime::describe(const QJSValue& thrown)
{
    QString text = thrown.toString();
    const QJSValue line = thrown.property(QStringLiteral("lineNumber"));
    if (line.isNumber())
        text += QStringLiteral(" (line %1)").arg(line.toInt());
    return text;
}

bool ScriptRuntime::guarded(const QString& what, RunKind kind, const std::function<Failure()>& work)
{
    // C++ exceptions from work, such as a RuntimeError raised by the bridge, become a failure
    // carrying their description instead of escaping runAsMacroCode.
    const auto caught = [&]() -> Failure {
        try {
            return work();
        } catch (...) {
            return toRuntimeError(std::current_exception()).Description();
        }
    };
    bool ok = false;
    m_host.runAsMacroCode([&] {
        // Only the run entered at depth zero resets the interruption and the stop note and arms
        // the watchdog; nested runs share its deadline and memory budget.
        const bool outermost = m_depth == 0;
        const QScopedValueRollback depth(m_depth, m_depth + 1);
        Failure failure;
        if (outermost) {
            m_engine.setInterrupted(false);
            m_stopNoted = false;
            // Scoped to this block, so the arming has ended by the time succeeded runs below; a
            // memory stop found when the run ended is then visible through lastStop.
            const ScriptWatchdog::Run armed(m_watchdog);
            failure = caught();
        } else {
            failure = caught();
        }
        ok = succeeded(what, failure, outermost, kind == RunKind::Handler);
    });
    return ok;
}

bool ScriptRuntime::succeeded(const QString& what, const Failure& failure, bool outermost, bool handler)
{
    // A run that ended holding too much memory counts as stopped, interrupted or not.
    const bool interrupted =
        m_engine.isInterrupted() || (outermost && m_watchdog.lastStop() != ScriptWatchdog::Stop::None);
    if (outermost)
        m_engine.setInterrupted(false);
    if (interrupted) {
        // With a memory limit of 268435456 bytes the reason reads 256 MB; a time limit of 2500 ms
        // reads 2.5 seconds.
        const QString reason =
            m_watchdog.lastStop() == ScriptWatchdog::Stop::Memory
                ? QStringLiteral("it used more than %1 MB of memory").arg(m_watchdog.memoryLimit() / (1024 * 1024))
                : QStringLiteral("it ran longer than %1 seconds").arg(double(m_watchdog.limit().count()) / 1000.0);
        m_host.report(QStringLiteral("%1 was stopped: %2.").arg(what, reason));
        // The handler that was running when the watchdog struck goes; those it was called from
        // were only cut short with it.
        if (handler && !m_stopNoted)
            m_host.detach(what, reason);
        // Set for non-handler runs too, so once any run has noted the stop, no outer handler being
        // unwound is detached.
        m_stopNoted = true;
        return false;
    }
    if (failure) {
        // A failure without a stop is reported under `what`, as in "Module Main: ...", and
        // detaches nothing.
        m_host.report(QStringLiteral("%1: %2").arg(what, *failure));
        return false;
    }
    return true;
}

} // namespace kelvane

#include "ScriptRuntime.moc"
