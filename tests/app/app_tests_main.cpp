// Runs every registered window test class in one executable:
//   app_tests                       every class
//   app_tests ClassName [args...]   one class, with Qt Test's arguments (test functions, -v2...)
#include <QStandardPaths>
#include <QTest>
#include <cstring>
#include <memory>
#include <vector>

#include "app/platform/application_ui.h"
#include "app_fixture.h"

int main(int argc, char** argv) {
  QStandardPaths::setTestModeEnabled(true);
  lentora::Application app(argc, argv);
  QCoreApplication::setApplicationName("Lentora");
  std::string only;
  std::vector<char*> args{argv[0]};
  for (int i = 1; i < argc; ++i) {
    bool isClass = false;
    for (const auto& [name, factory] : lentora::test::AppTests())
      if (i == 1 && name == argv[i]) isClass = true;
    if (isClass)
      only = argv[i];
    else
      args.push_back(argv[i]);
  }
  int failed = 0;
  for (const auto& [name, factory] : lentora::test::AppTests()) {
    if (!only.empty() && name != only) continue;
    std::unique_ptr<QObject> test(factory());
    failed += QTest::qExec(test.get(), static_cast<int>(args.size()), args.data());
  }
  return failed == 0 ? 0 : 1;
}
