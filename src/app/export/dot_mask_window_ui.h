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

class TForm1;

class TFormYD : public QWidget {
  Q_OBJECT

 public:
  // A window of its own that belongs to the main window (and ends with it).
  explicit TFormYD(TForm1* owner);

  QGroupBox* GroupBox1;  // "Settings"
  QLabel *Label1, *Label2, *Label3, *Label4, *Label5;
  QComboBox* ComboBox2;  // output DPI
  QLineEdit* Edit2;      // width (cm)
  QLineEdit* Edit3;      // height (cm), read-only: follows the width
  QComboBox* ComboBox1;  // X LPI
  QComboBox* ComboBox3;  // Y LPI
  QPushButton *BitBtn5, *BitBtn2, *BitBtn1, *BitBtn3, *BitBtn4;
  FileDialog SaveDialog1;
  Fixed XLpi = 0, YLpi = 0;  // of the last mask

  void FormShow(QObject* Sender = nullptr);
  void Edit2Change(QObject* Sender = nullptr);
  void BitBtn3Click(QObject* Sender = nullptr);  // Create Mask black
  void BitBtn1Click(QObject* Sender = nullptr);  // Close
  void BitBtn5Click(QObject* Sender = nullptr);  // Export Yd3d Tiff
  void BitBtn2Click(QObject* Sender = nullptr);  // OK ExportTIF (never shown)

  // Shows the window non-modally in the middle of w.
  void ShowCentredOn(QWidget* w);

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void HideAndShowMainWindow();
  TForm1* owner_;
};

// The dot-mask window of the running program (null where none was created).
extern QPointer<TFormYD> FormYD;

}  // namespace lentora
