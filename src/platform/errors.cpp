/*
 * Builds the standard texts shown for file failures, each quoting its path through QuotedPath, and
 * names the kind of a file from its mode bits. The overloads of CannotCreateText and
 * ReadBeyondEndText build on one another, so every variant shares one wording.
 */
#include "platform/errors.h"

#include <sys/stat.h>

#include <system_error>

#include "platform/plain_text.h"

namespace lentora {

std::string FileNotFoundText(const std::string& path) {
  return "Cannot open file " + QuotedPath(path) + ". The file was not found or cannot be read.";
}

std::string LinkedWorkFileText(const std::string& path) {
  return "Cannot open file " + QuotedPath(path) +
         ": it is a symbolic link in the work folder, and links there are never followed.";
}

std::string NotRegularFileText(const std::string& path) {
  return "Cannot open file " + QuotedPath(path) +
         ": it is not a regular file (a folder, a named pipe or a device).";
}

std::string CannotCreateText(const std::string& path) {
  return "Cannot create file " + QuotedPath(path) + ".";
}

std::string CannotCreateText(const std::string& path, const std::string& why) {
  return "Cannot create file " + QuotedPath(path) + ": " + why + ".";
}

std::string CannotCreateText(const std::string& path, int error) {
  // An errno of 0 gives no reason, so the plain sentence is used rather than an empty reason after
  // the colon.
  if (error == 0) return CannotCreateText(path);
  // generic_category turns the errno value into the system's text, for example ENOSPC into "No
  // space left on device".
  return CannotCreateText(path, std::generic_category().message(error));
}

std::string ReadBeyondEndText(const std::string& path) {
  return "Read beyond end of file " + QuotedPath(path) + ".";
}

std::string ReadBeyondEndText(const std::string& path, const std::string& what) {
  return "Read beyond end of file " + QuotedPath(path) + ": " + what + ".";
}

std::string WriteErrorText(const std::string& path) {
  return "Cannot write file " + QuotedPath(path) + ". The disk may be full.";
}

std::string KindOfFileText(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  // Regular files, and any type not tested above, fall through to "a file".
  return "a file";
}

}  // namespace lentora
