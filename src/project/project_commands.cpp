// Open project, Save project, Import and Export settings, and the project reader and writer.
#include "app/main_window.h"

namespace lentora {

void TForm1::SpeedButton12Click(QObject*) {}         // built with the project commands
void TForm1::Saveproject1Click(QObject*) {}          // built with the project commands
void TForm1::Opensettingsdefault1Click(QObject*) {}  // built with the project commands
void TForm1::N3Click(QObject*) {}                    // built with the project commands
void TForm1::N4Click(QObject*) {}                    // built with the project commands
void TForm1::Button12Click(QObject*) {}              // built with the project file
void TForm1::Button13Click(QObject*) {}              // built with the project file

}  // namespace lentora
