/*
 * Describes the program's automation classes to one class server, built once, and registers that
 * server as a local server for the program's path. Each class is entered under its class name,
 * with "Kelvane." and that name as its ProgID. A failed registration comes back as the
 * RuntimeError's description, not as an exception.
 */
#include "automation/ProgramClasses.h"

#include "automation/AutomationHost.h"
#include "automation/CApplication.h"
#include "automation/ClipboardObjects.h"
#include "automation/ControlObject.h"
#include "automation/KelvaneTypeLibrary.h"
#include "automation/KnowledgeBase.h"
#include "automation/MenuItem.h"
#include "automation/PageObject.h"
#include "automation/PropertyObject.h"
#include "automation/URIObject.h"
#include "platform/RuntimeError.h"

namespace kelvane::automation {

namespace {

using platform::automation::ClassRegistration;
using platform::automation::ServedClass;

// For example, a class name X gives the ProgID "Kelvane.X".
ClassRegistration registrationOf(const char* className)
{
    ClassRegistration registration;
    registration.className = QString::fromLatin1(className);
    registration.progId = QStringLiteral("Kelvane.") + registration.className;
    return registration;
}

template <class T>
ServedClass served()
{
    // Used for classes that need no factory of their own, unlike the two entries written out
    // below.
    return ServedClass::of<T>(registrationOf(T::kClassName));
}

} // namespace

const platform::automation::ClassServer& programClassServer()
{
    // Being a function-local static, the server is built on the first call and shared by
    // registration and by the bus's CreateObject. Each KnowledgeBase request makes a new object. A
    // CApplication request returns the host's existing application, or null when there is no host.
    static const platform::automation::ClassServer server(
        typeLibrary(),
        {
            ServedClass {registrationOf(KnowledgeBase::kClassName), &KnowledgeBase::staticMetaObject, {},
                         [] { return std::shared_ptr<QObject>(KnowledgeBase::create()); }},
            ServedClass {registrationOf(CApplication::kClassName), &CApplication::staticMetaObject, {},
                         []() -> std::shared_ptr<QObject> {
                             const AutomationHost* host = automationHost();
                             return host ? host->application() : nullptr;
                         }},
            served<MenuItem>(),
            served<PropertyObject>(),
            served<ControlObject>(),
            served<ClipboardActionObject>(),
            served<ClipboardObject>(),
            served<PageObject>(),
            served<URIObject>(),
        });
    return server;
}

std::optional<QString> registerProgramClasses(const QString& programPath)
{
    try {
        programClassServer().registerServer(platform::automation::ServerKind::LocalServer, programPath);
        // nullopt means the registration succeeded.
        return std::nullopt;
    } catch (const RuntimeError& error) {
        return error.Description();
    }
}

} // namespace kelvane::automation
