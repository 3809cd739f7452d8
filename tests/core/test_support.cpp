/*
 * Implements the core tests' helpers: a temporary folder made by mkdtemp and removed with its
 * contents on destruction, whole-file reads and writes that throw on failure, a shell runner that
 * captures standard output, and a watchdog that runs a reader against a named pipe on another
 * thread. The helpers share no state.
 */
#include "test_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "platform/errors.h"

namespace lentora::test {

std::string ErrorOnFifo(const std::string& fifo, const std::function<void()>& read) {
  auto result = std::async(std::launch::async, [&]() -> std::string {
    try {
      read();
    } catch (const lentora::PlatformError& e) {
      return e.what();
    }
    return "(no error)";
  });
  // After five seconds the test is marked failed. A writer then opens the pipe without blocking
  // and closes it at once, every 50 ms until the task ends; the open succeeds only while a reader
  // holds the pipe, and the close gives that reader end of file.
  if (result.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
    ADD_FAILURE() << "the reader waited on the named pipe";
    while (result.wait_for(std::chrono::milliseconds(50)) == std::future_status::timeout) {
      const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) close(fd);
    }
  }
  // get() rethrows any exception other than PlatformError that read raised.
  return result.get();
}

TempDir::TempDir() {
  std::string templ = (std::filesystem::temp_directory_path() / "lentora-test-XXXXXX").string();
  // mkdtemp replaces the six X's in the writable buffer and creates the folder with owner-only
  // access.
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  path_ = templ + "/";
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // The state is checked after the write, so a failed open ends here too.
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string RunCommand(const std::string& cmd, int* status) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) throw std::runtime_error("popen failed: " + cmd);
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int rc = pclose(p);
  // A command ended by a signal reports -1; otherwise its exit code, 0 to 255.
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

std::string DataFile(const std::string& name) {
  return std::string(LENTORA_TEST_DATA) + "/" + name;
}

TiffExportJob OneInchFlatJob(const Document& doc, const std::string& outFile) {
  TiffExportJob job;
  job.Offsets.assign(doc.LayerCount, 0);
  job.OutFile = outFile;
  // Fixed point in units of 1/10000: 500000 is 50 LPI, so 7 × 50 gives 350 DPI, and 25400 is 2.54
  // cm, one inch.
  job.Lpi = 500000;
  job.OutDpi = 7 * job.Lpi;
  job.OutWidthCm = job.OutHeightCm = 25400;
  return job;
}

}  // namespace lentora::test
