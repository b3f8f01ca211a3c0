/*
 * Puts a bounded queue between the worker and a writing thread. write adds blocks under m_lock,
 * and the thread that open starts pops them in order and hands them to LocalFileWriter. One
 * condition variable, m_changed, serves both sides: the worker waits while the queue is full, and
 * the thread waits for a batch, for finish or for cancel. finish or cancel, then the join in stop,
 * must come before the file is settled.
 */
#include "https/LocalFileThread.h"

#include "https/ResultCodes.h"

#include <utility>

namespace kelvane::plexant {

LocalFileThread::LocalFileThread(std::function<void(QByteArray)> written)
    : m_written(std::move(written))
{
}

LocalFileThread::~LocalFileThread()
{
    // Cancelling first drops the queue, so the join does not wait for blocks that would be thrown
    // away anyway.
    cancel();
    stop();
}

bool LocalFileThread::open(const QString& path)
{
    // The earlier thread is joined here, because assigning a new thread to a joinable std::thread
    // would terminate the program.
    discard();
    if (!m_file.open(path))
        return false;
    {
        const std::lock_guard guard(m_lock);
        m_queue.clear();
        m_waitingBytes = 0;
        m_finishing = false;
        m_cancelled = false;
    }
    m_thread = std::thread([this] { run(); });
    return true;
}

void LocalFileThread::write(QByteArray block)
{
    if (block.isEmpty())
        return;
    bool wake = false;
    {
        std::unique_lock guard(m_lock);
        // A block is taken while the queue is under the cap, so the queue can pass
        // kMaxWaitingBytes by up to one block.
        m_changed.wait(guard, [&] { return m_cancelled || m_waitingBytes < kMaxWaitingBytes; });
        if (m_cancelled)
            return;
        m_waitingBytes += block.size();
        m_queue.push_back(std::move(block));
        // Smaller amounts stay queued until a later block or finish wakes the thread.
        wake = m_waitingBytes >= kWakingBytes;
    }
    if (wake)
        m_changed.notify_all();
}

void LocalFileThread::run()
{
    qint64 wakingBytes = kWakingBytes;
    for (;;) {
        QByteArray block;
        {
            std::unique_lock guard(m_lock);
            m_changed.wait(guard, [&] { return m_cancelled || m_finishing || m_waitingBytes >= wakingBytes; });
            // Cancelling returns even with blocks left, while finishing returns only once the
            // queue is empty.
            if (m_cancelled || m_queue.empty())
                return;
            block = std::move(m_queue.front());
            m_queue.pop_front();
            m_waitingBytes -= block.size();
            // Once woken, the thread writes until nothing waits.
            wakingBytes = m_queue.empty() ? kWakingBytes : 1;
        }
        // Wakes a worker held back at the cap, now that m_waitingBytes has dropped.
        m_changed.notify_all();
        // A failed write is kept by the file, which then takes nothing more and is not committed.
        m_file.write(block.constData(), block.size());
        if (m_written)
            m_written(std::move(block));
    }
}

void LocalFileThread::finish()
{
    {
        const std::lock_guard guard(m_lock);
        m_finishing = true;
    }
    m_changed.notify_all();
    stop();
}

void LocalFileThread::cancel()
{
    {
        const std::lock_guard guard(m_lock);
        m_cancelled = true;
        m_queue.clear();
        m_waitingBytes = 0;
    }
    m_changed.notify_all();
}

void LocalFileThread::stop()
{
    if (m_thread.joinable())
        m_thread.join();
}

int LocalFileThread::settle(int result)
{
    if (result == code::Ok) {
        finish();
    } else {
        cancel();
        // The join makes sure the thread has stopped touching m_file before settle closes it.
        stop();
    }
    return m_file.settle(result);
}

void LocalFileThread::discard()
{
    cancel();
    stop();
    m_file.discard();
}

} // namespace kelvane::plexant
