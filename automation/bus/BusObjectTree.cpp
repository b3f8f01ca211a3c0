/*
 * Serves a virtual tree of automation objects on the bus. Paths under /KnowledgeBase/<root> lead
 * from the live knowledge base through its properties and collection items, and paths under
 * /Objects name objects handed out to a client. answer resolves a message's path one element at a
 * time to a dispatch object, then serves introspection, the properties interface, method calls or
 * CreateObject. Paths into the knowledge base's document carry a d<number> element that changes
 * whenever the live knowledge base or its document changes. Objects handed out to a client are
 * released when that client leaves the bus.
 */
#include "automation/bus/BusObjectTree.h"

#include "automation/macros/AutomationHost.h"
#include "automation/bus/BusClients.h"
#include "automation/objects/CollectionObject.h"
#include "automation/bus/DBusNames.h"
#include "automation/objects/KnowledgeBase.h"
#include "automation/macros/ProgramClasses.h"
#include "platform/RuntimeError.h"
#include "platform/automation/Activator.h"
#include "platform/automation/DispatchTable.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>

namespace kelvane {

using platform::automation::DispatchObject;
using platform::automation::MemberDescription;
using platform::automation::MemberKind;
using platform::automation::ValueType;

namespace {

// These are the freedesktop error and interface names that the replies below use.
const QString kUnknownObject = QStringLiteral("org.freedesktop.DBus.Error.UnknownObject");
const QString kUnknownProperty = QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty");
const QString kUnknownMethod = QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// A path that leads nowhere (any more).
struct NoObject {
    // The path as the client gave it. answer quotes it in the UnknownObject error, and introspect
    // turns the same exception into an empty node.
    QString path;
};

bool isAsciiAlphanumeric(char c)
{
    // The test is ASCII only, with no locale involved. Bytes of 0x80 and above, which are negative
    // on a signed char, never pass.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Makes a key fit a bus path element, which allows only letters, digits and underscores. Each
// UTF-8 byte that is not an ASCII letter or digit becomes "_" and two lowercase hex digits: "a b"
// becomes "a_20b" and "é" becomes "_c3_a9". The uchar cast keeps high bytes from printing as
// negative numbers.
QString escapeKey(const QString& key)
{
    QString element;
    for (const char c : key.toUtf8()) {
        if (isAsciiAlphanumeric(c))
            element += QLatin1Char(c);
        else
            element += QStringLiteral("_%1").arg(uchar(c), 2, 16, QLatin1Char('0'));
    }
    return element;
}

// Reverses escapeKey, so "a_20b" gives back "a b". An underscore that is not followed by two hex
// digits, such as "_2" at the end of an element or "_zz", makes the whole element invalid.
std::optional<QString> unescapeKey(const QString& element)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < element.size(); ++i) {
        if (element.at(i) != u'_') {
            bytes += element.at(i).toLatin1();
            continue;
        }
        bool ok = false;
        const uint byte = element.mid(i + 1, 2).toUInt(&ok, 16);
        if (!ok || i + 2 >= element.size())
            return std::nullopt;
        bytes += char(byte);
        i += 2;
    }
    return QString::fromUtf8(bytes);
}

const automation::CollectionObject* collectionIn(const DispatchObject& object)
{
    // Gives null when the object is not a CollectionObject, so callers can use this as the test
    // for a collection.
    return qobject_cast<const automation::CollectionObject*>(object.object());
}

// The element naming the item at `position` (1-based) of a collection: its key, else its place.
QString itemElement(const automation::CollectionObject& collection, qsizetype position)
{
    // For example, an item at position 3 with the key "My Page" gives "kMy_20Page", and one
    // without a key gives "i3". resolve reads both forms back.
    const QString key = collection.items().KeyAt(position);
    return key.isEmpty() ? QStringLiteral("i%1").arg(position) : u'k' + escapeKey(key);
}

// The class an object's members belong to, as its interface is named on the bus.
QString classOf(const DispatchObject& object)
{
    // The first character of the member table's name is dropped to make the class name.
    return object.table().members().name.mid(1);
}

QString interfaceOf(const DispatchObject& object)
{
    // The interface is named as the service name, a dot, and the class name.
    return dbusnames::kService + u'.' + classOf(object);
}

QString signatureOf(ValueType type)
{
    // Integer travels as 16-bit "n", while Long and Colour travel as 32-bit "i". Single widens to
    // "d". Void gives no signature, so introspection writes no result argument for it. Variant and
    // Object travel as "v".
    switch (type) {
    case ValueType::Boolean: return QStringLiteral("b");
    case ValueType::Integer: return QStringLiteral("n");
    case ValueType::Long:
    case ValueType::Colour: return QStringLiteral("i");
    case ValueType::Single:
    case ValueType::Double: return QStringLiteral("d");
    case ValueType::String: return QStringLiteral("s");
    case ValueType::Void: return {};
    case ValueType::Variant:
    case ValueType::Object: break;
    }
    return QStringLiteral("v");
}

bool isPlainProperty(const MemberDescription& member)
{
    // A property that takes parameters is served as a method instead: call reads it with the
    // message's arguments.
    return member.kind == MemberKind::Property && member.parameters.isEmpty();
}

// The roots whose paths name the live knowledge base's document when handed out; a page names
// its own by its key.
bool namesItsDocument(const QString& root)
{
    // Pages is the only root whose paths are left unstamped.
    return root != QStringLiteral("Pages");
}

bool isDocumentElement(const QString& element)
{
    bool number = false;
    // This accepts "d" followed by a number, such as "d12". A bare "d" or "dx" is not a document
    // element. The comma operator runs the parse and then yields its ok flag.
    return element.size() > 1 && element.front() == u'd' && (element.mid(1).toULongLong(&number), number);
}

// A value as it travels inside a variant: an object as `path` (the open knowledge base as
// /KnowledgeBase), a collection as its items' paths.
QVariant busValue(const Variant& value, const QString& path, const QObject* openKnowledgeBase)
{
    // An empty value travels as an empty string. Integer and Long are narrowed through double to
    // short and qint32.
    switch (value.type()) {
    case Variant::Type::Empty: return QString();
    case Variant::Type::Boolean: return value.toBool();
    case Variant::Type::Integer: return QVariant::fromValue(short(value.toDouble()));
    case Variant::Type::Long: return qint32(value.toDouble());
    case Variant::Type::Double: return value.toDouble();
    case Variant::Type::String: return value.toString();
    case Variant::Type::Object: break;
    }
    const DispatchObject object = DispatchObject::fromVariant(value);
    // The object Nothing travels as the root path "/", and modelValue reads that path back as an
    // empty value.
    if (object.isNothing())
        return QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")));
    // The open knowledge base is always given as /KnowledgeBase, whatever path led to it.
    if (object.object() == openKnowledgeBase)
        return QVariant::fromValue(QDBusObjectPath(dbusnames::kKnowledgeBasePath));
    if (const auto* collection = collectionIn(object)) {
        QList<QDBusObjectPath> items;
        // Item paths are numbered from 1 below the collection's own path, such as path/i1, or
        // path/k<key> for items that have a key.
        for (qsizetype i = 1; i <= collection->items().Count(); ++i)
            items << QDBusObjectPath(path + u'/' + itemElement(*collection, i));
        return QVariant::fromValue(items);
    }
    return QVariant::fromValue(QDBusObjectPath(path));
}

// A member's value as the member's type travels.
QVariant typedValue(const MemberDescription& member, const Variant& value, const QString& path,
                    const QObject* openKnowledgeBase)
{
    // Typed members travel bare, matching the signature signatureOf gives them. Object and Variant
    // members are wrapped in a variant to match "v". An empty object becomes the path "/".
    switch (member.type) {
    case ValueType::Object:
        if (value.isEmpty())
            return QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))));
        break;
    case ValueType::Boolean: return value.toBool();
    case ValueType::Integer: return QVariant::fromValue(short(value.toDouble()));
    case ValueType::Long:
    case ValueType::Colour: return qint32(value.toDouble());
    case ValueType::Single:
    case ValueType::Double: return value.toDouble();
    case ValueType::String: return value.toString();
    default: break;
    }
    return QVariant::fromValue(QDBusVariant(busValue(value, path, openKnowledgeBase)));
}

} // namespace

BusObjectTree::BusObjectTree(AutomationHost& host, BusClients& clients) : m_host(host), m_clients(clients)
{
    qDBusRegisterMetaType<QList<QDBusObjectPath>>();
    // When a client leaves the bus, every object handed out to it is released.
    connect(&m_clients, &BusClients::left, this, [this](const QString& client) { m_handedOut.releaseFor(client); });
}

QStringList BusObjectTree::roots()
{
    // These are the knowledge base's members that can start a path. AutomationService registers
    // one subtree for each of them, so a change to this list changes what is registered.
    return {QStringLiteral("ApcProject"), QStringLiteral("Pages"),    QStringLiteral("Properties"),
            QStringLiteral("Layers"),     QStringLiteral("Report"),   QStringLiteral("MenuItems"),
            QStringLiteral("ReportMenuItems")};
}

QList<QDBusObjectPath> BusObjectTree::pathsOf(const QString& root) const
{
    // The items' paths are built from the stamped root path, so they name the current document.
    const QString path = stamped(dbusnames::kKnowledgeBasePath + u'/' + root);
    const auto knowledgeBase = m_host.live();
    const Variant value = knowledgeBase->dispatch().get(root);
    if (!value.isObject())
        return {};
    const QVariant onTheBus = busValue(value, path, knowledgeBase.get());
    if (onTheBus.userType() == qMetaTypeId<QList<QDBusObjectPath>>())
        return onTheBus.value<QList<QDBusObjectPath>>();
    const auto single = onTheBus.value<QDBusObjectPath>();
    // A root holding Nothing yields no paths, and a single object yields its one path.
    return single.path() == QStringLiteral("/") ? QList<QDBusObjectPath>() : QList<QDBusObjectPath> {single};
}

QString BusObjectTree::documentElement() const
{
    const auto knowledgeBase = m_host.live();
    const auto document = knowledgeBase->BoundNetwork();
    // The weak pointers are compared with the live objects. A new knowledge base or document,
    // including one at a freed object's old address since an expired pointer locks to null, takes
    // a new number. Paths stamped with the old number then stop resolving.
    if (m_knowledgeBaseSeen.lock() != knowledgeBase || m_documentSeen.lock() != document) {
        m_knowledgeBaseSeen = knowledgeBase;
        m_documentSeen = document;
        ++m_documentNumber;
    }
    return u'd' + QString::number(m_documentNumber);
}

const QObject* BusObjectTree::openKnowledgeBase() const
{
    // Values equal to this object are served as /KnowledgeBase.
    return m_host.current().get();
}

QString BusObjectTree::stamped(const QString& path) const
{
    // For example, with document number 3, "/KnowledgeBase/Layers/i2" becomes
    // "/KnowledgeBase/Layers/d3/i2" and "/KnowledgeBase/Layers" becomes
    // "/KnowledgeBase/Layers/d3". Paths outside /KnowledgeBase, paths under Pages and paths
    // already stamped come back unchanged.
    QStringList elements = path.split(u'/', Qt::SkipEmptyParts);
    if (elements.size() < 2 || u'/' + elements.first() != dbusnames::kKnowledgeBasePath || !namesItsDocument(elements.at(1))
        || (elements.size() > 2 && isDocumentElement(elements.at(2))))
        return path;
    elements.insert(2, documentElement());
    return u'/' + elements.join(u'/');
}

DispatchObject BusObjectTree::resolve(const QString& path) const
{
    QStringList elements = path.split(u'/', Qt::SkipEmptyParts);
    // A single element names nothing this tree can reach.
    if (elements.size() < 2)
        throw NoObject {path};
    // The way starts at the live knowledge base (the first element, the root, is its member) or
    // at an object handed out (the first element names it). A path that names the document it
    // leads into leads nowhere once another is open.
    DispatchObject object;
    qsizetype first = 1;
    if (u'/' + elements.first() == dbusnames::kKnowledgeBasePath && roots().contains(elements.at(1))) {
        if (elements.size() > 2 && isDocumentElement(elements.at(2))) {
            // A path stamped for a document that is no longer open leads nowhere. A path with no
            // stamp is resolved against the document open now.
            if (elements.at(2) != documentElement())
                throw NoObject {path};
            elements.removeAt(2);
        }
        object = m_host.live()->dispatch();
    } else if (u'/' + elements.first() == dbusnames::kObjectsPath) {
        object = m_handedOut.find(elements.at(1));
        // Walking starts after the handed-out object's own element.
        first = 2;
    }
    if (object.isNothing())
        throw NoObject {path};
    try {
        for (qsizetype i = first; i < elements.size(); ++i) {
            const QString& element = elements.at(i);
            Variant value;
            const auto* collection = collectionIn(object);
            if (collection && element.startsWith(u'i')) {
                bool ok = false;
                const qsizetype position = element.mid(1).toLongLong(&ok);
                // Positions count from 1, so "i0" or "i5" in a four-item collection leads nowhere.
                if (!ok || position < 1 || position > collection->items().Count())
                    throw NoObject {path};
                value = collection->items().Item(position);
            } else if (collection && element.startsWith(u'k')) {
                const auto key = unescapeKey(element.mid(1));
                const qsizetype position = key ? collection->items().PositionOf(*key) : 0;
                // PositionOf returning 0 means the key is not in the collection. A key that cannot
                // be unescaped is treated the same way.
                if (position == 0)
                    throw NoObject {path};
                value = collection->items().Item(position);
            } else {
                const MemberDescription* member = object.table().members().member(element);
                // Only readable properties that take no parameters can be walked. Methods and
                // properties with parameters end the path.
                if (!member || !isPlainProperty(*member) || !member->readable())
                    throw NoObject {path};
                value = object.get(member->id);
            }
            // Every step must yield an object that is not Nothing, since the next element is
            // looked up on it.
            if (!value.isObject())
                throw NoObject {path};
            object = DispatchObject::fromVariant(value);
            if (object.isNothing())
                throw NoObject {path};
        }
    } catch (const RuntimeError&) {
        // An error raised while reading a property along the way is reported as a missing object.
        throw NoObject {path};
    }
    return object;
}

QString BusObjectTree::introspect(const QString& path) const
{
    // /Objects offers only its CreateObject method.
    if (path == dbusnames::kObjectsPath)
        return QStringLiteral("  <interface name=\"%1\">\n"
                              "    <method name=\"CreateObject\">\n"
                              "      <arg name=\"ProgID\" type=\"s\" direction=\"in\"/>\n"
                              "      <arg name=\"result\" type=\"o\" direction=\"out\"/>\n"
                              "    </method>\n"
                              "  </interface>\n")
            .arg(dbusnames::kObjectsInterface);
    DispatchObject object;
    try {
        object = resolve(path);
    } catch (const NoObject&) {
        // A path that leads nowhere is introspected as an empty node, with no interfaces.
        return {};
    }
    QString xml = QStringLiteral("  <interface name=\"%1\">\n").arg(interfaceOf(object));
    // Plain properties are listed as properties and never announce changes. Events are left out,
    // and everything else becomes a method with its parameters as input arguments.
    for (const MemberDescription& member : object.table().members().members) {
        if (isPlainProperty(member)) {
            const QString access = member.readable() && member.writable() ? QStringLiteral("readwrite")
                                   : member.readable()                     ? QStringLiteral("read")
                                                                           : QStringLiteral("write");
            xml += QStringLiteral("    <property name=\"%1\" type=\"%2\" access=\"%3\">\n"
                                  "      <annotation name=\"org.freedesktop.DBus.Property.EmitsChangedSignal\" "
                                  "value=\"false\"/>\n    </property>\n")
                       .arg(member.name, signatureOf(member.type), access);
            continue;
        }
        if (member.kind == MemberKind::Event)
            continue;
        xml += QStringLiteral("    <method name=\"%1\">\n").arg(member.name);
        for (const auto& parameter : member.parameters)
            xml += QStringLiteral("      <arg name=\"%1\" type=\"%2\" direction=\"in\"/>\n")
                       .arg(parameter.name, signatureOf(parameter.type));
        if (member.type != ValueType::Void)
            xml += QStringLiteral("      <arg name=\"result\" type=\"%1\" direction=\"out\"/>\n").arg(signatureOf(member.type));
        xml += QStringLiteral("    </method>\n");
    }
    xml += QStringLiteral("  </interface>\n"
                          "  <interface name=\"org.freedesktop.DBus.Properties\">\n"
                          "    <method name=\"Get\"><arg name=\"interface_name\" type=\"s\" direction=\"in\"/>"
                          "<arg name=\"property_name\" type=\"s\" direction=\"in\"/>"
                          "<arg name=\"value\" type=\"v\" direction=\"out\"/></method>\n"
                          "    <method name=\"Set\"><arg name=\"interface_name\" type=\"s\" direction=\"in\"/>"
                          "<arg name=\"property_name\" type=\"s\" direction=\"in\"/>"
                          "<arg name=\"value\" type=\"v\" direction=\"in\"/></method>\n"
                          "    <method name=\"GetAll\"><arg name=\"interface_name\" type=\"s\" direction=\"in\"/>"
                          "<arg name=\"values\" type=\"a{sv}\" direction=\"out\"/></method>\n"
                          "  </interface>\n");
    return xml;
}

bool BusObjectTree::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    // Only method calls are answered. Returning true for those tells the connection that this
    // object handled them, and the reply has already been sent.
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    // The sender is noted as a client before it is answered, so that objects handed out to it can
    // be released when it leaves.
    m_clients.note(message);
    QDBusConnection(connection).send(answer(message));
    return true;
}

QDBusMessage BusObjectTree::answer(const QDBusMessage& message)
{
    // Introspection is tried first and never fails, whatever the path.
    if (message.interface() == QStringLiteral("org.freedesktop.DBus.Introspectable")
        && message.member() == QStringLiteral("Introspect")) {
        // A path that leads nowhere is an empty node: browsing the tree meets no error.
        return message.createReply(QStringLiteral("<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection "
                                                  "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/"
                                                  "introspect.dtd\">\n<node>\n%1</node>\n")
                                       .arg(introspect(message.path())));
    }
    try {
        // /Objects takes only CreateObject. Every other path is resolved before the interface is
        // looked at, so a dead path gives UnknownObject for any member.
        if (message.path() == dbusnames::kObjectsPath)
            return create(message);
        const DispatchObject object = resolve(message.path());
        // The paths handed out from here name the document they lead into.
        const QString path = stamped(message.path());
        if (message.interface() == kPropertiesInterface)
            return property(message, object, path);
        return call(message, object, path);
    } catch (const NoObject& gone) {
        return message.createErrorReply(kUnknownObject, QStringLiteral("No object at %1 (any more)").arg(gone.path));
    } catch (const RuntimeError& error) {
        return message.createErrorReply(dbusnames::kFailedError, error.Description());
    }
}

namespace {

// A value a client sends, as the object model takes it: a path is the object it leads to.
Variant modelValue(const QVariant& value, const std::function<DispatchObject(const QString&)>& resolve)
{
    // Values nested in variants are unwrapped until a plain value is found.
    if (value.userType() == qMetaTypeId<QDBusVariant>())
        return modelValue(value.value<QDBusVariant>().variant(), resolve);
    if (value.userType() == qMetaTypeId<QDBusObjectPath>()) {
        const QString path = value.value<QDBusObjectPath>().path();
        // The path "/" stands for Nothing. Any other path is resolved, so a path to a closed
        // document or a released object raises NoObject.
        return path == QStringLiteral("/") ? Variant() : resolve(path).toVariant();
    }
    // Small integer types become 16-bit values and 32-bit ones become 32-bit values. Any type not
    // listed raises TypeMismatch.
    switch (value.metaType().id()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar: return qint16(value.toInt());
    case QMetaType::Int:
    case QMetaType::UInt: return qint32(value.toLongLong());
    case QMetaType::Double: return value.toDouble();
    case QMetaType::QString: return value.toString();
    default: break;
    }
    raiseError(err::TypeMismatch, QStringLiteral("A value of type %1 cannot be given here").arg(QString::fromLatin1(value.typeName())));
}

} // namespace

QDBusMessage BusObjectTree::property(const QDBusMessage& message, const DispatchObject& object, const QString& path) const
{
    const QList<QVariant> arguments = message.arguments();
    const auto memberNamed = [&](const QString& name) -> const MemberDescription& {
        const MemberDescription* member = object.table().members().member(name);
        if (!member || !isPlainProperty(*member))
            raiseError(err::ObjectDoesNotSupport, QStringLiteral("%1 has no property %2").arg(classOf(object), name));
        return *member;
    };
    // Get needs exactly the interface and property names. The value is typed by the member, and
    // the path given for it is this object's path with the member name appended.
    if (message.member() == QStringLiteral("Get") && arguments.size() == 2) {
        const MemberDescription& member = memberNamed(arguments.at(1).toString());
        const QVariant value = typedValue(member, object.get(member.id), path + u'/' + member.name, openKnowledgeBase());
        // A value that is itself a variant travels as one.
        return message.createReply(value.userType() == qMetaTypeId<QDBusVariant>() ? value
                                                                                    : QVariant::fromValue(QDBusVariant(value)));
    }
    // GetAll returns every readable plain property as a variant in a{sv}, using busValue rather
    // than the member's own type.
    if (message.member() == QStringLiteral("GetAll") && arguments.size() == 1) {
        QVariantMap values;
        for (const MemberDescription& member : object.table().members().members) {
            if (isPlainProperty(member) && member.readable())
                values.insert(member.name, busValue(object.get(member.id), path + u'/' + member.name, openKnowledgeBase()));
        }
        return message.createReply(QVariant::fromValue(values));
    }
    // Set resolves an object path in the value to the object it leads to before putting it.
    if (message.member() == QStringLiteral("Set") && arguments.size() == 3) {
        const MemberDescription& member = memberNamed(arguments.at(1).toString());
        object.put(member.id, modelValue(arguments.at(2), [this](const QString& target) { return resolve(target); }));
        return message.createReply();
    }
    // A call with any other member name or any other argument count is treated as an unknown
    // method.
    return message.createErrorReply(kUnknownMethod, QStringLiteral("No method %1 of the properties interface").arg(message.member()));
}

QDBusMessage BusObjectTree::call(const QDBusMessage& message, const DispatchObject& object, const QString& path)
{
    const MemberDescription* member = object.table().members().member(message.member());
    // Plain properties belong to the properties interface and events cannot be called, so both are
    // refused here. A property that takes parameters is read through get with the message's
    // arguments.
    if (!member || isPlainProperty(*member) || member->kind == MemberKind::Event)
        return message.createErrorReply(kUnknownMethod,
                                        QStringLiteral("%1 has no method %2").arg(classOf(object), message.member()));
    QList<Variant> arguments;
    for (const QVariant& argument : message.arguments())
        arguments << modelValue(argument, [this](const QString& target) { return resolve(target); });
    const Variant result = member->kind == MemberKind::Property ? object.get(member->id, arguments)
                                                                : object.call(member->id, arguments);
    // A Void member gives an empty reply whatever came back.
    if (member->type == ValueType::Void)
        return message.createReply();
    // A result that is not an object, or that is Nothing, travels typed by the member.
    if (!result.isObject() || DispatchObject::fromVariant(result).isNothing())
        return message.createReply(typedValue(*member, result, path, openKnowledgeBase()));
    // An item of a collection is reached by the way to it; any other object made here is handed
    // to the caller.
    const auto* collection = collectionIn(object);
    // On a collection, a string first argument is looked up as a key and any other first argument
    // is taken as a position. For example, Item(2) on the collection at P answers P/i2, or
    // P/k<key> when item 2 has a key.
    const qsizetype position =
        collection && !arguments.isEmpty()
            ? (arguments.first().type() == Variant::Type::String ? collection->items().PositionOf(arguments.first().toString())
                                                                  : qsizetype(arguments.first().toDouble()))
            : 0;
    const QString resultPath = position >= 1 ? path + u'/' + itemElement(*collection, position)
                                             : m_handedOut.add(DispatchObject::fromVariant(result), message.service());
    return message.createReply(typedValue(*member, result, resultPath, openKnowledgeBase()));
}

QDBusMessage BusObjectTree::create(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    // Only CreateObject with one string argument is accepted, through the objects interface or
    // with no interface named.
    if ((!message.interface().isEmpty() && message.interface() != dbusnames::kObjectsInterface)
        || message.member() != QStringLiteral("CreateObject") || arguments.size() != 1
        || arguments.first().metaType().id() != QMetaType::QString)
        return message.createErrorReply(kUnknownMethod, QStringLiteral("No method %1 here").arg(message.member()));
    // The program's own classes, made as macro code makes them.
    auto& activator = platform::activator();
    const QUuid classId = activator.classIdOfProgId(arguments.first().toString());
    // The ProgID must map to a class that the program's own class server serves. Other registered
    // classes are refused.
    if (classId.isNull() || !automation::programClassServer().classObject(classId))
        raiseError(err::CantCreateObject, QStringLiteral("%1 is no class of the program").arg(arguments.first().toString()));
    const DispatchObject made = activator.createObject(classId);
    // A knowledge base stands for the open document: the client is given the open one.
    const QString path = qobject_cast<const KnowledgeBase*>(made.object()) ? dbusnames::kKnowledgeBasePath
                                                                           : m_handedOut.add(made, message.service());
    return message.createReply(QVariant::fromValue(QDBusObjectPath(path)));
}

} // namespace kelvane
