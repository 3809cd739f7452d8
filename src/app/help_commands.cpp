// Help, About, Quit, the maker's web page and the work folder in the file browser. None of them
// is ever disabled.
#include "app/about_box.h"
#include "app/help_window.h"
#include "app/main_window.h"
#include "platform/dialogs.h"

namespace lentora {

void TForm1::Button5Click(QObject*) {
  auto* help = new TForm2(this);
  Form2 = help;
  OwnedWindows.push_back(help);
  help->show();
}

void TForm1::N22Click(QObject*) {
  auto* box = new TAboutBox(this);
  AboutBox = box;
  OwnedWindows.push_back(box);
  box->show();
}

void TForm1::N9Click(QObject*) {
  close();
}

void TForm1::WebLink1Click(QObject*) {
  TheDialogs().OpenUrl(WebPageAddress());
}

void TForm1::Showgrouptiff1Click(QObject*) {
  if (!Doc.WorkDir.empty()) TheDialogs().OpenPath(Doc.WorkDir);
}

}  // namespace lentora
