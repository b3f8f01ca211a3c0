#pragma once

#include "automation/bus/HandedOutObjects.h"
#include "platform/Variant.h"
#include "platform/automation/DispatchObject.h"

#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QStringList>
#include <memory>

namespace kelvane {

class AutomationHost;
class BusClients;

// The objects the knowledge base hands out (its pages, layers, properties, report, menu items
// and macro project, and what they lead to) on the bus. A path names the way to an object from
// the live knowledge base, one step per element: a member's name, or an item of a collection:
// "k" and its key, or "i" and its position when it has no key (characters other than letters
// and digits in a key are written as "_" and two hexadecimal digits of their UTF-8 bytes):
//   /KnowledgeBase/Pages/k_7b8E5D..._7d/Layers/i1/Nodes/k_7b1A2B..._7d/Name
// Each call follows the way anew, so a path shows the object as it is now; a path whose object
// went away (a page whose document was closed, a node deleted) answers UnknownObject.
//
// The paths this tree hands out into the live knowledge base's document name that document by
// an element after the root member, "d" and a number that changes whenever another document
// (or another knowledge base) becomes the live one:
//   /KnowledgeBase/Layers/d3/i1/Nodes/i1
// Once its document went, such a path answers UnknownObject ("No object at ... (any more)"),
// whatever now stands at its positions. Pages name their document by their keys, and a path
// without the element is followed in the document open now.
//
// An object at a path offers the members macro code sees, as interface
// "org.kelvane.Kelvane.<Class>": properties with the D-Bus properties interface, methods (and
// indexed properties such as a collection's Item) as methods. Values of type Variant or
// Object travel as variants; an object travels as its path, a collection as the array of its
// items' paths, Nothing as "/".
//
// An object that a method makes and no path reaches (Clone's result) is handed to the caller
// under a path of its own below /Objects (see HandedOutObjects), and so is an object of one of
// the program's classes that a client creates by its ProgID with CreateObject of
// org.kelvane.Kelvane.Objects at /Objects:
//   CreateObject("Kelvane.MenuItem") -> /Objects/n1
// Such an object lives until its client leaves the bus; its members are reached as above
// (/Objects/n1/Font, ...). The knowledge base is the open one wherever it is handed out: a
// client that creates one ("Kelvane.KnowledgeBase"), or reads one from an object, is given
// /KnowledgeBase, which reports what fails as every call there does.
class BusObjectTree : public QDBusVirtualObject {
    Q_OBJECT

public:
    BusObjectTree(AutomationHost& host, BusClients& clients);

    // The members of the knowledge base whose values this tree offers; each is a subtree.
    static QStringList roots();
    // The paths under which the value of the member `root` of the live knowledge base is reached:
    // one for an object, one per item for a collection, none for Nothing.
    QList<QDBusObjectPath> pathsOf(const QString& root) const;

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    // The object at the path; raises UnknownObject's text as a RuntimeError when there is none.
    platform::automation::DispatchObject resolve(const QString& path) const;
    // The element naming the live knowledge base's document ("d" and its number).
    QString documentElement() const;
    // `path` as it is handed out: a path into the live knowledge base's document names it.
    QString stamped(const QString& path) const;
    // The live knowledge base, handed out as /KnowledgeBase; null when there is none.
    const QObject* openKnowledgeBase() const;
    QDBusMessage answer(const QDBusMessage& message);
    QDBusMessage property(const QDBusMessage& message, const platform::automation::DispatchObject& object,
                          const QString& path) const;
    QDBusMessage call(const QDBusMessage& message, const platform::automation::DispatchObject& object,
                      const QString& path);
    // CreateObject at /Objects.
    QDBusMessage create(const QDBusMessage& message);

    AutomationHost& m_host;
    BusClients& m_clients;
    HandedOutObjects m_handedOut;
    // The document the paths handed out name, and its number; updated when another is seen.
    mutable std::weak_ptr<const void> m_knowledgeBaseSeen;
    mutable std::weak_ptr<const void> m_documentSeen;
    mutable quint64 m_documentNumber = 0;
};

} // namespace kelvane
