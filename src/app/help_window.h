// The help window: a fixed English help text in an editable text field (what is typed there is
// not kept) and the maker's logo, which opens the web page.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QPlainTextEdit;
class QScrollArea;

namespace lentora {

class PictureView;

class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  explicit HelpWindow(QWidget* owner);

  QScrollArea* Scroller;
  QPlainTextEdit* helpText;
  PictureView* logoPicture;

  void OpenWebPageFromLogo();
};

// The lines of the help text.
const QStringList& HelpText();

// The maker's web page.
const char* WebPageAddress();

// The help window created last.
extern QPointer<HelpWindow> lastHelpWindow;

}  // namespace lentora
