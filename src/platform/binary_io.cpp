#include "platform/binary_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/errors.h"

namespace lentora {

FileReader::FileReader(const std::string& path) : path_(path) {
  f_ = std::fopen(path.c_str(), "rb");
  struct stat st {};
  if (!f_ || fstat(fileno(f_), &st) != 0 || !S_ISREG(st.st_mode)) {
    if (f_) std::fclose(f_);
    f_ = nullptr;
    throw FileError(FileNotFoundText(path));
  }
  size_ = static_cast<uint64_t>(st.st_size);
}

FileReader::~FileReader() {
  if (f_) std::fclose(f_);
}

void FileReader::Require(uint64_t n) const {
  if (n > size_ - pos_) throw ReadBeyondEndError(ReadBeyondEndText(path_));
}

void FileReader::Seek(uint64_t pos) {
  if (pos > size_) throw ReadBeyondEndError(ReadBeyondEndText(path_));
  if (fseeko(f_, static_cast<off_t>(pos), SEEK_SET) != 0) throw FileError(ReadBeyondEndText(path_));
  pos_ = pos;
}

void FileReader::Skip(uint64_t n) {
  Require(n);
  Seek(pos_ + n);
}

void FileReader::Read(void* dst, uint64_t n) {
  Require(n);
  if (n == 0) return;
  if (std::fread(dst, 1, n, f_) != n) throw FileError(ReadBeyondEndText(path_));
  pos_ += n;
}

uint64_t FileReader::ReadSome(void* dst, uint64_t n) {
  if (n > size_ - pos_) n = size_ - pos_;
  Read(dst, n);
  return n;
}

uint8_t FileReader::U8() {
  uint8_t b;
  Read(&b, 1);
  return b;
}

uint16_t FileReader::U16BE() {
  uint8_t b[2];
  Read(b, 2);
  return static_cast<uint16_t>(b[0] << 8 | b[1]);
}

uint32_t FileReader::U32BE() {
  uint8_t b[4];
  Read(b, 4);
  return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
}

uint16_t FileReader::U16LE() {
  uint8_t b[2];
  Read(b, 2);
  return static_cast<uint16_t>(b[1] << 8 | b[0]);
}

uint32_t FileReader::U32LE() {
  uint8_t b[4];
  Read(b, 4);
  return uint32_t{b[3]} << 24 | uint32_t{b[2]} << 16 | uint32_t{b[1]} << 8 | b[0];
}

FileWriter::FileWriter(const std::string& path, bool atomic) : path_(path), atomic_(atomic) {
  if (atomic_) {
    std::string templ = path + ".XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    const int fd = mkstemp(buf.data());
    if (fd < 0) throw FileError(CannotCreateText(path));
    fchmod(fd, 0644);
    tmp_ = buf.data();
    f_ = fdopen(fd, "wb");
    if (!f_) {
      ::close(fd);
      std::remove(tmp_.c_str());
      throw FileError(CannotCreateText(path));
    }
  } else {
    f_ = std::fopen(path.c_str(), "wb");
    if (!f_) throw FileError(CannotCreateText(path));
  }
}

FileWriter::~FileWriter() {
  if (f_) {
    std::fclose(f_);
    if (atomic_) std::remove(tmp_.c_str());
  }
}

void FileWriter::Seek(uint64_t pos) {
  if (fseeko(f_, static_cast<off_t>(pos), SEEK_SET) != 0) throw FileError(WriteErrorText(path_));
  pos_ = pos;
}

void FileWriter::Write(const void* src, uint64_t n) {
  if (n == 0) return;
  if (std::fwrite(src, 1, n, f_) != n) throw FileError(WriteErrorText(path_));
  pos_ += n;
}

void FileWriter::U16BE(uint16_t v) {
  const uint8_t b[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  Write(b, 2);
}

void FileWriter::U32BE(uint32_t v) {
  const uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  Write(b, 4);
}

void FileWriter::U16LE(uint16_t v) {
  const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  Write(b, 2);
}

void FileWriter::U32LE(uint32_t v) {
  const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                        static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  Write(b, 4);
}

void FileWriter::Zeros(uint64_t n) {
  static const uint8_t zero[4096] = {};
  while (n > 0) {
    const uint64_t k = n < sizeof zero ? n : sizeof zero;
    Write(zero, k);
    n -= k;
  }
}

void FileWriter::Commit() {
  if (!f_) return;
  bool ok = std::fflush(f_) == 0;
  if (ok && atomic_) ok = fdatasync(fileno(f_)) == 0;
  ok = (std::fclose(f_) == 0) && ok;
  f_ = nullptr;
  if (!ok) {
    if (atomic_) std::remove(tmp_.c_str());
    throw FileError(WriteErrorText(path_));
  }
  if (atomic_ && std::rename(tmp_.c_str(), path_.c_str()) != 0) {
    std::remove(tmp_.c_str());
    throw FileError(CannotCreateText(path_));
  }
}

}  // namespace lentora
