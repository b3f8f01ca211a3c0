#pragma once

#include <QFile>
#include <QString>

#include <sys/inotify.h>
#include <unistd.h>

namespace kelvane::test {

// Tells whether anything read the file since the watch began: the system notes each read call
// on it, however short, so a file refused unread is told from one read and then refused.
class FileReadWatch {
public:
    explicit FileReadWatch(const QString& path) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        m_watching = m_fd >= 0 && ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_ACCESS) >= 0;
    }
    ~FileReadWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileReadWatch(const FileReadWatch&) = delete;
    FileReadWatch& operator=(const FileReadWatch&) = delete;

    bool watching() const { return m_watching; }
    // Whether a read came since the watch began (the notes are queued as the reads happen).
    bool wasRead()
    {
        alignas(inotify_event) char notes[4096];
        m_read = m_read || (m_fd >= 0 && ::read(m_fd, notes, sizeof notes) > 0);
        return m_read;
    }

private:
    int m_fd = -1;
    bool m_watching = false;
    bool m_read = false;
};

} // namespace kelvane::test
