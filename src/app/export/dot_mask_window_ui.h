// The dot-mask window "Output Yd3d": the settings of a dot mask for a sheet of dot lenses (output
// DPI, width and height in cm, the lens pitches across and down) and the button that saves the
// mask as an 8-bit BMP with the DPI in its header. The height follows the width through the
// document's aspect ratio. The program creates the window hidden at start-up; its other buttons
// only hide it again.
#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/file_dialog.h"
#include "shared/fixed_point.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lentora {

class MainWindow;

class DotMaskWindow : public QWidget {
  Q_OBJECT

 public:
  // A window of its own that belongs to the main window (and ends with it).
  explicit DotMaskWindow(MainWindow* owner);

  QGroupBox* settingsBox;  // "Settings"
  QLabel *outputDpiLabel, *widthLabel, *heightLabel, *xLpiLabel, *yLpiLabel;
  QComboBox* outputDpiBox;  // output DPI
  QLineEdit* widthField;    // width (cm)
  QLineEdit* heightField;   // height (cm), read-only: follows the width
  QComboBox* xLpiBox;       // X LPI
  QComboBox* yLpiBox;       // Y LPI
  QPushButton *exportTiffButton, *okButton, *closeButton, *createBlackMaskButton,
      *createGrayMaskButton;
  FileDialog saveMaskDialog;
  Fixed XLpi = 0, YLpi = 0;  // of the last mask

  void FitHeightToWidth();
  void WidthChanged();
  void CreateBlackMask();      // Create Mask black
  void CloseWindow();          // Close
  void CloseFromExportTiff();  // Export Yd3d Tiff
  void CloseFromOk();          // OK ExportTIF (never shown)

  // Shows the window non-modally in the middle of w.
  void ShowCentredOn(QWidget* w);

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void HideAndShowMainWindow();
  MainWindow* owner_;
};

// The dot-mask window of the running program (null where none was created).
extern QPointer<DotMaskWindow> dotMaskWindow;

}  // namespace lentora
