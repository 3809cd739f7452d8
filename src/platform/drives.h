// Drive letters as the program knows them from its Windows origins, each standing for a folder:
// C: is the user's cache folder and always exists; D: to G: exist only where the user's
// configuration maps them to a folder (file ~/.config/Lentora/Lentora.ini, group [Drives],
// keys D to G, each a folder path). Free space is asked of the folder's file system.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace lentora {

class Drives {
 public:
  using FreeSpaceProbe = std::function<int64_t(const std::string& folder)>;

  // The folder (without a trailing '/') that the drive letter stands for; empty when the drive
  // does not exist. C: is created when it is missing, as a drive's root always exists.
  std::string Folder(char letter) const;
  // Free bytes on the drive; -1 for a drive that does not exist or cannot answer.
  int64_t FreeSpace(char letter) const;

  // Maps a letter (C to G, either case) to a folder; mapping C: replaces the cache folder.
  void Map(char letter, const std::string& folder);
  void ClearMappings();
  // Reads the mappings of D: to G: from the user's configuration file. Returns a text for the
  // user naming the file when it exists but is not a regular file (nothing is mapped then),
  // else an empty text.
  std::string LoadConfiguration();
  // The same from a given configuration file (an INI file with the [Drives] group), unchecked.
  void LoadConfigurationFile(const std::string& iniPath);
  // Replaces the file-system query (the window tests give each drive its own free space);
  // an empty probe restores it.
  void SetFreeSpaceProbe(FreeSpaceProbe probe) { probe_ = std::move(probe); }

 private:
  std::map<char, std::string> folders_;
  FreeSpaceProbe probe_;
};

Drives& TheDrives();

// The user's configuration file: Lentora/Lentora.ini in the user's configuration folder
// (XDG_CONFIG_HOME, else ~/.config).
std::string ConfigurationFilePath();

// Free bytes available to the user on the file system that holds folder; -1 when it cannot be
// asked (the folder does not exist).
int64_t FolderFreeSpace(const std::string& folder);

}  // namespace lentora
