/*
 * Hands out ranges of [0, count) from one counter under m_lock: start resets the job, then pooled
 * helpers each loop in runRanges taking the next range. wait finishes every helper, so the caller
 * runs any helper no thread has begun, then rethrows the first failure recorded.
 */
#include "platform/ParallelRanges.h"

#include <algorithm>
#include <utility>

namespace platform {

RangeWorkers::RangeWorkers() = default;

RangeWorkers::~RangeWorkers()
{
    try {
        wait();
    } catch (...) {
        // the job's error goes to no one once the workers end
    }
}

void RangeWorkers::start(std::size_t count, std::size_t grain, std::function<void(std::size_t, std::size_t)> work)
{
    wait();
    grain = std::max<std::size_t>(grain, 1);
    {
        const std::lock_guard lock(m_lock);
        m_work = std::move(work);
        m_count = count;
        m_grain = grain;
        m_next = 0;
        m_failure = nullptr;
    }
    // A job of one range, or of none, runs on the caller; for example, count 5 with grain 8 makes
    // no helpers.
    if (count <= grain) {
        runRanges();
        return;
    }
    // A helper for each thread that could share the ranges; the caller takes what is left.
    const std::size_t ranges = (count + grain - 1) / grain;
    // Count 10 with grain 4 makes 3 ranges, so at most 3 helpers.
    for (std::size_t i = std::min(ranges, processorCount()); i-- > 0;)
        m_helpers.push_back(std::make_unique<PooledWork>([this] { runRanges(); }));
}

void RangeWorkers::wait()
{
    for (const auto& helper : m_helpers)
        helper->finish();
    m_helpers.clear();
    std::exception_ptr failure;
    {
        const std::lock_guard lock(m_lock);
        failure = std::exchange(m_failure, nullptr);
    }
    if (failure)
        std::rethrow_exception(failure);
}

void RangeWorkers::runRanges()
{
    for (;;) {
        std::size_t begin = 0;
        std::size_t end = 0;
        {
            const std::lock_guard lock(m_lock);
            if (m_failure || m_next >= m_count)
                return;
            begin = m_next;
            // Keeps end within m_count without adding grain to begin; for example, count 10, grain
            // 4, begin 8 gives end 10.
            end = std::min(m_count - begin, m_grain) + begin;
            m_next = end;
        }
        try {
            m_work(begin, end);
        } catch (...) {
            const std::lock_guard lock(m_lock);
            // Only the first error is kept; other threads see it at the loop's check and stop.
            if (!m_failure)
                m_failure = std::current_exception();
            return;
        }
    }
}

void forEachRange(std::size_t count, std::size_t grain, const std::function<void(std::size_t, std::size_t)>& work)
{
    RangeWorkers workers;
    workers.start(count, grain, work);
    workers.wait();
}

} // namespace platform
