/*
 * Builds the main form on its own and checks that it opens with the program's title.
 */
#include <QtTest>

#include "app/main_window.h"

class MainWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void createsWindowWithCaption() {
    lentora::TForm1 form;
    QCOMPARE(form.windowTitle(), QString("Lentora 10.1.3"));
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
