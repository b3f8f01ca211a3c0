/*
 * Answers Get, Set and GetAll of the D-Bus properties interface for one QObject through its Qt
 * meta-properties, refusing a written value whose type is not the property's own. Every call is
 * first passed to BusClients::note, then its interface name is checked against the object's "D-Bus
 * Interface" class info, then the property is looked up among those declared beyond QObject's own.
 * Failures go out as delayed error replies, so the slot's own return value is never sent as well.
 */
#include "automation/bus/BusProperties.h"

#include "automation/bus/BusClients.h"
#include "automation/bus/DBusNames.h"
#include "platform/RuntimeError.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QMetaProperty>
#include <optional>

namespace kelvane {

namespace {

// An object without this class info yields an empty name, so it accepts only calls that give no
// interface.
QString interfaceOf(const QObject& object)
{
    const QMetaObject* meta = object.metaObject();
    const int index = meta->indexOfClassInfo("D-Bus Interface");
    return index < 0 ? QString() : QString::fromUtf8(meta->classInfo(index).value());
}

// The value as the type given, when it is a value of that type.
std::optional<QVariant> ofType(const QVariant& value, QMetaType type)
{
    if (value.metaType() == type)
        return value;
    // Only a QDBusArgument is unpacked; any other mismatch, such as a string for a bool, is
    // refused rather than converted.
    if (value.metaType() != QMetaType::fromType<QDBusArgument>())
        return std::nullopt;
    const auto argument = value.value<QDBusArgument>();
    const char* signature = QDBusMetaType::typeToSignature(type);
    QVariant typed(type);
    // A type without a D-Bus signature, or an argument whose signature differs from it, is
    // refused.
    if (!signature || argument.currentSignature() != QLatin1StringView(signature)
        || !QDBusMetaType::demarshall(argument, type, typed.data()))
        return std::nullopt;
    return typed;
}

} // namespace

BusProperties::BusProperties(QObject& object, BusClients& clients, QDBusConnection connection)
    : QDBusAbstractAdaptor(&object)
    , m_object(object)
    , m_clients(clients)
    , m_connection(std::move(connection))
{
}

void BusProperties::answerError(const QDBusMessage& call, const QString& name, const QString& text)
{
    // Marks the call as answered here, so Qt D-Bus does not also send the slot's empty return
    // value.
    call.setDelayedReply(true);
    m_connection.send(call.createErrorReply(name, text));
}

bool BusProperties::knowsInterface(const QString& interfaceName, const QDBusMessage& call)
{
    if (interfaceName.isEmpty() || interfaceName == interfaceOf(m_object))
        return true;
    answerError(call, QDBusError::errorString(QDBusError::UnknownInterface),
                QStringLiteral("Interface %1 was not found in object %2").arg(interfaceName, call.path()));
    return false;
}

int BusProperties::propertyIndex(const QString& interfaceName, const QString& propertyName, const QDBusMessage& call)
{
    m_clients.note(call);
    if (!knowsInterface(interfaceName, call))
        return -1;
    const QMetaObject* meta = m_object.metaObject();
    const int index = meta->indexOfProperty(propertyName.toUtf8().constData());
    // This covers -1 for an unknown name as well as QObject's own properties: "objectName" has
    // index 0, below QObject's count of 1, so it is refused like an unknown one.
    if (index < QObject::staticMetaObject.propertyCount()) {
        answerError(call, QDBusError::errorString(QDBusError::UnknownProperty),
                    QStringLiteral("Property %1 was not found in object %2").arg(propertyName, call.path()));
        return -1;
    }
    return index;
}

QDBusVariant BusProperties::Get(const QString& interfaceName, const QString& propertyName, const QDBusMessage& call)
{
    const int index = propertyIndex(interfaceName, propertyName, call);
    if (index < 0)
        return {};
    return QDBusVariant(m_object.metaObject()->property(index).read(&m_object));
}

void BusProperties::Set(const QString& interfaceName, const QString& propertyName, const QDBusVariant& value,
                        const QDBusMessage& call)
{
    const int index = propertyIndex(interfaceName, propertyName, call);
    if (index < 0)
        return;
    const QMetaProperty property = m_object.metaObject()->property(index);
    // Read-only is checked before the type, so writing any value to it gets PropertyReadOnly.
    if (!property.isWritable()) {
        answerError(call, QDBusError::errorString(QDBusError::PropertyReadOnly),
                    QStringLiteral("Property %1 is read-only").arg(propertyName));
        return;
    }
    const auto typed = ofType(value.variant(), property.metaType());
    // A setter that refuses the value is reported as a type mismatch too.
    if (!typed || !property.write(&m_object, *typed))
        answerError(call, dbusnames::kFailedError, err::describe(err::TypeMismatch));
}

QVariantMap BusProperties::GetAll(const QString& interfaceName, const QDBusMessage& call)
{
    m_clients.note(call);
    QVariantMap values;
    if (!knowsInterface(interfaceName, call))
        return values;
    const QMetaObject* meta = m_object.metaObject();
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        // Properties whose type has no D-Bus signature are left out, since their values could not
        // be sent.
        if (property.isReadable() && QDBusMetaType::typeToSignature(property.metaType()))
            values.insert(QString::fromLatin1(property.name()), property.read(&m_object));
    }
    return values;
}

} // namespace kelvane
