// Folders opened once and held for as long as they are in use (the work folder): a file directly
// in a held folder is made, opened, renamed and removed relative to the folder's descriptor,
// never through a symbolic link, so that putting a link in the folder's place, or in a file's
// place inside it, after the folder was opened redirects nothing.
#pragma once

#include <optional>
#include <string>

namespace lentora {

// Registers folder (a path, with or without a trailing '/') as open on dirFd. The descriptor
// stays the caller's, and must stay open until ReleaseFolder(dirFd).
void HoldFolder(const std::string& folder, int dirFd);
void ReleaseFolder(int dirFd);

struct HeldEntry {
  int DirFd = -1;
  std::string Name;  // the file's name in the folder, without any '/'
};

// The held folder's descriptor and the file's name when path names a file directly in a held
// folder; nothing otherwise.
std::optional<HeldEntry> FindHeldEntry(const std::string& path);

// The descriptor of the held folder itself (given with or without a trailing '/'), or -1.
int FindHeldFolder(const std::string& folder);

}  // namespace lentora
