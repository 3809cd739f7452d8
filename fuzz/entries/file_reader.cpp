// The opening step shared by every reader of outside files: the first byte chooses what stands
// at the path (a regular file holding the rest of the input, a link to it, a folder, nothing,
// and, with the file-kind checks, a named pipe without a writer); the binary reader and the text
// reader then open it, and the binary reader walks it as a PSD's header and records. Opening
// must never block; anything but a readable regular file gives a FileError, and a regular file
// reads back exactly as it was written.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "document/psd_structure.h"
#include "fuzz_entries.h"
#include "platform/binary_io.h"
#include "platform/errors.h"
#include "platform/text_numbers.h"

namespace lentora::fuzz {
namespace {

enum class Kind { File, LinkToFile, Folder, Missing, Pipe, Count };

Kind KindOf(uint8_t b) {
  return static_cast<Kind>(b % static_cast<int>(Kind::Count));
}

// Makes the path of the given kind; returns it.
std::string MakePath(Kind kind, const uint8_t* data, size_t size) {
  const std::string file = WriteScratchFile("reader.bin", data, size);
  const std::string path = ScratchFolder() + "reader.path";
  ::unlink(path.c_str());
  ::rmdir(path.c_str());
  switch (kind) {
    case Kind::File:
      return file;
    case Kind::LinkToFile:
      FuzzCheck(::symlink(file.c_str(), path.c_str()) == 0, "cannot make a link");
      break;
    case Kind::Folder:
      FuzzCheck(::mkdir(path.c_str(), 0700) == 0, "cannot make a folder");
      break;
    case Kind::Pipe:
      FuzzCheck(::mkfifo(path.c_str(), 0600) == 0, "cannot make a pipe");
      break;
    default:
      break;
  }
  return path;
}

}  // namespace

int FuzzFileReader(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const Kind kind = KindOf(data[0]);
  ++data;
  --size;
  const std::string path = MakePath(kind, data, size);
  const bool readable = kind == Kind::File || kind == Kind::LinkToFile;

  try {
    const std::string text = TextNumberReader::FromFile(path).ReadLine();
    FuzzCheck(readable, "the text reader opened what is not a regular file");
    FuzzCheck(text.size() <= size && std::memcmp(text.data(), data, text.size()) == 0,
              "the text reader's first line is not the file's");
  } catch (const FileError&) {
    FuzzCheck(!readable, "the text reader refused a regular file");
  }

  try {
    FileReader in(path);
    FuzzCheck(readable, "the binary reader opened what is not a regular file");
    FuzzCheck(in.Size() == size && in.Tell() == 0, "the binary reader's size is not the file's");
    try {
      ReadPsdStructure(in);
    } catch (const PlatformError&) {
    }
    FuzzCheck(in.Tell() <= in.Size(), "the binary reader stands past the end of the file");
  } catch (const FileError& e) {
    FuzzCheck(!readable, "the binary reader refused a regular file");
    FuzzCheck(std::strstr(e.what(), path.c_str()) != nullptr,
              "an open error does not name the file");
  }
  return 0;
}

}  // namespace lentora::fuzz
