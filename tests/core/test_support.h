// Helpers shared by the core tests: a fresh temporary folder per test and small file utilities.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "output/tiff_export.h"
#include "platform/atomic_save.h"
#include "shared/document.h"

namespace lentora::test {

// A temporary folder removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }  // ends with '/'
  std::string File(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

std::vector<uint8_t> ReadAll(const std::string& path);
void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes);
// Runs a shell command and returns its standard output; the exit status goes to *status.
std::string RunCommand(const std::string& cmd, int* status = nullptr);
std::string DataFile(const std::string& name);  // tests/data/name
// Runs read on fifo, a named pipe nobody writes to, and returns the text of the PlatformError it
// raised ("(no error)" when none). A reader that waits on the pipe fails the test instead of
// hanging it: after five seconds a writer opens the pipe and closes it, which ends the wait.
std::string ErrorOnFifo(const std::string& fifo, const std::function<void()>& read);

// Forces atomic saves onto the named temporary file, as on file systems without O_TMPFILE, for as
// long as it lives.
struct NamedTemporaries {
  NamedTemporaries() { ForceNamedTemporaryFiles(true); }
  ~NamedTemporaries() { ForceNamedTemporaryFiles(false); }
  NamedTemporaries(const NamedTemporaries&) = delete;
  NamedTemporaries& operator=(const NamedTemporaries&) = delete;
};

// Every layer at offset 0, one inch square at 50 LPI: a small export of the whole road.
TiffExportJob OneInchFlatJob(const Document& doc, const std::string& outFile);

}  // namespace lentora::test
