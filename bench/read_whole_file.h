// The read the composite floors share: a whole work file with read() in large calls into a buffer
// kept by the caller, which grows only when a file is larger than any before it.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lentora::bench {

inline void ReadWholeFile(const std::string& path, std::vector<uint8_t>& buffer) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return;
  const size_t size = static_cast<size_t>(lseek(fd, 0, SEEK_END));
  lseek(fd, 0, SEEK_SET);
  if (buffer.size() < size) buffer.resize(size);
  for (size_t done = 0; done < size;) {
    const ssize_t n = read(fd, buffer.data() + done, size - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(fd);
}

}  // namespace lentora::bench
