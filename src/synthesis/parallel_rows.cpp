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
                  int minRowsPerThread) {
  const int rows = end - begin;
  if (rows <= 0) return;
  int threads = std::min(WorkerThreadCount(), rows / std::max(1, minRowsPerThread));
  if (threads <= 1) {
    work(begin, end);
    return;
  }
  std::exception_ptr failure;
  std::mutex failureLock;
  auto run = [&](int first, int last) {
    try {
      work(first, last);
    } catch (...) {
      std::lock_guard<std::mutex> hold(failureLock);
      if (!failure) failure = std::current_exception();
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(threads - 1);
  const int step = rows / threads, extra = rows % threads;
  int first = begin;
  for (int t = 0; t < threads; ++t) {
    const int last = first + step + (t < extra ? 1 : 0);
    if (t == threads - 1) {
      run(first, last);  // the calling thread takes the last slice
    } else {
      try {
        pool.emplace_back(run, first, last);
      } catch (const std::system_error&) {
        run(first, last);  // no thread to be had: work the slice here
      }
    }
    first = last;
  }
  for (auto& th : pool) th.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace lentora
