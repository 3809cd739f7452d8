/*
 * Chooses the Dialogs that the program talks to: the pointer set by SetDialogs, or a file-local
 * fallback that cancels file dialogs, answers No and prints messages and errors to standard error.
 */
#include "platform/dialogs.h"

#include <cstdio>

namespace lentora {
namespace {

// Used when no window exists (core tests, tools): cancels every dialog, prints messages.
class SilentDialogs : public Dialogs {
 public:
  std::optional<std::string> OpenFile(const FileDialogRequest&) override { return std::nullopt; }
  std::optional<std::string> SaveFile(const FileDialogRequest&) override { return std::nullopt; }
  void ShowMessage(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
  void ShowError(const std::string& text) override {
    std::fprintf(stderr, "Error: %s\n", text.c_str());
  }
  bool AskYesNo(const std::string&, const std::string&) override { return false; }
  void Beep() override {}
  void OpenUrl(const std::string&) override {}
  void OpenPath(const std::string&) override {}
};

SilentDialogs silent;
Dialogs* installed = nullptr;

}  // namespace

Dialogs& TheDialogs() {
  // The installed pointer is not owned here; setting nullptr makes the silent fallback answer
  // again.
  return installed ? *installed : silent;
}

void SetDialogs(Dialogs* d) {
  installed = d;
}

}  // namespace lentora
