// An open or save dialog that keeps its settings and its last file name between uses, as the
// window's dialogs do: the import presets the save dialogs' names, a confirmed dialog keeps what
// the user chose.
#pragma once

#include <string>

namespace lentora {

class FileDialog {
 public:
  enum class Kind { Open, Save };
  FileDialog(Kind kind, std::string title, std::string filter, std::string defaultExt,
             bool overwritePrompt = false)
      : kind_(kind),
        Title(std::move(title)),
        Filter(std::move(filter)),
        DefaultExt(std::move(defaultExt)),
        OverwritePrompt(overwritePrompt) {}

  // Shows the dialog through the installed Dialogs; true when the user confirmed a file, which
  // is then in FileName.
  bool Execute();

  Kind kind() const { return kind_; }

 private:
  Kind kind_;

 public:
  std::string Title;
  std::string Filter;
  std::string DefaultExt;
  bool OverwritePrompt;
  std::string InitialDir;
  std::string FileName;
};

}  // namespace lentora
