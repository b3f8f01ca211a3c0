/*
 * Exposes automation objects to script code through a JavaScript Proxy whose traps call a native
 * ScriptHandle, and converts values in both directions. proxyOf wraps a new handle, held strongly
 * or weakly, in the proxy made by the factory function the constructor evaluated once. Each trap
 * asks the handle what a name is, then reads, writes or calls it through the object's dispatch
 * table. Every argument and result crosses through toScript and fromScript. Any exception a member
 * raises is caught in the handle and turned into a pending script error through throwError, so
 * none leaves a Q_INVOKABLE call into the engine.
 */
#include "automation/macros/ScriptBridge.h"

#include "platform/RuntimeError.h"
#include "platform/automation/DispatchTable.h"

#include <QJSEngine>
#include <cmath>
#include <limits>
#include <variant>

namespace kelvane {

using platform::automation::DispatchObject;
using platform::automation::InvokeKind;
using platform::automation::MemberKind;
using platform::automation::WeakDispatchObject;

namespace {

// The script side of a proxy: traps that ask the native handle what a name is and reach it.
const char* const kProxyFactory = R"((function (handle) {
    return new Proxy(function () {}, {
        get(target, name) {
            if (name === "__handle")
                return handle;
            if (typeof name === "symbol") {
                if (name === Symbol.iterator && handle.enumerable())
                    return function* () {
                        const count = handle.get("Count");
                        for (let i = 1; i <= count; ++i)
                            yield handle.call("Item", [i]);
                    };
                return undefined;
            }
            switch (handle.kind(name)) {
            case "property":
                return handle.get(name);
            case "function":
                return function (...args) { return handle.call(name, args); };
            }
            if (name === "toString")
                return function () { return "[object " + handle.className() + "]"; };
            return undefined;
        },
        set(target, name, value) {
            handle.put(String(name), value);
            return true;
        },
        has(target, name) {
            return typeof name === "string" && handle.kind(name) !== "";
        },
        apply(target, self, args) {
            return handle.call("", args);
        }
    });
}))";

} // namespace

// The native side of one proxy; owned by the script engine.
class ScriptHandle : public QObject {
    Q_OBJECT

public:
    // Holds either a strong object, which the proxy keeps alive, or a weak one, which object()
    // locks at each use.
    ScriptHandle(ScriptBridge& bridge, std::variant<DispatchObject, WeakDispatchObject> object)
        : m_bridge(bridge)
        , m_object(std::move(object))
    {
    }

    // "property" for a property without indexes, "function" for a method or an indexed property,
    // "" for a name the object does not know.
    Q_INVOKABLE QString kind(const QString& name) const
    {
        // Errors from reaching a gone weak object are swallowed here, so the has and get traps see
        // an unknown name rather than a throw.
        try {
            const auto* member = object().table().members().member(name);
            if (!member)
                return {};
            // An indexed property such as Item(index) is offered as a function, since the script
            // can only pass its indexes as call arguments; a property with no parameters is read
            // directly by the get trap.
            return member->kind == MemberKind::Property && member->parameters.isEmpty() ? QStringLiteral("property")
                                                                                       : QStringLiteral("function");
        } catch (const RuntimeError&) {
            return {};
        }
    }

    Q_INVOKABLE QString className() const
    {
        try {
            // The table's name without its first character, which the proxy's toString shows as
            // "[object ...]"; a gone weak object reads as Nothing.
            return object().table().members().name.mid(1);
        } catch (const RuntimeError&) {
            return QStringLiteral("Nothing");
        }
    }

    // The proxy offers Symbol.iterator only when this holds: Count must be a plain property and
    // Item any known member, because the iterator reads Count once and then calls Item(1) through
    // Item(Count).
    Q_INVOKABLE bool enumerable() const { return kind(QStringLiteral("Count")) == u"property" && !kind(QStringLiteral("Item")).isEmpty(); }

    Q_INVOKABLE QJSValue get(const QString& name)
    {
        // The result goes through toScript, so an object-valued member comes back as another
        // proxy.
        return guarded([&] { return m_bridge.toScript(object().get(name)); });
    }

    Q_INVOKABLE void put(const QString& name, const QJSValue& value)
    {
        // The lambda returns a value only to fit guarded's QJSValue result.
        guarded([&] {
            object().put(name, m_bridge.fromScript(value));
            return QJSValue();
        });
    }

    // `name` empty: the default member, as a property read with indexes or as a call.
    Q_INVOKABLE QJSValue call(const QString& name, const QJSValue& arguments)
    {
        // The script's argument array is read by its length and each element converted; a script
        // object among them makes fromScript raise TypeMismatch, which aborts the call through
        // guarded before anything is invoked.
        return guarded([&] {
            const DispatchObject target = object();
            QList<Variant> values;
            const int count = arguments.property(QStringLiteral("length")).toInt();
            for (int i = 0; i < count; ++i)
                values.append(m_bridge.fromScript(arguments.property(quint32(i))));
            // With an empty name the default member is invoked: as a PropertyGet when it is a
            // property, so coll(1) reads an indexed default property; otherwise as a method, which
            // is also the choice when the table lists no member for the id.
            const auto id = name.isEmpty() ? platform::automation::DefaultMember : target.idOfName(name);
            const auto* member = target.table().members().member(id);
            const InvokeKind kind = member && member->kind == MemberKind::Property ? InvokeKind::PropertyGet
                                                                                  : InvokeKind::Method;
            return m_bridge.toScript(target.invoke(id, kind, values));
        });
    }

    // The object; ObjectNotSet (91) once an object held weakly is gone.
    DispatchObject object() const
    {
        if (const auto* weak = std::get_if<WeakDispatchObject>(&m_object)) {
            DispatchObject alive = weak->lock();
            if (alive.isNothing())
                raiseError(err::ObjectNotSet);
            return alive;
        }
        return std::get<DispatchObject>(m_object);
    }

private:
    template <class Body>
    QJSValue guarded(Body&& body)
    {
        // Any C++ exception is converted and handed to the engine; the empty value returned is
        // ignored, because the pending error is thrown once control returns to the script.
        try {
            return body();
        } catch (...) {
            m_bridge.throwError(toRuntimeError(std::current_exception()));
            return {};
        }
    }

    ScriptBridge& m_bridge;
    std::variant<DispatchObject, WeakDispatchObject> m_object;
};

// The factory source is evaluated once per bridge; m_engine is declared before m_makeProxy, so the
// engine reference is bound before it is used here.
ScriptBridge::ScriptBridge(QJSEngine& engine)
    : m_engine(engine)
    , m_makeProxy(engine.evaluate(QString::fromUtf8(kProxyFactory)))
{
}

QJSValue ScriptBridge::proxyOf(const DispatchObject& object)
{
    // Nothing becomes script null, the same as toScript gives for an object Variant without a
    // dispatch object.
    if (object.isNothing())
        return QJSValue(QJSValue::NullValue);
    // newQObject on a parentless object leaves it to the engine's garbage collector, so each
    // handle lives as long as the script holds its proxy.
    return m_makeProxy.call({m_engine.newQObject(new ScriptHandle(*this, object))});
}

QJSValue ScriptBridge::proxyOf(const WeakDispatchObject& object)
{
    // A proxy is made even when the object is already gone; its member reads then fail with
    // ObjectNotSet, while kind reports an unknown name and className reports Nothing.
    return m_makeProxy.call({m_engine.newQObject(new ScriptHandle(*this, object))});
}

QJSValue ScriptBridge::toScript(const Variant& value)
{
    // Integer, Long and Double all become a script number, so a script never sees which width a
    // value had.
    switch (value.type()) {
    case Variant::Type::Empty: return QJSValue(QJSValue::UndefinedValue);
    case Variant::Type::Boolean: return QJSValue(value.toBool());
    case Variant::Type::Integer:
    case Variant::Type::Long:
    case Variant::Type::Double: return QJSValue(value.toDouble());
    case Variant::Type::String: return QJSValue(value.toString());
    case Variant::Type::Object: break;
    }
    // An Object Variant holding no dispatch object becomes null.
    if (const auto object = value.object<DispatchObject>())
        return proxyOf(*object);
    return QJSValue(QJSValue::NullValue);
}

Variant ScriptBridge::fromScript(const QJSValue& value) const
{
    if (value.isUndefined() || value.isNull())
        return {};
    if (value.isBool())
        return value.toBool();
    if (value.isNumber()) {
        // Whole numbers within the qint32 range come back as qint32 and others as double: 3 gives
        // qint32 3, 2.5 stays 2.5, and 3000000000 stays a double because it exceeds 2147483647.
        const double number = value.toNumber();
        if (std::trunc(number) == number && number >= std::numeric_limits<qint32>::min() &&
            number <= std::numeric_limits<qint32>::max())
            return qint32(number);
        return number;
    }
    if (value.isString())
        return value.toString();
    if (value.isObject()) {
        // Only a proxy answers __handle with a ScriptHandle; any other script object falls through
        // to TypeMismatch. For a weak proxy whose object is gone, object() raises ObjectNotSet.
        if (const auto* handle = qobject_cast<ScriptHandle*>(value.property(QStringLiteral("__handle")).toQObject()))
            return handle->object().toVariant();
    }
    raiseError(err::TypeMismatch);
}

void ScriptBridge::throwError(const RuntimeError& error)
{
    // The script sees a plain error message such as "text (error 91)", with the description first
    // and the number in parentheses.
    m_engine.throwError(QStringLiteral("%1 (error %2)").arg(error.Description()).arg(error.Number()));
}

} // namespace kelvane

#include "ScriptBridge.moc"
