#include "synthesis/parallel_rows.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace lentora {
namespace {

std::atomic<int> g_limit{0};
constexpr int kMaxThreads = 16;

}  // namespace

void SetWorkerThreadLimit(int limit) {
  g_limit.store(std::max(0, limit));
}

int WorkerThreadCount() {
  int n = static_cast<int>(std::thread::hardware_concurrency());
  if (n <= 0) n = 1;
  n = std::min(n, kMaxThreads);
  const int limit = g_limit.load();
  if (limit > 0) n = std::min(n, limit);
  return n;
}

void ParallelRows(int begin, int end, const std::function<void(int, int)>& work,
                  int minRowsPerThread, const std::function<void(int)>& tick) {
  const int rows = end - begin;
  if (rows <= 0) return;
  const int threads =
      std::max(1, std::min(WorkerThreadCount(), rows / std::max(1, minRowsPerThread)));
  // Several chunks per thread, so that early finishers take over the rest.
  const int chunk = std::clamp(rows / (threads * 8), 1, 64);
  std::atomic<int> next{begin};
  std::exception_ptr failure;
  std::mutex failureLock;
  auto drain = [&](bool onCaller) {
    for (;;) {
      const int first = next.fetch_add(chunk);
      if (first >= end) return;
      const int last = std::min(end, first + chunk);
      try {
        work(first, last);
        if (onCaller && tick) tick(last);
      } catch (...) {
        std::lock_guard<std::mutex> hold(failureLock);
        if (!failure) failure = std::current_exception();
        next.store(end);  // the others stop after their current chunk
        return;
      }
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(threads - 1);
  for (int t = 1; t < threads; ++t) {
    try {
      pool.emplace_back(drain, false);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones running share the rows
    }
  }
  drain(true);
  for (auto& th : pool) th.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace lentora
