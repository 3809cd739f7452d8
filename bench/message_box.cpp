// A project whose one offset is N digits (20,000,000 unless given), or N bytes 0x80 (stray UTF-8
// continuation bytes) with "x80", read as Open project reads it, and its error laid out and
// painted by a QMessageBox as the window shows it (offscreen). Prints the message's length and
// the seconds of each step; whole-process time and memory come from the shell (/usr/bin/time).
// Not a Google Benchmark: one run is one process.
//
// Usage: build/bench_message_box [N [x80]]
#include <QApplication>
#include <QMessageBox>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/errors.h"
#include "project/project_file.h"

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const size_t n = argc > 1 ? std::stoul(argv[1]) : 20'000'000;
  const char fill = argc > 2 && std::string(argv[2]) == "x80" ? '\x80' : '1';
  std::string text =
      "/w/pic.psd\r\n 6.0E+0001 7 4  2.0\r\n99100 5 1600 1067\r\nm\r\nm\r\nm\r\nd\r\n"
      " 3.6E+0002 10 7 0 2\r\n" +
      std::string(n, fill) + "\r\n";
  for (int i = 0; i < 4; ++i) text += "7\r\n";
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  std::string message;
  try {
    lentora::ProjectReadResult r;
    lentora::ReadProjectFile("/w/pic.rimo2", text, 5, 1600, r);
  } catch (const lentora::PlatformError& e) {
    message = e.what();
  }
  const Clock::time_point read = Clock::now();
  QMessageBox box(QMessageBox::Critical, "Lentora", QString::fromStdString(message),
                  QMessageBox::Ok);
  box.adjustSize();
  box.grab();
  const Clock::time_point shown = Clock::now();
  std::printf("message %zu bytes; read %.3f s; message box %.3f s\n", message.size(),
              std::chrono::duration<double>(read - start).count(),
              std::chrono::duration<double>(shown - read).count());
  return 0;
}
