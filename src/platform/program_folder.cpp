/*
 * Answers the folder set by SetProgramFolder, else Qt's application folder (empty with neither),
 * trailing slashes removed but a lone '/' kept.
 */
#include "platform/program_folder.h"

#include <QCoreApplication>

namespace lentora {
namespace {
std::string override_folder;
}

std::string ProgramFolder() {
  std::string f = override_folder;
  if (f.empty() && QCoreApplication::instance())
    f = QCoreApplication::applicationDirPath().toStdString();
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  return f;
}

void SetProgramFolder(const std::string& folder) {
  override_folder = folder;
}

}  // namespace lentora
