#include "shared/work_folder.h"

#include <filesystem>
#include <system_error>

#include "platform/drives.h"
#include "platform/errors.h"

namespace lentora {
namespace fs = std::filesystem;
namespace {

constexpr const char* kWorkFolderName = "pelutemp";

// Creates root/pelutemp when it is missing; one level only, so a drive root that is gone is not
// made up. Returns the folder with a trailing '/', or empty on failure.
std::string MakeWorkFolder(const std::string& root) {
  if (root.empty()) return "";
  const fs::path dir = fs::path(root) / kWorkFolderName;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    if (!fs::create_directory(dir, ec) || ec) return "";
  }
  return dir.string() + "/";
}

std::string ViewGridFolder(const std::string& root) {
  return root.empty() ? "" : (fs::path(root) / "trevotemp").string() + "/";
}

}  // namespace

char ChooseWorkDrive(const std::function<int64_t(char)>& freeSpace) {
  for (char letter : {'G', 'F', 'E', 'D'})
    if (freeSpace(letter) > kWorkDriveMinFreeBytes) return letter;
  return 'C';
}

WorkFolders SetUpWorkFolder(const Drives& drives) {
  const char letter = ChooseWorkDrive([&](char l) { return drives.FreeSpace(l); });
  std::string root = drives.Folder(letter);
  WorkFolders out;
  out.WorkDir = MakeWorkFolder(root);
  if (out.WorkDir.empty()) {
    root = drives.Folder('D');
    out.WorkDir = MakeWorkFolder(root);
  }
  out.ViewGridDir = ViewGridFolder(root);
  if (out.WorkDir.empty()) {
    const std::string first = drives.Folder(letter);
    out.Error = std::string("The work folder \"") + kWorkFolderName + "\" cannot be created in \"" +
                first + "\" (drive " + letter + ":)";
    out.Error += root.empty() ? ", and no drive D: is set up to hold it instead."
                              : " nor in \"" + root + "\" (drive D:).";
    out.Error += " Pictures cannot be imported until a work folder exists.";
  }
  return out;
}

void EmptyWorkFolder(const std::string& workDir) {
  if (workDir.empty()) return;
  fs::path dir(workDir);
  if (dir.filename().empty()) dir = dir.parent_path();
  if (dir.filename() != kWorkFolderName) return;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) throw FileError("Cannot open the work folder \"" + dir.string() + "\": " + ec.message());
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::error_code kind_ec;
    const bool link = it->is_symlink(kind_ec);
    if (!link && it->is_directory(kind_ec)) continue;
    std::error_code rm_ec;
    fs::remove(it->path(), rm_ec);  // a file in use or protected stays; nothing is reported
  }
}

}  // namespace lentora
