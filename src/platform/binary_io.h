// Small explicit readers and writers for binary files. Every read checks that the bytes exist
// and raises a ReadBeyondEndError naming the file otherwise; every write checks its result. How
// an atomic writer replaces a user's file (temporaries, links, permissions, the sweep of killed
// saves' temporaries) is in platform/atomic_save.h, what it refuses in platform/save_target.h.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "platform/atomic_save.h"

namespace lentora {

// Opens path with the access mode O_RDONLY or O_RDWR and returns the descriptor; raises a
// FileError naming the file when it cannot be opened or is not a regular file (a named pipe, a
// device or a folder is refused at once, never waited on). A file directly in a held folder
// (platform/held_folder.h) is opened relative to the folder's descriptor, and one that is a
// symbolic link is refused, never followed.
int OpenRegularFile(const std::string& path, int accessMode);

// Creates path, or truncates it, for writing and returns the descriptor; with replace set an
// existing file is removed first instead. In a held folder the file is made relative to the
// folder's descriptor, and a symbolic link (or a pipe or a device) in its place is removed and
// the file made anew, never written through; so is an empty folder. Raises a FileError naming
// the file on failure, and saying what is in its place when that could not be removed.
int CreateFileForWriting(const std::string& path, bool replace);

// Removes the file path (relative to its folder's descriptor in a held folder; a link is removed,
// never followed). Returns false when nothing was removed.
bool RemoveFile(const std::string& path);

// The whole of a regular file's bytes; raises as FileReader does.
std::string ReadWholeFile(const std::string& path);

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

  void Seek(uint64_t pos);
  void Skip(uint64_t n);
  void Read(void* dst, uint64_t n);
  // Reads up to n bytes, fewer when the file ends first; returns the count read.
  uint64_t ReadSome(void* dst, uint64_t n);
  // Reads n bytes from offset on, neither using nor moving the position: several threads may
  // read the one open file at once (never reopening it by its name, which may by then name
  // another file).
  void ReadAt(uint64_t offset, void* dst, uint64_t n) const;

  uint8_t U8();
  uint16_t U16BE();
  uint32_t U32BE();
  int16_t I16BE() { return static_cast<int16_t>(U16BE()); }
  int32_t I32BE() { return static_cast<int32_t>(U32BE()); }
  uint16_t U16LE();
  uint32_t U32LE();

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
// place of a good one. Without Commit() the temporary file is removed. The save keeps what the
// user set on the file it replaces (its permission bits, owner and group, where need be by
// writing the content into it at Commit(); a symbolic link stays a link and the file at the end of
// its chain is replaced); platform/atomic_save.h says how. A target the save would refuse
// (CheckSaveTarget: a name over the folder's limit, another user's link or file in a folder others
// may write in, a file this user may not write, a device, pipe, socket or folder) is refused at
// once. A work file in a held folder is the exception: it is made 0644 and never through a link
// (a link in its place is replaced), and an empty folder in its place is removed.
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
  // Flushes and closes; for an atomic writer, puts the content in the target's place
  // (AtomicSave's Placement), synced.
  void Commit();

 private:
  // Closes the file; raises the write error (an atomic writer's temporary removed) unless
  // written and the close succeeded.
  void Close(std::FILE* f, bool written);
  // Puts the content of the still open temporary f in place by place(), unless it could not be
  // written (then as Close).
  void PlaceOpen(std::FILE* f, bool written, const std::function<void()>& place);
  std::string path_;
  std::optional<AtomicSave> save_;  // an atomic writer's save; none for a plain writer
  std::FILE* f_ = nullptr;
  uint64_t pos_ = 0;
};

}  // namespace lentora
