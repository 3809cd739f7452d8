// The worker threads behind ParallelRows: every row worked once, threads kept from call to call
// rather than started per call, the thread limit honoured, and calls made from inside another
// call's work or from several threads at once finishing instead of waiting on each other.
#include "synthesis/parallel_rows.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace lentora {
namespace {

// The system's id of the calling thread; unlike std::thread::id it is not reused by the next
// thread as soon as one ends.
long SystemThreadId() {
  return syscall(SYS_gettid);
}

// Runs body on a thread of its own and fails the whole test program if it has not finished
// within the limit, so that a deadlock fails instead of hanging.
void WithinSeconds(int seconds, const std::function<void()>& body) {
  auto done = std::async(std::launch::async, body);
  if (done.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
    ADD_FAILURE() << "still running after " << seconds << " s: the threads wait on each other";
    std::fflush(nullptr);
    std::_Exit(1);
  }
  done.get();
}

// Rows that take a little time, so that the other threads come to take their share.
void Work(std::vector<int>& hits, int first, int last) {
  for (int y = first; y < last; ++y) {
    ++hits[y];
    std::this_thread::sleep_for(std::chrono::microseconds(20));
  }
}

TEST(ParallelRows, ThreadsAreKeptFromCallToCall) {
  if (WorkerThreadCount() < 2) GTEST_SKIP() << "one hardware thread";
  for (int limit : {0, 3}) {
    SetWorkerThreadLimit(limit);
    std::mutex lock;
    std::set<long> all;
    size_t mostInOneCall = 0;
    for (int call = 0; call < 40; ++call) {
      std::vector<int> hits(256, 0);
      std::set<long> seen;
      ParallelRows(
          0, 256,
          [&](int first, int last) {
            Work(hits, first, last);
            std::lock_guard<std::mutex> hold(lock);
            seen.insert(SystemThreadId());
          },
          1);
      EXPECT_EQ(hits, std::vector<int>(256, 1)) << call;
      mostInOneCall = std::max(mostInOneCall, seen.size());
      all.insert(seen.begin(), seen.end());
    }
    // The calling thread and the pool's threads, the same ones in every call: threads started
    // per call would give a new set of ids each time.
    EXPECT_LE(mostInOneCall, static_cast<size_t>(WorkerThreadCount())) << limit;
    EXPECT_GE(mostInOneCall, 2u) << limit;
    EXPECT_LE(all.size(), static_cast<size_t>(std::thread::hardware_concurrency())) << limit;
  }
  SetWorkerThreadLimit(0);
}

TEST(ParallelRows, CallsFromInsideTheWorkAndFromSeveralThreadsFinish) {
  WithinSeconds(60, [] {
    // Nested: every outer row runs a call of its own.
    std::vector<std::vector<int>> inner(64, std::vector<int>(300, 0));
    ParallelRows(
        0, 64,
        [&](int first, int last) {
          for (int y = first; y < last; ++y)
            ParallelRows(
                0, 300, [&](int a, int b) { Work(inner[y], a, b); }, 1);
        },
        1);
    for (const auto& rows : inner) EXPECT_EQ(rows, std::vector<int>(300, 1));

    // Several callers at once, each with its own rows, sharing the pool.
    std::vector<std::vector<int>> each(6, std::vector<int>(500, 0));
    std::vector<std::thread> callers;
    for (auto& rows : each)
      callers.emplace_back([&rows] {
        for (int k = 0; k < 5; ++k)
          ParallelRows(
              0, 100, [&](int a, int b) { Work(rows, 100 * k + a, 100 * k + b); }, 1);
      });
    for (auto& t : callers) t.join();
    for (const auto& rows : each) EXPECT_EQ(rows, std::vector<int>(500, 1));
  });
}

TEST(ParallelRows, AFailureStopsTheRowsAndIsRaisedOnTheCaller) {
  WithinSeconds(60, [] {
    for (int call = 0; call < 3; ++call) {
      std::atomic<int> worked{0};
      EXPECT_THROW(ParallelRows(
                       0, 100000,
                       [&](int first, int) {
                         if (first >= 50) throw std::runtime_error("row failed");
                         ++worked;
                       },
                       1),
                   std::runtime_error);
      EXPECT_LT(worked.load(), 100000);
    }
    // The pool still works after the failures.
    std::vector<int> hits(1000, 0);
    ParallelRows(
        0, 1000, [&](int a, int b) { Work(hits, a, b); }, 1);
    EXPECT_EQ(hits, std::vector<int>(1000, 1));
  });
}

}  // namespace
}  // namespace lentora
