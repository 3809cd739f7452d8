// Help, About, Quit, the maker's web page and the work folder in the file browser. None of them
// is ever disabled.
#include "app/about_box.h"
#include "app/help_window.h"
#include "app/main_window.h"
#include "platform/dialogs.h"

namespace lentora {

void MainWindow::ShowHelp() {
  auto* help = new HelpWindow(this);
  lastHelpWindow = help;
  OwnedWindows.push_back(help);
  help->show();
}

void MainWindow::ShowAbout() {
  auto* box = new AboutBox(this);
  lastAboutBox = box;
  OwnedWindows.push_back(box);
  box->show();
}

void MainWindow::Quit() {
  close();
}

void MainWindow::OpenWebPage() {
  TheDialogs().OpenUrl(WebPageAddress());
}

void MainWindow::ShowWorkFolder() {
  if (!Doc.WorkDir.empty()) TheDialogs().OpenPath(Doc.WorkDir);
}

}  // namespace lentora
