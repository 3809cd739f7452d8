/*
 * Picks the folder an open dialog starts in by trying candidates in order and returning the first
 * that is an existing directory: the program's sample folder, then each non-empty remembered
 * file's folder, then home.
 */
#include "app/dialog_start_folder.h"

#include <QDir>
#include <QFileInfo>

#include "platform/program_folder.h"

namespace lentora {

std::string DialogStartFolder(std::initializer_list<std::string> lastFiles) {
  const QString sample = QString::fromStdString(ProgramFolder() + "/sample");
  if (QFileInfo(sample).isDir()) return sample.toStdString();
  for (const std::string& file : lastFiles) {
    if (file.empty()) continue;
    const QString folder = QFileInfo(QString::fromStdString(file)).absolutePath();
    if (QFileInfo(folder).isDir()) return folder.toStdString();
  }
  return QDir::homePath().toStdString();
}

}  // namespace lentora
