// Everything the program asks of the user or of the desktop goes through one small interface:
// file dialogs, message boxes, the beep and the shell's "open". The program installs the real one
// (dialogs_ui.h); the window tests install one that answers from a script and records what was
// shown. Without an installed one every dialog is cancelled and messages go to standard error.
#pragma once

#include <optional>
#include <string>

namespace lentora {

// A file dialog as the program describes it. Filter is in the form "Caption|*.ext|Caption|*.a;*.b";
// DefaultExt is added to a typed name that has no extension ("*.psd" or "psd").
struct FileDialogRequest {
  std::string Title;
  std::string Filter;
  std::string DefaultExt;
  std::string InitialDir;
  std::string FileName;
  bool OverwritePrompt = false;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // The chosen path, or nothing when the user cancels.
  virtual std::optional<std::string> OpenFile(const FileDialogRequest& request) = 0;
  virtual std::optional<std::string> SaveFile(const FileDialogRequest& request) = 0;
  // A message with an OK button and no icon.
  virtual void ShowMessage(const std::string& text) = 0;
  // The message box of the application's error handler.
  virtual void ShowError(const std::string& text) = 0;
  // A question with the buttons Yes and No and no icon; true for Yes.
  virtual bool AskYesNo(const std::string& text, const std::string& title) = 0;
  virtual void Beep() = 0;
  // The web browser with an address; the result is not examined.
  virtual void OpenUrl(const std::string& url) = 0;
  // A folder in the file browser, or a file with the program the desktop associates with it.
  virtual void OpenPath(const std::string& path) = 0;
};

// The installed dialogs (never null).
Dialogs& TheDialogs();
// Installs d, which the caller keeps alive; nullptr goes back to the silent default.
void SetDialogs(Dialogs* d);

}  // namespace lentora
