/*
 * Implements the Dialogs interface with Qt widgets. Open and save share one file-dialog builder,
 * which turns the request's pipe-separated filter into Qt name filters and its default extension
 * into a suffix. Message boxes are modal over whichever window is active, and URLs and local paths
 * go to the desktop's default handler.
 */
#include "app/platform/dialogs_ui.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace lentora {
namespace {

QWidget* Owner() {
  return QApplication::activeWindow();
}

QString ApplicationTitle() {
  const QString name = QApplication::applicationName();
  return name.isEmpty() ? QStringLiteral("Lentora") : name;
}

// Save mode accepts a file that does not exist yet, open mode only an existing one. Cancelling, or
// accepting with nothing selected, gives nullopt; otherwise the result is the first selected path.
std::optional<std::string> RunFileDialog(const FileDialogRequest& r, bool save) {
  QFileDialog dialog(Owner(), QString::fromStdString(r.Title),
                     QString::fromStdString(r.InitialDir));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // Qt asks before overwriting in a save dialog by default, so that prompt is switched off only
  // when the request does not want it.
  if (save && !r.OverwritePrompt) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  const QStringList filters = QtNameFilters(r.Filter);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  QString ext = QString::fromStdString(r.DefaultExt);
  // A default extension given as patterns, "*.tif;*.tiff", becomes "tif;tiff" here and then "tif",
  // the suffix added when a typed name has none.
  ext.remove(QLatin1String("*."));
  if (ext.contains(';')) ext = ext.section(';', 0, 0);
  if (!ext.isEmpty()) dialog.setDefaultSuffix(ext);
  if (!r.FileName.empty()) dialog.selectFile(QString::fromStdString(r.FileName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first().toStdString();
}

}  // namespace

QStringList QtNameFilters(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split('|');
  QStringList out;
  // Parts come in caption and pattern pairs, and an odd last part with no patterns is skipped.
  // Semicolons become spaces, so "*.tif;*.tiff" is shown as "*.tif *.tiff".
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ');
    // A caption that already shows its patterns ("Tiff (*.tif)") is shown as it is.
    const QString shown = QStringLiteral(" (%1)").arg(patterns);
    out << (parts[i].endsWith(shown) ? parts[i] : parts[i] + shown);
  }
  return out;
}

std::optional<std::string> QtDialogs::OpenFile(const FileDialogRequest& request) {
  return RunFileDialog(request, false);
}

std::optional<std::string> QtDialogs::SaveFile(const FileDialogRequest& request) {
  return RunFileDialog(request, true);
}

void QtDialogs::ShowMessage(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), QString::fromStdString(text),
                  QMessageBox::Ok, Owner());
  box.exec();
}

void QtDialogs::ShowError(const std::string& text) {
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(), QString::fromStdString(text),
                  QMessageBox::Ok, Owner());
  box.exec();
}

bool QtDialogs::AskYesNo(const std::string& text, const std::string& title) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title), QString::fromStdString(text),
                  QMessageBox::Yes | QMessageBox::No, Owner());
  return box.exec() == QMessageBox::Yes;
}

void QtDialogs::Beep() {
  QApplication::beep();
}

void QtDialogs::OpenUrl(const std::string& url) {
  QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

void QtDialogs::OpenPath(const std::string& path) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

}  // namespace lentora
