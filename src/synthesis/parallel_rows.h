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

// Runs work(first, last) over [begin, end) in contiguous slices, one per thread, and returns when
// all are done. With fewer than minRowsPerThread rows per thread the work runs on the calling
// thread alone. The first exception raised by a slice is raised again here.
void ParallelRows(int begin, int end, const std::function<void(int first, int last)>& work,
                  int minRowsPerThread = 16);

}  // namespace lentora
