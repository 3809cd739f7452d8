// Small explicit readers and writers for binary files. Every read checks that the bytes exist
// and raises a ReadBeyondEndError naming the file otherwise; every write checks its result.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace lentora {

// Opens path with the access mode O_RDONLY or O_RDWR and returns the descriptor; raises a
// FileError naming the file when it cannot be opened or is not a regular file (a named pipe, a
// device or a folder is refused at once, never waited on).
int OpenRegularFile(const std::string& path, int accessMode);

// Reads a regular file; anything else raises a FileError naming it.
class FileReader {
 public:
  explicit FileReader(const std::string& path);
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  const std::string& Path() const { return path_; }
  uint64_t Size() const { return size_; }
  uint64_t Tell() const { return pos_; }
  uint64_t Remaining() const { return size_ - pos_; }

  void Seek(uint64_t pos);
  void Skip(uint64_t n);
  void Read(void* dst, uint64_t n);
  // Reads up to n bytes, fewer when the file ends first; returns the count read.
  uint64_t ReadSome(void* dst, uint64_t n);
  // Reads n bytes from pos without moving the read position; several threads may call it at once.
  void ReadAt(uint64_t pos, void* dst, uint64_t n) const;

  uint8_t U8();
  uint16_t U16BE();
  uint32_t U32BE();
  int16_t I16BE() { return static_cast<int16_t>(U16BE()); }
  int32_t I32BE() { return static_cast<int32_t>(U32BE()); }
  uint16_t U16LE();
  uint32_t U32LE();
  int32_t I32LE() { return static_cast<int32_t>(U32LE()); }

  // Raises the read-beyond-end error unless n more bytes exist.
  void Require(uint64_t n) const;

 private:
  std::string path_;
  std::FILE* f_ = nullptr;
  uint64_t size_ = 0;
  uint64_t pos_ = 0;
};

// Writes a file. With atomic set, the bytes go to a temporary file beside the target, which
// replaces the target only at Commit(), so a failed save never leaves a half-written file in
// place of a good one. Without Commit() the temporary file is removed. The temporary file is
// unnamed (O_TMPFILE) where the file system allows, so not even a crash leaves it behind; it is
// linked in place at Commit(). Elsewhere it is named path + ".XXXXXX" and renamed onto path.
class FileWriter {
 public:
  FileWriter(const std::string& path, bool atomic);
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  const std::string& Path() const { return path_; }
  uint64_t Tell() const { return pos_; }
  void Seek(uint64_t pos);
  void Write(const void* src, uint64_t n);
  void U8(uint8_t v) { Write(&v, 1); }
  void U16BE(uint16_t v);
  void U32BE(uint32_t v);
  void U16LE(uint16_t v);
  void U32LE(uint32_t v);
  void Zeros(uint64_t n);
  // Flushes what is written and asks the system to start writing bytes [from, to) to the disk
  // without waiting for them, so that Commit's sync finds less left to do.
  void StartWriteBack(uint64_t from, uint64_t to);
  // Flushes and closes; for an atomic writer, syncs and renames onto the target.
  void Commit();

 private:
  std::string path_;
  std::string tmp_;  // the named temporary file; empty for an unnamed one
  bool atomic_;
  bool unnamed_ = false;
  std::FILE* f_ = nullptr;
  uint64_t pos_ = 0;
};

}  // namespace lentora
