/*
 * Keeps a mutex-guarded map from a folder's normal form to its descriptor, so any spelling of the
 * folder finds the same entry. FindHeldEntry splits a path at its last '/' and looks up the parent
 * folder, which yields the descriptor and the bare file name.
 */
#include "platform/held_folder.h"

#include <filesystem>
#include <map>
#include <mutex>

namespace lentora {
namespace {

std::mutex g_mutex;
std::map<std::string, int>& Held() {
  static std::map<std::string, int> held;  // normal form of the folder -> descriptor
  return held;
}

// One spelling per folder: "a/b/", "a/b" and "a/./b" are one folder.
std::string NormalForm(const std::string& folder) {
  std::string s = std::filesystem::path(folder).lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

void HoldFolder(const std::string& folder, int dirFd) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Held()[NormalForm(folder)] = dirFd;
}

void ReleaseFolder(int dirFd) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Removes every folder registered under dirFd, whatever path it was held by.
  for (auto it = Held().begin(); it != Held().end();)
    it = it->second == dirFd ? Held().erase(it) : std::next(it);
}

std::optional<HeldEntry> FindHeldEntry(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  // A bare name such as "pic.psd", or a path ending in '/', names no entry.
  if (slash == std::string::npos || slash + 1 == path.size()) return std::nullopt;
  const std::string name = path.substr(slash + 1);
  if (name == "." || name == "..") return std::nullopt;
  const int fd = FindHeldFolder(slash == 0 ? "/" : path.substr(0, slash));
  if (fd < 0) return std::nullopt;
  return HeldEntry{fd, name};
}

int FindHeldFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (Held().empty()) return -1;
  const auto it = Held().find(NormalForm(folder));
  return it == Held().end() ? -1 : it->second;
}

}  // namespace lentora
