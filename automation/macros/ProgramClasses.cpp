/*
 * Builds, once, the class server that offers the program's creatable automation classes, each
 * registered under its class name and the ProgID "Kelvane." followed by that name. It can also
 * enter them in the registry as a local server. Most classes are served by their own type through
 * served<T>(). KnowledgeBase and CApplication get explicit factories instead: a fresh object from
 * KnowledgeBase::create(), and the application object that the installed automation host holds.
 */
#include "automation/macros/ProgramClasses.h"

#include "automation/macros/AutomationHost.h"
#include "automation/macros/CApplication.h"
#include "automation/objects/ClipboardObjects.h"
#include "automation/objects/ControlObject.h"
#include "automation/objects/KelvaneTypeLibrary.h"
#include "automation/objects/KnowledgeBase.h"
#include "automation/objects/MenuItem.h"
#include "automation/objects/PageObject.h"
#include "automation/objects/PropertyObject.h"
#include "automation/objects/URIObject.h"
#include "platform/RuntimeError.h"

namespace kelvane::automation {

namespace {

using platform::automation::ClassRegistration;
using platform::automation::ServedClass;

ClassRegistration registrationOf(const char* className)
{
    ClassRegistration registration;
    registration.className = QString::fromLatin1(className);
    // For example, a class name "Page" gives the ProgID "Kelvane.Page".
    registration.progId = QStringLiteral("Kelvane.") + registration.className;
    return registration;
}

template <class T>
ServedClass served()
{
    return ServedClass::of<T>(registrationOf(T::kClassName));
}

} // namespace

const platform::automation::ClassServer& programClassServer()
{
    // A function-local static: the server is built on the first call and the same one is returned
    // afterwards.
    static const platform::automation::ClassServer server(
        typeLibrary(),
        {
            ServedClass {registrationOf(KnowledgeBase::kClassName), &KnowledgeBase::staticMetaObject, {},
                         [] { return std::shared_ptr<QObject>(KnowledgeBase::create()); }},
            ServedClass {registrationOf(CApplication::kClassName), &CApplication::staticMetaObject, {},
                         []() -> std::shared_ptr<QObject> {
                             // When no host is installed, or the host is not an AutomationHost,
                             // the activator gets null rather than a new application object.
                             const auto* host = dynamic_cast<const AutomationHost*>(automationHost());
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
        return std::nullopt;
    } catch (const RuntimeError& error) {
        // Only RuntimeError is turned into a message; any other exception reaches the caller.
        return error.Description();
    }
}

} // namespace kelvane::automation
