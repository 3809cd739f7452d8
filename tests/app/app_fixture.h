// What the window tests share: dialogs answered from a script, a program folder and drive
// folders of their own, and the registry that lets every test class run from one executable.
#pragma once

#include <QObject>
#include <QPoint>
#include <QTemporaryDir>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "platform/dialogs.h"

namespace lentora::test {

// Answers file dialogs and questions from queues and records everything shown. A dialog with no
// scripted answer is cancelled and counted in Unanswered.
class ScriptedDialogs : public Dialogs {
 public:
  enum class Kind { Open, Save, Message, Error, Question };
  struct Shown {
    Kind kind;
    FileDialogRequest request;  // file dialogs
    std::string text;           // messages and questions
    std::string title;          // questions
  };

  std::deque<std::optional<std::string>> FileAnswers;  // nullopt cancels
  std::deque<bool> YesNoAnswers;
  std::vector<Shown> Log;
  int Unanswered = 0;
  int Beeps = 0;
  std::vector<std::string> Urls;
  std::vector<std::string> Paths;

  std::vector<std::string> Errors() const;
  std::vector<std::string> Messages() const;

  std::optional<std::string> OpenFile(const FileDialogRequest& request) override;
  std::optional<std::string> SaveFile(const FileDialogRequest& request) override;
  void ShowMessage(const std::string& text) override;
  void ShowError(const std::string& text) override;
  bool AskYesNo(const std::string& text, const std::string& title) override;
  void Beep() override { ++Beeps; }
  void OpenUrl(const std::string& url) override { Urls.push_back(url); }
  void OpenPath(const std::string& path) override { Paths.push_back(path); }

 private:
  std::optional<std::string> AnswerFile(Kind kind, const FileDialogRequest& request);
};

// One window test's world: a temporary folder holding the program folder ("prog"), the drive
// folders ("drive-c" and any mapped with MapDrive), the scripted dialogs installed, and drive
// free space from a table. Only C: exists unless MapDrive adds a drive.
class AppFixture {
 public:
  AppFixture();
  ~AppFixture();
  AppFixture(const AppFixture&) = delete;
  AppFixture& operator=(const AppFixture&) = delete;

  std::string Root() const;        // ends without '/'
  std::string ProgramDir() const;  // the program folder of the window under test
  std::string SettingsPath() const;
  // Maps the drive to a folder under Root() (created unless createFolder is false) with the
  // given free space.
  std::string MapDrive(char letter, int64_t freeBytes, bool createFolder = true);
  // Points the program folder somewhere else (for example a folder that does not exist).
  void SetProgramDir(const std::string& dir);

  // Creates the window; its creation handler runs now.
  MainWindow& MakeWindow();
  MainWindow& Window() { return *window_; }
  // Closes the window as the close box does (the close handler runs) and destroys it.
  void CloseWindow();
  // Shows the window and makes it the active one, so that shortcuts reach it.
  void ShowActive();

  ScriptedDialogs Dialogs;

 private:
  QTemporaryDir dir_;
  std::string programDir_;
  std::map<std::string, int64_t> free_;  // by folder
  std::unique_ptr<MainWindow> window_;
};

// Writes bytes to a file, creating the folders on the way.
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

// A click at a point of a window, received by the control that lies there.
void ClickAt(QWidget* window, QPoint at);

// Moves the focus out of a field as the user does (runs its exit handler).
void Leave(QWidget* field);

// Test classes register themselves; the runner creates and runs each in turn.
using TestFactory = std::function<QObject*()>;
bool RegisterAppTest(const char* name, TestFactory factory);
const std::vector<std::pair<std::string, TestFactory>>& AppTests();

}  // namespace lentora::test

#define LENTORA_APP_TEST(Class)          \
  static const bool Class##_registered = \
      ::lentora::test::RegisterAppTest(#Class, [] { return static_cast<QObject*>(new Class); });
