#pragma once

#include "platform/PooledWork.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

// Runs one job at a time on the program's threads: `work` called once for each range of `grain`
// indexes (the last one shorter) of [0, count), the ranges shared among the threads. The caller
// goes on meanwhile and waits for the job when it needs its results (ranges no thread has begun
// by then it runs itself). Calls run side by side: `work` must touch nothing another call
// touches, nor anything the caller changes before wait() returns.
//
// An exception from a call stops the ranges not yet begun; wait() raises it again once every
// range begun has ended (the first one raised, when several are).
class RangeWorkers {
public:
    RangeWorkers();
    // Waits for the job running.
    ~RangeWorkers();
    RangeWorkers(const RangeWorkers&) = delete;
    RangeWorkers& operator=(const RangeWorkers&) = delete;

    // Starts a job; one started before is waited for first (and its error raised). A job of a
    // single range is run by the caller before start returns.
    void start(std::size_t count, std::size_t grain, std::function<void(std::size_t, std::size_t)> work);
    void wait();

private:
    // Runs ranges of the job until none is left or one failed.
    void runRanges();

    std::mutex m_lock;
    std::function<void(std::size_t, std::size_t)> m_work;
    std::size_t m_count = 0;
    std::size_t m_grain = 1;
    std::size_t m_next = 0; // the first index not yet handed out
    std::exception_ptr m_failure;
    std::vector<std::unique_ptr<PooledWork>> m_helpers; // the job's work on the program's threads
};

// Runs one job and returns when it has run (raising its first error, as RangeWorkers::wait does).
void forEachRange(std::size_t count, std::size_t grain, const std::function<void(std::size_t, std::size_t)>& work);

} // namespace platform
