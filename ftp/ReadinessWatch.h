#pragma once

#include <QSocketNotifier>

namespace kelvane::ftp {

// Wakes the control's wait when a local file that could not go on (a FIFO whose other end is
// behind, a terminal) is ready again. The operation that found the file not ready arms it; the
// thread's event loop, which every wait keeps running, then ends the wait's sleep as soon as the
// file is ready, and the wait's next step goes on with the file. It wakes once per arming.
class ReadinessWatch {
public:
    enum class Kind { Readable, Writable };

    ReadinessWatch(int descriptor, Kind kind)
        : m_notifier(descriptor, kind == Kind::Readable ? QSocketNotifier::Read : QSocketNotifier::Write)
    {
        m_notifier.setEnabled(false);
        QObject::connect(&m_notifier, &QSocketNotifier::activated, &m_notifier, [this] { m_notifier.setEnabled(false); });
    }

    void arm() { m_notifier.setEnabled(true); }

private:
    QSocketNotifier m_notifier;
};

} // namespace kelvane::ftp
