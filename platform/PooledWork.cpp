#include "platform/PooledWork.h"

#include <QCoreApplication>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <sched.h>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

// A process held to some of the machine's processors by its affinity gets no more threads than
// it can run at once.
std::size_t processorCount()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return static_cast<std::size_t>(CPU_COUNT(&allowed));
    return std::max(1u, std::thread::hardware_concurrency());
}

// The work and its end, shared by its owner and the pool.
class PooledWork::Task {
public:
    explicit Task(std::function<void()> work) : m_work(std::move(work)) {}

    void run()
    {
        std::exception_ptr failure;
        try {
            m_work();
        } catch (...) {
            failure = std::current_exception();
        }
        m_work = nullptr; // what it holds is let go where it ran
        const std::lock_guard lock(m_lock);
        m_failure = failure;
        m_done = true;
        m_ended.notify_all();
    }

    // Waits until the work has run; gives what it raised.
    std::exception_ptr waitForEnd()
    {
        std::unique_lock lock(m_lock);
        m_ended.wait(lock, [this] { return m_done; });
        return std::exchange(m_failure, nullptr);
    }

private:
    std::function<void()> m_work;
    std::mutex m_lock;
    std::condition_variable m_ended;
    std::exception_ptr m_failure;
    bool m_done = false;
};

namespace {

using Task = PooledWork::Task;

// The threads of the whole program, made as work comes while all are busy, up to one a
// processor; a thread that cannot be made leaves its work queued for its owner.
class WorkerPool {
public:
    static WorkerPool& instance()
    {
        static WorkerPool pool;
        return pool;
    }

    ~WorkerPool() { endThreads(); }

    void hand(std::shared_ptr<Task> task)
    {
        {
            const std::lock_guard lock(m_lock);
            m_queue.push_back(std::move(task));
            if (m_idle < m_queue.size() && m_threads.size() < m_most && !m_stopping) {
                try {
                    m_threads.emplace_back([this] { serve(); });
                } catch (const std::system_error&) {
                    m_most = m_threads.size(); // no more threads to be had
                }
            }
        }
        m_workCame.notify_one();
    }

    // Takes the task out of the queue; false when a thread has taken it already.
    bool takeBack(const Task& task)
    {
        const std::lock_guard lock(m_lock);
        const auto queued = std::find_if(m_queue.begin(), m_queue.end(), [&](const auto& each) { return each.get() == &task; });
        if (queued == m_queue.end())
            return false;
        m_queue.erase(queued);
        return true;
    }

private:
    // The threads end with the application, while what they used of it (fonts, say) is still
    // there to be let go; work that comes later makes threads anew.
    WorkerPool() { qAddPostRoutine([] { instance().endThreads(); }); }

    void endThreads()
    {
        std::vector<std::thread> ending;
        {
            const std::lock_guard lock(m_lock);
            m_stopping = true;
            ending.swap(m_threads);
        }
        m_workCame.notify_all();
        for (std::thread& thread : ending)
            thread.join();
        const std::lock_guard lock(m_lock);
        m_stopping = false;
    }

    void serve()
    {
        std::unique_lock lock(m_lock);
        for (;;) {
            ++m_idle;
            m_workCame.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            --m_idle;
            if (m_stopping)
                return;
            const std::shared_ptr<Task> task = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            task->run();
            lock.lock();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_workCame;
    std::deque<std::shared_ptr<Task>> m_queue; // handed, not yet taken by a thread
    std::vector<std::thread> m_threads;
    std::size_t m_most = processorCount();
    std::size_t m_idle = 0; // threads waiting for work
    bool m_stopping = false;
};

} // namespace

PooledWork::PooledWork(std::function<void()> work) : m_task(std::make_shared<Task>(std::move(work)))
{
    WorkerPool::instance().hand(m_task);
}

PooledWork::~PooledWork()
{
    try {
        finish();
    } catch (...) {
        // dropped, as said
    }
}

void PooledWork::finish()
{
    if (std::exchange(m_finished, true))
        return;
    if (WorkerPool::instance().takeBack(*m_task))
        m_task->run();
    if (const std::exception_ptr failure = m_task->waitForEnd())
        std::rethrow_exception(failure);
}

bool PooledWork::takeBack()
{
    if (m_finished || !WorkerPool::instance().takeBack(*m_task))
        return false;
    m_finished = true;
    return true;
}

} // namespace platform
