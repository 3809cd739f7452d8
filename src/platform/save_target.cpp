#include "platform/save_target.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/errors.h"
#include "platform/file_names.h"
#include "platform/held_folder.h"
#include "platform/plain_text.h"

namespace lentora {

namespace {

constexpr int kMostLinks = 40;  // as the system follows in one path

// Whether this user may follow the link, or replace the regular file, entry, held in the folder
// folder, by the rule the kernel keeps for sticky folders that others may write in
// (fs.protected_symlinks and fs.protected_regular, and their exact test): only this user's own
// there, or the folder owner's, root included. The program applies it itself, whatever the
// system's setting, since a save that follows a link with its own code steps around the kernel's
// check: in /tmp another user could otherwise plant "pic.rimo2" as a link to this user's
// ~/.bashrc and have the next Save project replace it (and, run as root, any file). A file of
// another user there is refused before the work of an export, not found in the way after it.
bool StickyRuleAllows(const struct stat& entry, const struct stat& folder) {
  if (entry.st_uid == geteuid()) return true;
  if ((folder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
  return entry.st_uid == folder.st_uid;
}

constexpr char kAnotherUsers[] =
    " to another user and lies in a folder where others may write, so it is not ";

std::string AnotherUsersLinkText(const std::string& path, const std::string& link) {
  const std::string what = path == link ? "it is a symbolic link that belongs"
                                        : "the symbolic link " + QuotedPath(link) + " belongs";
  return CannotCreateText(path, what + kAnotherUsers + "followed");
}

// What the chain of links from path ends at, for a message: "it is" where path is the file.
std::string EndOfChain(const std::string& path, const std::string& target,
                       const std::string& verb) {
  return path == target ? "it " + verb
                        : "its link leads to " + QuotedPath(target) + ", which " + verb;
}

std::string AnotherUsersFileText(const std::string& path, const std::string& target) {
  return CannotCreateText(path, EndOfChain(path, target, "belongs") + kAnotherUsers + "replaced");
}

std::string NotRegularText(const std::string& path, const std::string& target, mode_t mode) {
  return CannotCreateText(path, EndOfChain(path, target, "is") + " " + KindOfFileText(mode) +
                                    ", not a regular file, and is not replaced");
}

// Refuses the file name in the folder dir when this user may not write it, by the system's
// answer: "it is read-only" where permissions forbid it, the system's reason where it has
// another ("Read-only file system").
void RefuseUnwritable(const std::string& path, const std::string& target, int dir,
                      const std::string& name) {
  if (faccessat(dir, name.c_str(), W_OK, AT_EACCESS) == 0) return;
  const int error = errno;
  if (error == ENOENT) return;  // gone meanwhile: the save makes it anew
  if (error == EACCES || error == EPERM)
    throw FileError(CannotCreateText(path, EndOfChain(path, target, "is") + " read-only"));
  throw FileError(CannotCreateText(path, error));
}

// The FileError of the entry st, named name in the folder dir found at hop `at` of the chain
// from path, that a save may not use; nothing for one it may.
void RefuseEntry(const std::string& path, const std::string& at, int dir, const std::string& name,
                 const struct stat& st) {
  if (!S_ISLNK(st.st_mode) && !S_ISREG(st.st_mode))
    throw FileError(NotRegularText(path, at, st.st_mode));
  struct stat folder {};
  if (fstat(dir, &folder) != 0 || !StickyRuleAllows(st, folder))
    throw FileError(S_ISREG(st.st_mode) ? AnotherUsersFileText(path, at)
                                        : AnotherUsersLinkText(path, at));
  if (S_ISREG(st.st_mode)) RefuseUnwritable(path, at, dir, name);
}

// The text of the link name in the folder dir.
std::string LinkText(const std::string& path, int dir, const std::string& name, off_t size) {
  std::string text(static_cast<size_t>(size > 0 ? size : 255) + 1, '\0');
  ssize_t n = -1;
  while ((n = readlinkat(dir, name.c_str(), text.data(), text.size())) >=
         static_cast<ssize_t>(text.size()))
    text.resize(text.size() * 2);
  if (n <= 0) throw FileError(CannotCreateText(path, n < 0 ? errno : 0));
  text.resize(static_cast<size_t>(n));
  return text;
}

// Raises the error for a name longer than target's folder takes, the folder asked by its path
// (it may not exist yet).
void RequireTargetNameWithinLimit(const std::string& target) {
  const std::string name = ExtractFileName(target);
  const size_t limit = NameLimit(pathconf(FolderOf(target).c_str(), _PC_NAME_MAX));
  if (name.size() > limit) throw FileError(NameTooLongText(target, name.size(), limit));
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

size_t NameLimit(long answer) {
  return answer > 0 ? static_cast<size_t>(answer) : 255;
}

std::string NameTooLongText(const std::string& path, size_t bytes, size_t limit) {
  return CannotCreateText(path, "its name is " + std::to_string(bytes) +
                                    " bytes long, and the folder takes names of at most " +
                                    std::to_string(limit) + " bytes");
}

// Every link of the chain is looked at through a descriptor of the folder that holds it, so that
// the folder judged by StickyRuleAllows is the one the link lies in, and the folder the end was
// found in is the one the save writes in; a link that may not be followed is refused before
// anything is made. Links among the folders on the way are followed as the system follows them:
// the kernel's rule, too, judges only the links at the end of a path, and a save makes its file
// with the name at the end. The chain is taken once, at the start of the save, so the links stay
// links and the user's file behind them is replaced.
SaveTarget ResolveSaveTarget(const std::string& path) {
  std::string at = path;
  for (int hops = 0;; ++hops) {
    const std::string name = ExtractFileName(at);
    const int dir = ::open(FolderOf(at).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return {at, -1, errno, {}};
    struct stat st {};
    if (name.empty() || fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      return {at, dir, 0, {}};
    try {
      RefuseEntry(path, at, dir, name, st);
      if (S_ISREG(st.st_mode)) return {at, dir, 0, st};
      if (hops == kMostLinks)
        throw FileError(
            CannotCreateText(path, "it is a loop of symbolic links, or a chain of more than " +
                                       std::to_string(kMostLinks) + " of them"));
      const std::string text = LinkText(path, dir, name, st.st_size);
      at = text[0] == '/' ? text : FolderOf(at) + "/" + text;
    } catch (...) {
      ::close(dir);
      throw;
    }
    ::close(dir);
  }
}

void CheckSaveTarget(const std::string& path) {
  if (FindHeldEntry(path)) return RequireTargetNameWithinLimit(path);
  const SaveTarget target = ResolveSaveTarget(path);
  if (target.FolderFd >= 0) ::close(target.FolderFd);
  RequireTargetNameWithinLimit(target.Path);
}

}  // namespace lentora
