#include "platform/errors.h"

namespace lentora {

std::string FileNotFoundText(const std::string& path) {
  return "Cannot open file \"" + path + "\". The file was not found or cannot be read.";
}

std::string NotRegularFileText(const std::string& path) {
  return "Cannot open file \"" + path +
         "\": it is not a regular file (a folder, a named pipe or a device).";
}

std::string CannotCreateText(const std::string& path) {
  return "Cannot create file \"" + path + "\".";
}

std::string ReadBeyondEndText(const std::string& path) {
  return "Read beyond end of file \"" + path + "\".";
}

std::string WriteErrorText(const std::string& path) {
  return "Cannot write file \"" + path + "\". The disk may be full.";
}

}  // namespace lentora
