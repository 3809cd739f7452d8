/*
 * Builds the help window: a scroll area holding a fixed-size page with the help text in a
 * borderless plain-text field and a clickable logo below it. The text is HelpText joined one
 * paragraph per line. The field wraps at its own width and has its scroll bar turned off, so the
 * outer scroll area does all the scrolling. Clicking the logo opens the address from
 * WebPageAddress through the dialogs service, by the same route as the main window's web-page
 * command.
 */
#include "app/help_window.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/about_box.h"
#include "app/widgets.h"
#include "platform/dialogs.h"
#include "platform/handler_guard.h"

namespace lentora {

// Set by the code that creates a help window; being a QPointer, it reads null again once that
// window is destroyed.
QPointer<HelpWindow> lastHelpWindow;

const char* WebPageAddress() {
  return "https://lentora.example/";
}

// One line per paragraph: the field wraps the paragraphs at its own width.
const QStringList& HelpText() {
  // A function-local static: the list is built on the first call and the same list is returned on
  // every later call.
  static const QStringList lines{
      "  Help:",
      "Lentora makes 3D pictures and flip pictures from a layered Photoshop document (PSD). It "
      "knows four kinds of effect:",
      "- depth by moving whole layers sideways, each by its offset;",
      "- depth drawn on a single layer with depth paths;",
      "- views taken from a camera group of layers;",
      "- flip effects such as scale, colour change, motion and rotation.",
      "",
      "How to make:",
      "1. Import the PSD file (File, Import *.psd, Ctrl+I).",
      "2. Adjust the layer offsets in the layer table, and the depth and the other settings on "
      "the \"3DSets\" and \"Output Sets\" pages. This step may be skipped.",
      "3. Draw depth paths on a single layer on the \"DrawLine\" page, from near to far: begin "
      "a path (Edit, Begin draw line, Ctrl+B), place its corners with left clicks and the last "
      "one with a right click, which closes the path at the level chosen under \"Order\". This "
      "step may be skipped.",
      "4. Preview the single layer with the \"Preview\" button of the \"DrawLine\" page, and "
      "stop it with \"Stop\".",
      "5. Save the picture: preview the 3D animation (F9), then export the interlaced picture "
      "for printing under the lens sheet (Export *.tiff, Ctrl+E), the views as a layered PSD or "
      "as an animated GIF.",
      "",
      "Remark:",
      "Camera and flip effects need the layers grouped in the PSD: every layer group becomes a "
      "camera group, and each of the seven views shows one layer of its group, the lower layers "
      "in the first views and the top layer in view 7. The \"Group\" column of the layer table "
      "shows the group of each layer as a letter (A, B, ...).",
      "For a flip effect, put its frames (scaled, recoloured, moved or rotated) as the layers of "
      "one group.",
      "",
      "Contact: Lentora, https://lentora.example/",
      "Tel: +1 555 0100 (Lentora support)",
  };
  return lines;
}

HelpWindow::HelpWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName("helpWindow");
  setWindowTitle("Help");
  move(309, 3);
  resize(498, 699);
  Scroller = new QScrollArea(this);
  Scroller->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget;
  // The page is 838 pixels tall: the text ends at 769, the 53-pixel logo starts there, and 16
  // pixels of margin follow it.
  content->resize(470, 769 + 53 + 16);
  helpText = new QPlainTextEdit(content);
  helpText->setObjectName("helpText");
  // Starts 8 pixels above the page so the text's top margin is hidden, and ends at 769, where the
  // logo begins.
  helpText->setGeometry(16, -8, 433, 777);
  helpText->setFrameShape(QFrame::NoFrame);
  helpText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // With no scroll bar of its own, the field cannot scroll apart from the page; any scrolling goes
  // through the outer scroll area.
  helpText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QPalette pal = helpText->palette();
  // The base takes the window colour, so the text reads as part of the page and not as an input
  // box.
  pal.setColor(QPalette::Base, palette().color(QPalette::Window));
  helpText->setPalette(pal);
  QFont font("MS Sans Serif");
  font.setPixelSize(16);
  helpText->setFont(font);
  helpText->setPlainText(HelpText().join('\n'));
  logoPicture = new PictureView(content);
  logoPicture->setObjectName("logoPicture");
  logoPicture->AlignClient = false;
  logoPicture->setGeometry(16, 769, 222, 53);
  LoadAppResources();
  logoPicture->SetPicture(QImage(":/lentora/logo.png"));
  logoPicture->setCursor(Qt::PointingHandCursor);
  // The click runs through RunHandler, as the main window's command handlers do.
  connect(logoPicture, &PictureView::Clicked, this,
          [this] { RunHandler([this] { OpenWebPageFromLogo(); }); });
  Scroller->setWidget(content);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Scroller);
  helpText->setFocus();
}

void HelpWindow::OpenWebPageFromLogo() {
  TheDialogs().OpenUrl(WebPageAddress());
}

}  // namespace lentora
