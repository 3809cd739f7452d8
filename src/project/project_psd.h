// Where Open project finds the PSD that a project names. The stored path is outside input: only
// its file name is used, looked up in the project's own folder, so a project and its PSD can move
// together and a project cannot point the program at a file elsewhere. The name is only ever
// used as a path to open.
#pragma once

#include <string>
#include <vector>

namespace lentora {

// Line 1 of a project file: the PSD's path as the writer stored it. Raises FileError when the
// file cannot be read.
std::string ReadProjectPsdPath(const std::string& projectPath);
// The same from a project file's text.
std::string ProjectPsdPathOf(const std::string& projectText);

// The paths to try, in order: the project's folder with the stored file name (the text after
// the last '/'), then, when that name still holds a '\' (a project written on Windows), with the
// text after the last '\'. A name that is empty, "." or "..", or holds a control character,
// gives no path.
std::vector<std::string> ProjectPsdCandidates(const std::string& projectPath,
                                              const std::string& storedPath);

// The path named when no PSD is found: the last candidate tried (for a Windows name, the one
// by its name after the last '\'); the stored path itself when it gives none. Shown as
// PathExcerpt shows a path: a long one (a line 1 of megabytes) by its start and its end, bytes
// that are no characters, control characters and bidirectional controls by visible stand-ins.
std::string ProjectPsdLookedFor(const std::string& projectPath, const std::string& storedPath);

// The first candidate that is a regular file itself, not reached through a symbolic link; empty
// when there is none. When there is none but a candidate is a link, raises a FileError naming it
// as QuotedPath shows it.
std::string FindProjectPsd(const std::string& projectPath, const std::string& storedPath);

}  // namespace lentora
