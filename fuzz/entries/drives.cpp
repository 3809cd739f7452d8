// The drive mapping of the user's configuration (Lentora.ini) with arbitrary bytes as the file:
// loading must finish, and every drive is either missing or a clean folder path without a
// trailing '/'; C: is never taken from the file.
#include <unistd.h>

#include "fuzz_entries.h"
#include "platform/drives.h"

namespace lentora::fuzz {

int FuzzDrives(const uint8_t* data, size_t size) {
  // A new name every time: the settings store caches what it read by file name.
  static unsigned serial = 0;
  const std::string path =
      WriteScratchFile("drives" + std::to_string(serial++) + ".ini", data, size);
  Drives drives;
  drives.Map('C', "/cache");
  drives.LoadConfigurationFile(path);
  ::unlink(path.c_str());
  FuzzCheck(drives.Folder('C') == "/cache", "the configuration changed drive C:");
  for (char letter = 'D'; letter <= 'G'; ++letter) {
    const std::string folder = drives.Folder(letter);
    if (folder.empty()) continue;
    FuzzCheck(folder == "/" || folder.back() != '/', "a mapped folder ends with '/'");
    FuzzCheck(folder.find("//") == std::string::npos, "a mapped folder holds '//'");
    FuzzCheck(folder == drives.Folder(static_cast<char>(letter - 'A' + 'a')),
              "a drive letter's case changes its folder");
  }
  FuzzCheck(drives.Folder('H').empty() && drives.Folder('B').empty(),
            "a drive outside D: to G: was mapped");
  return 0;
}

}  // namespace lentora::fuzz
