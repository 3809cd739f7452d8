// Small explicit readers and writers for binary files. Every read checks that the bytes exist
// and raises a ReadBeyondEndError naming the file otherwise; every write checks its result.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>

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

// Raises a FileError naming path and the limit when path's own name (its last part) is longer
// than its folder's file system takes: a save checks it before its work, not after.
void RequireNameWithinLimit(const std::string& path);

// Removes the file path (relative to its folder's descriptor in a held folder; a link is removed,
// never followed). Returns false when nothing was removed.
bool RemoveFile(const std::string& path);

// For tests only: atomic writers take the named temporary file even where the file system could
// give an unnamed one, as on file systems without O_TMPFILE.
void ForceNamedTemporaryFiles(bool force);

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
// place of a good one. Without Commit() the temporary file is removed. The temporary file is
// unnamed (O_TMPFILE) where the file system allows, so not even a crash leaves it behind; it is
// linked in place at Commit(). Elsewhere it is named ".<name>.lentora-<pid>-XXXXXX" beside the
// target and renamed onto it; such a file whose process is gone (killed mid-save) is removed by
// the next atomic save into that folder; its name part is shortened where the whole would pass
// the folder's limit of name length. The folder is opened once, and every file of the save is
// made and renamed relative to it.
//
// The save keeps what the user set on the file it replaces: the new file takes the old one's
// permission bits (a new file is 0644), and a target that is a symbolic link is resolved once,
// through its whole chain, and the file at its end is replaced, the links staying as they are;
// a dangling link's target is made. A target whose name passes the folder's limit is refused at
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
  // Flushes and closes; for an atomic writer, syncs and renames onto the target.
  void Commit();

 private:
  // Opens the folder the file lands in and returns the mode the new file takes.
  mode_t OpenFolder();
  void RemoveTemporary();

  std::string path_;
  int dirFd_ = -1;          // the target's folder (atomic writers only)
  bool ownsDir_ = false;    // false for a held folder's descriptor
  std::string name_;        // the target's name in that folder
  size_t nameLimit_ = 255;  // the longest name that folder takes, in bytes
  std::string tmp_;         // the named temporary file's name; empty for an unnamed one
  bool atomic_;
  bool unnamed_ = false;
  std::FILE* f_ = nullptr;
  uint64_t pos_ = 0;
};

}  // namespace lentora
