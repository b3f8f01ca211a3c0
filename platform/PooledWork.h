#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace platform {

// The processors this process may run on.
std::size_t processorCount();

// Work handed to the program's one pool of threads, which has at most a thread for each
// processor the process may run on, made as work comes. Work no thread has begun by the time its
// owner needs it done is run by the owner itself: nothing ever waits on a thread that could not
// be made, or that other work holds.
class PooledWork {
public:
    // Hands the work to the pool.
    explicit PooledWork(std::function<void()> work);
    // Finishes the work, dropping what it raised.
    ~PooledWork();
    PooledWork(const PooledWork&) = delete;
    PooledWork& operator=(const PooledWork&) = delete;

    // Runs the work on the calling thread when no thread has begun it, else waits until it has
    // run; then raises what it raised. Once: later calls do nothing.
    void finish();
    // Takes the work back when no thread has begun it: it never runs then. False when a thread
    // has begun it (finish() waits for it).
    bool takeBack();

    class Task;

private:
    std::shared_ptr<Task> m_task;
    bool m_finished = false;
};

} // namespace platform
