#include "platform/handler_guard.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/errors.h"

namespace lentora {
namespace {

// Records the error boxes the handlers show.
class ErrorLog : public Dialogs {
 public:
  std::vector<std::string> Errors;
  std::optional<std::string> OpenFile(const FileDialogRequest&) override { return {}; }
  std::optional<std::string> SaveFile(const FileDialogRequest&) override { return {}; }
  void ShowMessage(const std::string&) override {}
  void ShowError(const std::string& text) override { Errors.push_back(text); }
  bool AskYesNo(const std::string&, const std::string&) override { return false; }
  void Beep() override {}
  void OpenUrl(const std::string&) override {}
  void OpenPath(const std::string&) override {}
};

struct Installed {
  ErrorLog log;
  Installed() { SetDialogs(&log); }
  ~Installed() { SetDialogs(nullptr); }
};

// A handler that another handler runs passes its error on, so the outer command ends too; a
// command that starts from events pumped inside a command (a key pressed during the animation)
// is a command of its own: its error is shown for it and the pumping command goes on.
TEST(HandlerGuard, ANestedHandlerEndsItsCallerButAPumpedCommandStandsAlone) {
  Installed d;
  bool outerWentOn = false;
  RunHandler([&] {
    RunHandler([] { throw PlatformError("inner"); });
    outerWentOn = true;
  });
  EXPECT_FALSE(outerWentOn);
  ASSERT_EQ(d.log.Errors, std::vector<std::string>{"inner"});

  d.log.Errors.clear();
  RunHandler([&] {
    PumpOutsideHandlers([] { RunHandler([] { throw PlatformError("pumped"); }); });
    EXPECT_TRUE(InsideHandler());  // the pumping command is still running
    outerWentOn = true;
  });
  EXPECT_TRUE(outerWentOn);
  EXPECT_EQ(d.log.Errors, std::vector<std::string>{"pumped"});
  EXPECT_FALSE(InsideHandler());
}

// An error of the pump itself still ends the pumping command, and the handler depth is restored.
TEST(HandlerGuard, AnErrorOfThePumpItselfEndsThePumpingCommand) {
  Installed d;
  RunHandler([] {
    PumpOutsideHandlers([] { throw std::runtime_error("pump failed"); });
    ADD_FAILURE() << "the command went on";
  });
  EXPECT_EQ(d.log.Errors, std::vector<std::string>{"pump failed"});
  EXPECT_FALSE(InsideHandler());
}

}  // namespace
}  // namespace lentora
