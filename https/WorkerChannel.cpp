/*
 * Implements the queue between a worker and its owner's thread. post appends under the lock and
 * blocks on m_handled while too much weight waits. deliver pops and runs events on the owner,
 * notifying the worker each time weight drops, and cancel and reset close and reopen the queue
 * around one worker. Spare byte blocks are recycled under the same lock.
 */
#include "https/WorkerChannel.h"

#include <QElapsedTimer>
#include <QMetaObject>

namespace kelvane::plexant {

WorkerChannel::WorkerChannel() = default;

WorkerChannel::~WorkerChannel() { cancel(); }

bool WorkerChannel::post(std::function<void()> event, qint64 weight)
{
    std::unique_lock guard(m_lock);
    // Held back while the owner is far behind.
    m_handled.wait(guard, [&] { return m_cancelled || m_waitingWeight < kMaxWaitingWeight; });
    if (m_cancelled)
        return false;
    m_queue.push_back({std::move(event), weight});
    m_waitingWeight += weight;
    // No new wake is sent while one is outstanding. Any weightless event wakes the owner at once,
    // but weighty ones wait until 1 MiB is queued, so 64 KiB blocks wake it at the sixteenth.
    if (m_wakePosted || (weight > 0 && m_waitingWeight < kWakingWeight))
        return true;
    m_wakePosted = true;
    guard.unlock();
    // The wake only ends the owner's wait; the owner delivers.
    QMetaObject::invokeMethod(&m_receiver, [] {}, Qt::QueuedConnection);
    return true;
}

bool WorkerChannel::deliver()
{
    QElapsedTimer pass;
    pass.start();
    for (bool ran = false;; ran = true) {
        Waiting next;
        {
            const std::lock_guard guard(m_lock);
            if (m_queue.empty()) {
                // Clearing the flag only when the queue is found empty lets the next post wake the
                // owner again.
                m_wakePosted = false;
                return false;
            }
            // The first event of a pass always runs, however long it takes; the time limit applies
            // from the second on.
            if (ran && pass.elapsed() >= kPassMilliseconds)
                return true;
            next = std::move(m_queue.front());
            m_queue.pop_front();
            m_waitingWeight -= next.weight;
        }
        // A held-back worker is woken before the event runs, and the event runs outside the lock,
        // so it may call back into the channel.
        m_handled.notify_all();
        next.event();
    }
}

QByteArray WorkerChannel::takeBlock()
{
    QByteArray block;
    {
        const std::lock_guard guard(m_lock);
        if (!m_spareBlocks.empty()) {
            block = std::move(m_spareBlocks.back());
            m_spareBlocks.pop_back();
            m_spareBytes -= block.capacity();
        }
    }
    block.resize(0); // keeps its storage
    return block;
}

void WorkerChannel::giveBack(QByteArray block)
{
    // A block something else still holds stays with it.
    if (!block.isDetached())
        return;
    const std::lock_guard guard(m_lock);
    // No more are kept than the waiting events may hold at once.
    if (m_spareBytes + block.capacity() > kMaxWaitingWeight)
        return;
    m_spareBytes += block.capacity();
    m_spareBlocks.push_back(std::move(block));
}

void WorkerChannel::cancel()
{
    {
        const std::lock_guard guard(m_lock);
        m_cancelled = true;
        m_queue.clear();
        m_waitingWeight = 0;
    }
    m_handled.notify_all();
}

void WorkerChannel::reset()
{
    const std::lock_guard guard(m_lock);
    m_cancelled = false;
    m_queue.clear();
    m_waitingWeight = 0;
    m_spareBlocks.clear();
    m_spareBytes = 0;
}

bool WorkerChannel::cancelled() const { return m_cancelled; }

} // namespace kelvane::plexant
