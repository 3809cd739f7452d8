/*
 * Implements the shared test steps: fixture paths, importing, copying a fixture into the fixture's
 * root, and running Preview while a frameTimer watcher counts ticks.
 */
#include "preview_steps.h"
#include "window_commands.h"

#include <QAction>
#include <QTimer>
#include <QToolButton>
#include <filesystem>

namespace lentora::test {

std::string Data(const std::string& name) {
  return std::string(LENTORA_TEST_DATA) + "/" + name;
}

void Import(AppFixture& fx, const std::string& file) {
  // A name without '/' is read from the test data folder; any name with a slash is used as a path.
  ImportPsd(fx, file.find('/') == std::string::npos ? Data(file) : file);
}

std::string CopyFixture(AppFixture& fx, const std::string& file) {
  const std::string to = fx.Root() + "/pictures/" + file;
  std::filesystem::create_directories(fx.Root() + "/pictures");
  std::filesystem::copy_file(Data(file), to, std::filesystem::copy_options::overwrite_existing);
  return to;
}

void RunPreview(MainWindow& w, const std::function<void(int tick)>& onTick, int maxTicks) {
  QObject watch;
  int tick = 0;
  // The local watch object owns this connection, so it ends when RunPreview returns and later
  // previews see no old tick counter.
  QObject::connect(w.frameTimer, &QTimer::timeout, &watch, [&] {
    ++tick;
    if (onTick) onTick(tick);
    if (tick >= maxTicks && w.stopButton->isEnabled()) Stop(w, Via::ToolBar);
  });
  Preview(w);
}

void PreviewAndStop(MainWindow& w) {
  RunPreview(w, [&](int) { Stop(w, Via::ToolBar); });
}

}  // namespace lentora::test
