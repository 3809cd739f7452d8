// Whole reads and writes at a position of an open file: the loops every caller would otherwise
// repeat, again where a signal interrupts a call or a call moves fewer bytes than asked.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>

namespace lentora {

// The call that writes n bytes of src at offset of fd, as pwrite does; a test gives one that
// fails part way.
using PositionalWrite = std::function<ssize_t(int fd, const void* src, size_t n, off_t offset)>;
ssize_t SystemPositionalWrite(int fd, const void* src, size_t n, off_t offset);

// Reads n bytes at offset into dst, fewer only where the file ends first: the count read, or -1
// with errno saying why.
ssize_t ReadFullyAt(int fd, void* dst, size_t n, off_t offset);

// Writes the n bytes of src at offset: 0, or the system's reason (EIO for a write that wrote
// nothing without saying why).
int WriteFullyAt(int fd, const void* src, size_t n, off_t offset,
                 const PositionalWrite& write = SystemPositionalWrite);

}  // namespace lentora
