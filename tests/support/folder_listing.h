// The names of what a folder holds, sorted: what the core and window tests compare a folder with.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace lentora::test {

inline std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace lentora::test
