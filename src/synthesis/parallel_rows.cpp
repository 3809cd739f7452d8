#include "synthesis/parallel_rows.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace lentora {
namespace {

std::atomic<int> g_limit{0};
constexpr int kMaxThreads = 16;

// Set on the pool's own threads: a ParallelRows called from work that already runs on one of
// them runs on that thread alone, so pool threads never wait for each other.
thread_local bool t_onPoolThread = false;

int HardwareThreads() {
  const int n = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(n, 1, kMaxThreads);
}

// The threads that help a call of ParallelRows, kept for the life of the program: starting and
// joining threads for every band of rows cost more than the rows' work. Threads are started on
// first use, as many as a call has wanted so far, and joined when the program ends.
//
// A call offers `helpers` places to the pool and works on its rows itself at the same time.
// When its own work runs out it withdraws the places no pool thread has taken yet and waits only
// for the pool threads that are inside its work, which finish their chunk and find the rows
// gone. So a call never waits for a thread that is busy elsewhere, whether the pool is shared
// by several callers or a call is made from inside another call's work.
class WorkerPool {
 public:
  static WorkerPool& Get() {
    static WorkerPool pool;
    return pool;
  }

  ~WorkerPool() {
    {
      std::lock_guard<std::mutex> lock(m_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  // Runs help on up to `helpers` pool threads while own runs on the calling thread; returns once
  // own has returned and no pool thread is inside help. Neither may throw.
  void Run(int helpers, const std::function<void()>& help, const std::function<void()>& own) {
    Offer offer{&help, 0, 0};
    int offered;  // offer's fields belong to m_ once it is in the queue
    {
      std::lock_guard<std::mutex> lock(m_);
      Grow(helpers);
      offered = std::min(helpers, static_cast<int>(threads_.size()));
      offer.unclaimed = offered;
      if (offered > 0) offers_.push_back(&offer);
    }
    for (int i = 0; i < offered; ++i) wake_.notify_one();
    own();
    std::unique_lock<std::mutex> lock(m_);
    if (offer.unclaimed > 0) {
      offers_.erase(std::find(offers_.begin(), offers_.end(), &offer));
      offer.unclaimed = 0;
    }
    done_.wait(lock, [&] { return offer.running == 0; });
  }

 private:
  struct Offer {
    const std::function<void()>* help;
    int unclaimed;  // places offered that no pool thread has taken yet
    int running;    // pool threads inside help
  };

  WorkerPool() = default;

  // Starts threads until there are `count` (while the system gives them); m_ is held.
  void Grow(int count) {
    while (static_cast<int>(threads_.size()) < count) {
      try {
        threads_.emplace_back([this] { Loop(); });
      } catch (const std::system_error&) {
        return;  // no more threads to be had: the ones running share the rows
      }
    }
  }

  void Loop() {
    t_onPoolThread = true;
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || !offers_.empty(); });
      if (stop_) return;
      Offer* offer = offers_.front();
      if (--offer->unclaimed == 0) offers_.pop_front();
      ++offer->running;
      lock.unlock();
      (*offer->help)();
      lock.lock();
      if (--offer->running == 0) done_.notify_all();
    }
  }

  std::mutex m_;
  std::condition_variable wake_, done_;
  std::deque<Offer*> offers_;
  std::vector<std::thread> threads_;
  bool stop_ = false;
};

}  // namespace

void SetWorkerThreadLimit(int limit) {
  g_limit.store(std::max(0, limit));
}

int WorkerThreadCount() {
  int n = HardwareThreads();
  const int limit = g_limit.load();
  if (limit > 0) n = std::min(n, limit);
  return n;
}

void ParallelRows(int begin, int end, const std::function<void(int, int)>& work,
                  int minRowsPerThread, const std::function<void(int)>& tick) {
  const int rows = end - begin;
  if (rows <= 0) return;
  const int threads =
      t_onPoolThread
          ? 1
          : std::max(1, std::min(WorkerThreadCount(), rows / std::max(1, minRowsPerThread)));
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
  if (threads == 1) {
    drain(true);
  } else {
    const std::function<void()> help = [&] { drain(false); };
    WorkerPool::Get().Run(threads - 1, help, [&] { drain(true); });
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace lentora
