/*
 * Tests forEachRange, which splits a count of indices into ranges and passes each to a callback,
 * and RangeWorkers, which runs such jobs while the caller goes on. The tests check that each index
 * is visited exactly once by non-empty ranges no longer than the grain. They check that a throwing
 * range is rethrown only after every range already begun has returned. When every pooled thread is
 * busy, the caller runs the ranges itself and stops at the first failure. A failed job is reported
 * by one wait(), and the workers stay usable afterwards.
 */
#include "platform/ParallelRanges.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <memory>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

using platform::forEachRange;

TEST(ParallelRanges, EveryIndexIsCoveredOnceByRangesOfTheGrain)
{
    // The pairs cover an empty count, counts below, at and above the grain, and a grain of 1. A
    // grain of 0 is checked as if it were 1. For {1001, 32}, ranges of at most 32 need at least 32
    // calls, since 31 * 32 = 992 < 1001.
    for (const auto& [count, grain] : std::vector<std::pair<std::size_t, std::size_t>> {
             {0, 4}, {1, 4}, {3, 4}, {4, 4}, {1000, 1}, {1001, 32}, {100000, 64}, {7, 0}}) {
        // Atomic counters, because ranges may run on several threads at once; the vector is sized
        // once, since atomics cannot be moved.
        std::vector<std::atomic<int>> visits(count);
        std::atomic<bool> rangesWithinGrain {true};
        forEachRange(count, grain, [&](std::size_t begin, std::size_t end) {
            // Flags an empty range, one longer than the grain, or one past the count; the flag is
            // atomic because any thread may clear it.
            if (begin >= end || end - begin > std::max<std::size_t>(grain, 1) || end > count)
                rangesWithinGrain = false;
            for (std::size_t i = begin; i < end; ++i)
                ++visits[i];
        });
        EXPECT_TRUE(rangesWithinGrain) << count << " by " << grain;
        for (std::size_t i = 0; i < count; ++i)
            ASSERT_EQ(visits[i], 1) << "index " << i << " of " << count << " by " << grain;
    }
}

TEST(ParallelRanges, AFailingRangeIsRaisedOnceEveryRangeBegunHasEnded)
{
    // Every other range begun waits until the failing one is about to fail.
    std::latch failing(1);
    std::atomic<std::size_t> begun {0};
    std::atomic<std::size_t> ended {0};
    // Range 0 counts the latch down just before throwing, so every other range begun earlier is
    // still blocked in wait() at that moment. If forEachRange rethrew without waiting for them,
    // ended would trail begun at the check below.
    EXPECT_THROW(forEachRange(1000, 1,
                              [&](std::size_t begin, std::size_t) {
                                  if (begin == 0) {
                                      failing.count_down();
                                      throw std::runtime_error("range 0");
                                  }
                                  // begun is counted before the wait and ended after it, so their
                                  // equality shows no range was still inside the callback when the
                                  // exception came out.
                                  ++begun;
                                  failing.wait();
                                  ++ended;
                              }),
                 std::runtime_error);
    EXPECT_EQ(ended, begun);
}

TEST(ParallelRanges, RangesNoThreadHasBegunAreRunByTheCallerAndAFailureStopsThoseLeft)
{
    // Every thread of the program is held by other work meanwhile.
    std::latch release(1);
    std::vector<std::unique_ptr<platform::PooledWork>> holding;
    // One blocked PooledWork for each of processorCount(). ran and ranOn are plain containers,
    // which is sound only if every range runs on the calling thread, as the check below confirms.
    for (std::size_t i = 0; i < platform::processorCount(); ++i)
        holding.push_back(std::make_unique<platform::PooledWork>([&] { release.wait(); }));
    std::vector<std::size_t> ran;
    std::set<std::thread::id> ranOn;
    EXPECT_THROW(forEachRange(100, 1,
                              [&](std::size_t begin, std::size_t) {
                                  ranOn.insert(std::this_thread::get_id());
                                  // Ranges 0 to 9 push their begin first, so ran holds exactly 10
                                  // entries only if ranges run in order and none runs after the
                                  // failure.
                                  if (begin == 10)
                                      throw std::runtime_error("range 10");
                                  ran.push_back(begin);
                              }),
                 std::runtime_error);
    // Released only after forEachRange has returned, so the holding work stays busy for the whole
    // call.
    release.count_down();
    EXPECT_EQ(ranOn, std::set<std::thread::id> {std::this_thread::get_id()});
    EXPECT_EQ(ran.size(), 10u) << "the ranges after the failing one are not run";
}

TEST(RangeWorkers, JobsRunOneAfterAnotherWhileTheCallerGoesOn)
{
    platform::RangeWorkers workers;
    std::atomic<bool> callerWentOn {false};
    std::atomic<int> sawTheCaller {0};
    std::vector<std::atomic<int>> visits(1000);
    // Range 0 spins until callerWentOn, which is set only after start() returns. If start() waited
    // for the job, or ran range 0 itself, this test would hang instead of failing.
    workers.start(visits.size(), 10, [&](std::size_t begin, std::size_t end) {
        // The first range holds its thread until the caller has gone on past start().
        if (begin == 0) {
            while (!callerWentOn)
                std::this_thread::yield();
            ++sawTheCaller;
        }
        for (std::size_t i = begin; i < end; ++i)
            ++visits[i];
    });
    callerWentOn = true;
    workers.wait();
    EXPECT_EQ(sawTheCaller, 1);

    // The next job runs on the same workers; each index once more.
    workers.start(visits.size(), 7, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            ++visits[i];
    });
    workers.wait();
    for (const auto& count : visits)
        ASSERT_EQ(count, 2);

    // A job of one range is run by the caller itself.
    std::thread::id ranOn;
    // 5 indices with a grain of 32 form a single range. ranOn is read before wait(), so that range
    // must already have run, on the caller.
    workers.start(5, 32, [&](std::size_t, std::size_t) { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    workers.wait();
}

TEST(RangeWorkers, AFailedJobIsReportedOnceAndTheWorkersTakeTheNext)
{
    platform::RangeWorkers workers;
    workers.start(1000, 1, [](std::size_t begin, std::size_t) {
        if (begin == 500)
            throw std::runtime_error("range 500");
    });
    // The first wait() rethrows the range's exception; the second has nothing left to report.
    EXPECT_THROW(workers.wait(), std::runtime_error);
    EXPECT_NO_THROW(workers.wait()) << "the error was raised already";

    std::atomic<std::size_t> covered {0};
    // covered sums the range lengths, so it reaches 1000 only if the second job covers every index
    // once.
    workers.start(1000, 3, [&](std::size_t begin, std::size_t end) { covered += end - begin; });
    workers.wait();
    EXPECT_EQ(covered, 1000u);

    // Ending the workers while a job runs waits for it.
    std::atomic<std::size_t> done {0};
    {
        // Leaving the block destroys ending with no wait(). Each range sleeps 1 ms, so the job is
        // still running then, and done reaching 64 shows destruction let every range finish.
        platform::RangeWorkers ending;
        ending.start(64, 1, [&](std::size_t, std::size_t) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++done;
        });
    }
    EXPECT_EQ(done, 64u);
}
