/*
 * Helpers for socket notification tests: a NotificationLog owns a hidden window whose handler
 * records each kSocketMessage as a Notification of socket, event and error. pumpUntil and pumpFor
 * take and dispatch the thread's queued messages, and only this lets the window receive them, so a
 * test pumps before it reads the log's entries.
 */
#pragma once

#include "platform/sockets/MessageQueue.h"
#include "platform/sockets/NotificationWindow.h"
#include "platform/sockets/SocketLibrary.h"

#include <QElapsedTimer>
#include <functional>
#include <ostream>
#include <vector>

namespace kelvane::test {

using platform::sockets::SocketHandle;

inline constexpr quint32 kSocketMessage = 1125;
inline constexpr quint32 kLoopback = 0x7F000001;

struct Notification {
    SocketHandle socket;
    int event;
    int error;
    // Defaulted so whole notifications can be compared in assertions, and operator<< below lets a
    // failing assertion print them.
    bool operator==(const Notification&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Notification& n)
{
    return out << "{socket " << n.socket << ", event " << n.event << ", error " << n.error << '}';
}

// A hidden window that records the socket notifications it receives.
class NotificationLog {
public:
    std::vector<Notification> entries;
    // The handler keeps this log's address and ignores every other message. Both the event and the
    // error are unpacked from lParam, and the socket comes from wParam.
    platform::sockets::NotificationWindow window {[this](const platform::sockets::WindowMessage& m) {
        if (m.message == kSocketMessage)
            entries.push_back({static_cast<SocketHandle>(m.wParam), platform::sockets::notificationEvent(m.lParam),
                               platform::sockets::notificationError(m.lParam)});
    }};

    bool has(SocketHandle socket, int event) const { return find(socket, event) != nullptr; }
    // Returns the first match. The pointer points into entries and stops being valid once a later
    // notification makes the vector grow.
    const Notification* find(SocketHandle socket, int event) const
    {
        for (const auto& n : entries) {
            if (n.socket == socket && n.event == event)
                return &n;
        }
        return nullptr;
    }
    int count(SocketHandle socket, int event) const
    {
        int found = 0;
        for (const auto& n : entries)
            found += n.socket == socket && n.event == event;
        return found;
    }
};

// Takes and dispatches the thread's messages until `done` holds; false after `timeoutMs`.
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 30000)
{
    auto& queue = platform::sockets::MessageQueue::current();
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        // done is tested before the clock, so a condition that already holds returns true without
        // dispatching anything. An empty nextMessage result skips dispatch and the loop goes round
        // again.
        if (clock.elapsed() > timeoutMs)
            return false;
        if (const auto message = queue.nextMessage(10))
            queue.dispatch(*message);
    }
    return true;
}

// Dispatches whatever arrives within `milliseconds`.
inline void pumpFor(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    // The limit is a second past the wanted time, so the loop ends on the clock condition rather
    // than on the timeout.
    pumpUntil([&] { return clock.elapsed() >= milliseconds; }, milliseconds + 1000);
}

} // namespace kelvane::test
