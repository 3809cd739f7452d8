// The lookup of a project's PSD: the input is the project file, whose first line names the PSD.
// The project's folder holds a regular PSD, a folder, a named pipe and, with the file-kind
// checks, a link to a file outside the folder. Every candidate path lies directly in the
// project's folder, and what the lookup finds is one of them and a regular file there (with the
// file-kind checks: not reached through a link).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "fuzz_entries.h"
#include "platform/errors.h"
#include "project/project_psd.h"

namespace lentora::fuzz {
namespace {

const std::string& ProjectFolder() {
  static const std::string folder = [] {
    const std::string f = ScratchFolder() + "project/";
    const std::string outside = WriteScratchFile("outside.psd", nullptr, 0);
    FuzzCheck(::mkdir(f.c_str(), 0700) == 0, "cannot make the project folder");
    const uint8_t psd[4] = {'8', 'B', 'P', 'S'};
    WriteScratchFile("project/pic.psd", psd, sizeof psd);
    FuzzCheck(::mkdir((f + "dir.psd").c_str(), 0700) == 0, "cannot make a folder");
    FuzzCheck(::mkfifo((f + "pipe.psd").c_str(), 0600) == 0, "cannot make a pipe");
    FuzzCheck(::symlink(outside.c_str(), (f + "link.psd").c_str()) == 0, "cannot make a link");
    return f;
  }();
  return folder;
}

}  // namespace

int FuzzProjectPsd(const uint8_t* data, size_t size) {
  const std::string& folder = ProjectFolder();
  const std::string project = WriteScratchFile("project/in.lpj", data, size);
  std::string stored;
  try {
    stored = ReadProjectPsdPath(project);
  } catch (const PlatformError&) {
    return 0;
  }
  const std::vector<std::string> candidates = ProjectPsdCandidates(project, stored);
  for (const std::string& c : candidates) {
    FuzzCheck(c.size() > folder.size() && c.compare(0, folder.size(), folder) == 0,
              "a candidate lies outside the project's folder");
    const std::string name = c.substr(folder.size());
    FuzzCheck(name.find('/') == std::string::npos && name != "." && name != "..",
              "a candidate leaves the project's folder");
  }
  std::string found;
  try {
    found = FindProjectPsd(project, stored);
  } catch (const PlatformError&) {
    return 0;  // a link in the document's place is refused by name
  }
  if (found.empty()) return 0;
  FuzzCheck(std::find(candidates.begin(), candidates.end(), found) != candidates.end(),
            "the lookup found a path that is not a candidate");
  struct stat st {};
  FuzzCheck(::stat(found.c_str(), &st) == 0 && S_ISREG(st.st_mode),
            "the lookup found what is not a regular file");
  FuzzCheck(::lstat(found.c_str(), &st) == 0 && S_ISREG(st.st_mode),
            "the lookup found a file through a link");
  return 0;
}

}  // namespace lentora::fuzz
