#include "project/project_psd.h"

#include <sys/stat.h>

#include "platform/errors.h"
#include "platform/plain_text.h"
#include "platform/text_numbers.h"

namespace lentora {
namespace {

// Empty, "." and ".." would name the folder itself or its parent, and bytes below 0x20 or 0x7F are
// control codes. Bytes from 0x80 up pass, so UTF-8 names are kept.
bool UsableName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char ch : name)
    if (ch < 0x20 || ch == 0x7F) return false;
  return true;
}

// With no separator the whole string comes back. A trailing separator gives an empty name, which
// UsableName then refuses: "a/b/" gives "".
std::string AfterLast(const std::string& s, char separator) {
  const size_t at = s.find_last_of(separator);
  return at == std::string::npos ? s : s.substr(at + 1);
}

}  // namespace

std::string ReadProjectPsdPath(const std::string& projectPath) {
  return TextNumberReader::FromFile(projectPath).ReadLine();
}

std::string ProjectPsdPathOf(const std::string& projectText) {
  return TextNumberReader(projectText).ReadLine();
}

std::vector<std::string> ProjectPsdCandidates(const std::string& projectPath,
                                              const std::string& storedPath) {
  // The folder keeps its trailing '/', so "/p/x.prj" gives "/p/". A project path with no '/' gives
  // an empty folder, which makes the candidates relative to the current directory.
  const size_t slash = projectPath.find_last_of('/');
  const std::string folder =
      slash == std::string::npos ? std::string() : projectPath.substr(0, slash + 1);
  std::vector<std::string> out;
  const std::string name = AfterLast(storedPath, '/');
  if (UsableName(name)) out.push_back(folder + name);
  // For "C:\art\pic.psd" the first candidate is the whole string as one file name, since a
  // backslash is an ordinary byte here. The second is "pic.psd".
  if (name.find('\\') != std::string::npos) {
    const std::string windowsName = AfterLast(name, '\\');
    if (UsableName(windowsName)) out.push_back(folder + windowsName);
  }
  return out;
}

std::string ProjectPsdLookedFor(const std::string& projectPath, const std::string& storedPath) {
  const std::vector<std::string> candidates = ProjectPsdCandidates(projectPath, storedPath);
  // back() is the after-last-'\' candidate whenever there are two.
  return PathExcerpt(candidates.empty() ? storedPath : candidates.back());
}

std::string FindProjectPsd(const std::string& projectPath, const std::string& storedPath) {
  std::string link;
  for (const std::string& candidate : ProjectPsdCandidates(projectPath, storedPath)) {
    // Looked at, not through: a link beside the project could lead anywhere.
    struct stat st {};
    // A candidate that is missing or cannot be examined is skipped, not reported.
    if (lstat(candidate.c_str(), &st) != 0) continue;
    if (S_ISREG(st.st_mode)) return candidate;
    if (S_ISLNK(st.st_mode) && link.empty()) link = candidate;
  }
  if (!link.empty())
    throw FileError("The Photoshop document " + QuotedPath(link) +
                    " beside the project is a symbolic link: a project opens only a document "
                    "that is a file in its own folder.");
  return {};
}

}  // namespace lentora
