// The error family of the platform layer. Every error carries the text a user is shown; the
// application object catches what escapes a command handler, shows the text and carries on.
#pragma once

#include <sys/types.h>

#include <stdexcept>
#include <string>

namespace lentora {

class PlatformError : public std::runtime_error {
 public:
  explicit PlatformError(const std::string& text) : std::runtime_error(text) {}
};

// A file that cannot be opened or created, or a failed read or write.
class FileError : public PlatformError {
 public:
  using PlatformError::PlatformError;
};

// A read that asks for more bytes than the file holds.
class ReadBeyondEndError : public FileError {
 public:
  using FileError::FileError;
};

// A file whose content is not what its reader expects (bad header, impossible sizes).
class FormatError : public PlatformError {
 public:
  using PlatformError::PlatformError;
};

// Text that is not a number.
class ConvertError : public PlatformError {
 public:
  using PlatformError::PlatformError;
};

// Standard texts, so every reader words the same failure the same way. Each names its path as
// QuotedPath (plain_text.h) shows it: an ordinary path whole, in double quotes, a long one by its
// start and its end, on one line whatever it holds.
std::string FileNotFoundText(const std::string& path);
// A file of the work folder that is a symbolic link, which is never followed there.
std::string LinkedWorkFileText(const std::string& path);
std::string NotRegularFileText(const std::string& path);
// Every message of a file that cannot be made: "Cannot create file "x"." alone, or followed by
// why (a sentence without its full stop): "Cannot create file "x": it is a device, ....".
std::string CannotCreateText(const std::string& path);
std::string CannotCreateText(const std::string& path, const std::string& why);
// The same with the system's reason for error (an errno value): "Cannot create file "x":
// Read-only file system."; without a reason (0) as above.
std::string CannotCreateText(const std::string& path, int error);
std::string ReadBeyondEndText(const std::string& path);
// The same with what runs past the end (a phrase without its full stop): "Read beyond end of file
// "x": the pixel data of layer 2 runs past the end of the file.".
std::string ReadBeyondEndText(const std::string& path, const std::string& what);
std::string WriteErrorText(const std::string& path);
// What a file of the type in mode is, for a message: "a folder", "a named pipe", "a device",
// "a socket", "a symbolic link", "a file".
std::string KindOfFileText(mode_t mode);

}  // namespace lentora
