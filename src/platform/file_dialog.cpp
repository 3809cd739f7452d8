/*
 * Copies the public settings into a request, asks the installed Dialogs, and keeps the chosen path
 * in FileName.
 */
#include "platform/file_dialog.h"

#include "platform/dialogs.h"

namespace lentora {

bool FileDialog::Execute() {
  FileDialogRequest r{Title, Filter, DefaultExt, InitialDir, FileName, OverwritePrompt};
  auto chosen = kind_ == Kind::Open ? TheDialogs().OpenFile(r) : TheDialogs().SaveFile(r);
  // On cancel, FileName keeps its earlier value.
  if (!chosen) return false;
  FileName = *chosen;
  return true;
}

}  // namespace lentora
