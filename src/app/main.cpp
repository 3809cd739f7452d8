// Lentora: the main block. The main window is created first (its creation handler chooses the
// work folder and reads the settings), then the about box shows as a splash until its timer
// switches itself off or its picture is clicked; then the main window appears.
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "app/about_box.h"
#include "app/export/dot_mask_window_ui.h"
#include "app/main_window.h"
#include "app/platform/application_ui.h"
#include "app/platform/dialogs_ui.h"
#include "platform/drives.h"

int main(int argc, char** argv) {
  lentora::Application app(argc, argv);
  QCoreApplication::setApplicationName("Lentora");
  lentora::QtDialogs dialogs;
  lentora::SetDialogs(&dialogs);
  const std::string drivesError = lentora::TheDrives().LoadConfiguration();
  if (!drivesError.empty()) dialogs.ShowError(drivesError);

  lentora::MainWindow form;
  // The about box, then (once it exists) the hidden dot-mask window, then the splash wait.
  lentora::lastAboutBox = new lentora::AboutBox;
  lentora::dotMaskWindow =
      new lentora::DotMaskWindow(&form);  // hidden; it ends with the main window
  lentora::lastAboutBox->show();
  lentora::lastAboutBox->repaint();
  while (lentora::lastAboutBox && lentora::lastAboutBox->splashTimer->isActive())
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  delete lentora::lastAboutBox.data();

  // Without a window manager "maximised" means nothing: take the screen's working area first.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    form.setGeometry(screen->availableGeometry());
  form.showMaximized();
  const int rc = app.exec();
  lentora::SetDialogs(nullptr);
  return rc;
}
