#pragma once

#include "https/LocalFileWriter.h"

#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace kelvane::plexant {

// LocalFile as the second transport writes it: the worker that receives the body hands its
// blocks over, and a thread of their own writes them to the scratch file in order, so the
// worker goes on receiving while the disk takes them. The worker is held back while more
// than a bounded amount waits. The file takes the new content only once every block is
// written and the action succeeded (see LocalFileWriter).
class LocalFileThread {
public:
    // What may wait for the disk before the worker is held back.
    static constexpr qint64 kMaxWaitingBytes = 16 * 1024 * 1024;
    // What waits before the thread is woken for it: a fast stream wakes it for batches
    // rather than for every block.
    static constexpr qint64 kWakingBytes = 1024 * 1024;

    // `written` gets each block once the disk has taken it.
    explicit LocalFileThread(std::function<void(QByteArray)> written = {});
    ~LocalFileThread();
    LocalFileThread(const LocalFileThread&) = delete;
    LocalFileThread& operator=(const LocalFileThread&) = delete;

    // On the worker: starts the scratch file for `path` and the thread that writes it; false
    // when the file cannot be made there.
    bool open(const QString& path);
    bool isOpen() const { return m_file.isOpen(); }
    // On the worker: queues the block, after waiting while too much waits; dropped once
    // cancelled.
    void write(QByteArray block);
    // On the worker, at the end of the body: waits until every block is written.
    void finish();
    // From any thread, for an action that failed: what waits is dropped, a waiting worker
    // goes on, and the thread ends after the block it is writing.
    void cancel();
    // On the control's thread once the worker has ended: the file takes the new content
    // when `result` is 0 and every block was written; answers as LocalFileWriter::settle.
    int settle(int result);
    // The file stays as it was; the scratch file goes.
    void discard();

private:
    void run();
    void stop();

    std::function<void(QByteArray)> m_written;
    LocalFileWriter m_file; // written by the thread while it runs
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_queue;
    qint64 m_waitingBytes = 0;
    bool m_finishing = false; // no more blocks come: the thread ends once the queue is empty
    bool m_cancelled = false;
};

} // namespace kelvane::plexant
