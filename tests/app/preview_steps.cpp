#include "preview_steps.h"

#include <QAction>
#include <QTimer>
#include <QToolButton>
#include <filesystem>

namespace lentora::test {

std::string Data(const std::string& name) {
  return std::string(LENTORA_TEST_DATA) + "/" + name;
}

void Import(AppFixture& fx, const std::string& file) {
  fx.Dialogs.FileAnswers.push_back(file.find('/') == std::string::npos ? Data(file) : file);
  fx.Form().N6->trigger();
}

std::string CopyFixture(AppFixture& fx, const std::string& file) {
  const std::string to = fx.Root() + "/pictures/" + file;
  std::filesystem::create_directories(fx.Root() + "/pictures");
  std::filesystem::copy_file(Data(file), to, std::filesystem::copy_options::overwrite_existing);
  return to;
}

void RunPreview(TForm1& f, const std::function<void(int tick)>& onTick, int maxTicks) {
  QObject watch;
  int tick = 0;
  QObject::connect(f.Timer1, &QTimer::timeout, &watch, [&] {
    ++tick;
    if (onTick) onTick(tick);
    if (tick >= maxTicks && f.SpeedButton2->isEnabled()) f.SpeedButton2->click();
  });
  f.N18->trigger();
}

void PreviewAndStop(TForm1& f) {
  RunPreview(f, [&](int) { f.SpeedButton2->click(); });
}

}  // namespace lentora::test
