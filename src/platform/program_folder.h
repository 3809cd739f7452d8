// The folder of the program file: the settings file, the language marker "chinese.ini" and the
// "sample" folder of the open dialogs are looked up there.
#pragma once

#include <string>

namespace lentora {

// Without a trailing '/'.
std::string ProgramFolder();
// Makes ProgramFolder() answer folder (the window tests use their own); empty restores the
// program's own folder.
void SetProgramFolder(const std::string& folder);

}  // namespace lentora
