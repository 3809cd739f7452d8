/*
 * Implements the window-test fixture. ScriptedDialogs answers file dialogs and yes/no questions
 * from the front of its queues and logs every call. AppFixture's constructor builds a temporary
 * world: a program folder, drive C mapped to a folder, and a free-space probe that reads a
 * per-folder table. Its destructor undoes each global setting after destroying the window. Free
 * helpers cover file access and input events, and a function-local registry collects the test
 * factories.
 */
#include "app_fixture.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/about_box.h"
#include "platform/cursor.h"
#include "platform/drives.h"
#include "platform/program_folder.h"

namespace lentora::test {

std::optional<std::string> ScriptedDialogs::AnswerFile(Kind kind, const FileDialogRequest& r) {
  // The call is logged before it is answered, so a cancelled dialog still shows in Log. A queued
  // nullopt cancels without counting as unanswered.
  Log.push_back({kind, r, "", ""});
  if (FileAnswers.empty()) {
    ++Unanswered;
    return std::nullopt;
  }
  auto answer = FileAnswers.front();
  FileAnswers.pop_front();
  return answer;
}

std::optional<std::string> ScriptedDialogs::OpenFile(const FileDialogRequest& r) {
  return AnswerFile(Kind::Open, r);
}

std::optional<std::string> ScriptedDialogs::SaveFile(const FileDialogRequest& r) {
  return AnswerFile(Kind::Save, r);
}

void ScriptedDialogs::ShowMessage(const std::string& text) {
  Log.push_back({Kind::Message, {}, text, ""});
}

void ScriptedDialogs::ShowError(const std::string& text) {
  Log.push_back({Kind::Error, {}, text, ""});
}

bool ScriptedDialogs::AskYesNo(const std::string& text, const std::string& title) {
  Log.push_back({Kind::Question, {}, text, title});
  // An empty queue answers no and counts the question as unanswered.
  if (YesNoAnswers.empty()) {
    ++Unanswered;
    return false;
  }
  const bool yes = YesNoAnswers.front();
  YesNoAnswers.pop_front();
  return yes;
}

std::vector<std::string> ScriptedDialogs::Errors() const {
  std::vector<std::string> out;
  for (const Shown& s : Log)
    if (s.kind == Kind::Error) out.push_back(s.text);
  return out;
}

std::vector<std::string> ScriptedDialogs::Messages() const {
  std::vector<std::string> out;
  for (const Shown& s : Log)
    if (s.kind == Kind::Message) out.push_back(s.text);
  return out;
}

AppFixture::AppFixture() {
  programDir_ = Root() + "/prog";
  std::filesystem::create_directories(programDir_);
  SetProgramFolder(programDir_);
  SetDialogs(&Dialogs);
  Drives& drives = TheDrives();
  drives.ClearMappings();
  const std::string c = Root() + "/drive-c";
  std::filesystem::create_directories(c);
  drives.Map('C', c);
  // The probe captures this, so the destructor replaces it with an empty probe. Folders missing
  // from free_ report -1.
  drives.SetFreeSpaceProbe([this](const std::string& folder) -> int64_t {
    auto it = free_.find(folder);
    return it == free_.end() ? -1 : it->second;
  });
}

AppFixture::~AppFixture() {
  // The window goes first, while the dialogs, program folder and drive mappings are still
  // installed.
  window_.reset();
  delete lastAboutBox.data();
  ShowNormalCursor();
  SetDialogs(nullptr);
  SetProgramFolder("");
  TheDrives().ClearMappings();
  TheDrives().SetFreeSpaceProbe({});
}

std::string AppFixture::Root() const {
  return dir_.path().toStdString();
}

std::string AppFixture::ProgramDir() const {
  return programDir_;
}

std::string AppFixture::SettingsPath() const {
  return programDir_ + "/lentora101T.inf";
}

std::string AppFixture::MapDrive(char letter, int64_t freeBytes, bool createFolder) {
  // OR-ing 0x20 lowercases an ASCII letter: 'D' (0x44) becomes 'd' (0x64), giving Root() +
  // "/drive-d".
  const std::string folder = Root() + "/drive-" + std::string(1, static_cast<char>(letter | 0x20));
  if (createFolder) std::filesystem::create_directories(folder);
  TheDrives().Map(letter, folder);
  // The free space is recorded even when the folder is not created. Mapping the same letter again
  // overwrites it.
  free_[folder] = freeBytes;
  return folder;
}

void AppFixture::SetProgramDir(const std::string& dir) {
  programDir_ = dir;
  SetProgramFolder(dir);
}

MainWindow& AppFixture::MakeWindow() {
  window_ = std::make_unique<MainWindow>();
  return *window_;
}

void AppFixture::CloseWindow() {
  if (!window_) return;
  // close() runs the window's close handler before reset() destroys it.
  window_->close();
  window_.reset();
}

void AppFixture::ShowActive() {
  window_->show();
  QApplication::setActiveWindow(window_.get());
  window_->activateWindow();
  // On failure, QVERIFY returns from ShowActive only; the calling test goes on.
  QVERIFY(QTest::qWaitForWindowActive(window_.get()));
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  // symlink_status counts a dangling symlink as present, and ec turns errors into false instead of
  // an exception.
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

void ClickAt(QWidget* window, QPoint at) {
  QWidget* target = window->childAt(at);
  if (!target) target = window;
  // The click is delivered to the deepest child at the point, in that child's own coordinates.
  QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window, at));
}

void Leave(QWidget* field) {
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  // Only a FocusOut event is sent; the real focus does not move.
  QApplication::sendEvent(field, &out);
}

namespace {
std::vector<std::pair<std::string, TestFactory>>& Registry() {
  // A function-local static is built on first use, so registrations from other files' static
  // initializers find it ready.
  static std::vector<std::pair<std::string, TestFactory>> tests;
  return tests;
}
}  // namespace

bool RegisterAppTest(const char* name, TestFactory factory) {
  Registry().emplace_back(name, std::move(factory));
  // Returning a value lets LENTORA_APP_TEST register at static-initialization time through a
  // static bool.
  return true;
}

const std::vector<std::pair<std::string, TestFactory>>& AppTests() {
  return Registry();
}

}  // namespace lentora::test
