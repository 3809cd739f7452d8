// Where the open dialogs of Import psd and Open project start.
#pragma once

#include <initializer_list>
#include <string>

namespace lentora {

// The samples beside the program when that folder is there; else the folder of the first of
// lastFiles (the files these dialogs were last given, most telling first) that names an existing
// folder; else the user's home. A folder that does not exist is never offered: the file dialog
// would start in its parent with the missing folder's name typed into the name box.
std::string DialogStartFolder(std::initializer_list<std::string> lastFiles);

}  // namespace lentora
