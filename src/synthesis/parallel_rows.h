// Splits independent rows of a picture over worker threads. Every row is worked by exactly one
// thread with the same code as on one thread, so the result never depends on the thread count;
// the caller only hands over work whose rows do not touch each other.
#pragma once

#include <functional>

namespace lentora {

// Upper bound on the threads a routine uses; 0 (the default) means one per hardware thread.
// Tests set 1 to get the single-threaded result to compare with.
void SetWorkerThreadLimit(int limit);
int WorkerThreadCount();

// Runs work(first, last) over [begin, end) and returns when every row is done. The rows are
// handed out in small consecutive chunks to whichever thread is free, the calling thread
// included, so a thread that the system holds back delays the others by one chunk at most.
// The other threads come from one pool kept for the life of the program (started on first use,
// never more than WorkerThreadCount() at a time for one call); a call made from work that runs
// on a pool thread runs on that thread alone.
// With fewer than minRowsPerThread rows per thread the calling thread works alone. After each
// chunk that the calling thread finishes, tick (when given) is called on it with the end of
// that chunk, so the caller can report progress from its own thread. The first exception
// raised by a chunk is raised again here once the other threads have stopped.
void ParallelRows(int begin, int end, const std::function<void(int first, int last)>& work,
                  int minRowsPerThread = 16, const std::function<void(int done)>& tick = {});

}  // namespace lentora
