// File-name helpers in the classic form the program's dialogs use.
#pragma once

#include <string>

namespace lentora {

// The path with the extension of its file name (the text from the last '.' of the name on)
// replaced by ext; a name without one simply gets ext. "/w/pic.psd", ".tif" -> "/w/pic.tif".
std::string ChangeFileExt(const std::string& path, const std::string& ext);

// The file name without its folder: "/w/pic.psd" -> "pic.psd".
std::string ExtractFileName(const std::string& path);

}  // namespace lentora
