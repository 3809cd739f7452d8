// The help window: a fixed English help text in an editable text field (what is typed there is
// not kept) and the maker's logo, which opens the web page.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QPlainTextEdit;
class QScrollArea;

namespace lentora {

class TImage;

class TForm2 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm2(QWidget* owner);

  QScrollArea* Scroller;
  QPlainTextEdit* Memo1;
  TImage* Image1;

  void Image1Click(QObject* Sender = nullptr);
};

// The 36 lines of the help text.
const QStringList& HelpText();

// The maker's web page.
const char* WebPageAddress();

// The help window created last.
extern QPointer<TForm2> Form2;

}  // namespace lentora
