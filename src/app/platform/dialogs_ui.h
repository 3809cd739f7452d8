// The real dialogs: Qt's own file dialog (not the desktop's, so a typed path and Return are
// enough), message boxes, the beep and the desktop's "open".
#pragma once

#include <QStringList>

#include "platform/dialogs.h"

namespace lentora {

class QtDialogs : public Dialogs {
 public:
  std::optional<std::string> OpenFile(const FileDialogRequest& request) override;
  std::optional<std::string> SaveFile(const FileDialogRequest& request) override;
  void ShowMessage(const std::string& text) override;
  void ShowError(const std::string& text) override;
  bool AskYesNo(const std::string& text, const std::string& title) override;
  void Beep() override;
  void OpenUrl(const std::string& url) override;
  void OpenPath(const std::string& path) override;
};

// "Photoshop file|*.psd|All|*.*" as Qt's name filters ("Photoshop file (*.psd)", "All (*.*)").
QStringList QtNameFilters(const std::string& filter);

}  // namespace lentora
