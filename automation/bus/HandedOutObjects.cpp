/*
 * Keeps objects handed out on the bus alive, each under a numbered path and tied to the client it
 * was handed to. add files an object under the next number and answers its path, find turns a path
 * element back into the object, and releaseFor drops a client's objects once that client leaves.
 */
#include "automation/bus/HandedOutObjects.h"

#include "automation/bus/DBusNames.h"

#include <vector>

namespace kelvane {

using platform::automation::DispatchObject;

QString HandedOutObjects::add(DispatchObject object, const QString& client)
{
    // Numbers only grow, so a released path never names a later object: after n1 and n2 are
    // released, the next add still answers n3.
    const quint64 number = m_next++;
    m_entries.emplace(number, Entry {std::move(object), client});
    return dbusnames::kObjectsPath + QStringLiteral("/n") + QString::number(number);
}

DispatchObject HandedOutObjects::find(const QString& element) const
{
    bool ok = false;
    // "n12" gives 12, while "x12", "n" or "nab" leave ok false, so no lookup is made and Nothing
    // is answered.
    const quint64 number = element.startsWith(u'n') ? element.mid(1).toULongLong(&ok) : 0;
    const auto it = ok ? m_entries.find(number) : m_entries.end();
    return it == m_entries.end() ? DispatchObject() : it->second.object;
}

void HandedOutObjects::releaseFor(const QString& client)
{
    // The objects go after the map has let go of them: a destructor may reach back here.
    std::vector<DispatchObject> released;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->second.client == client) {
            released.push_back(std::move(it->second.object));
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace kelvane
