// Export tiff, Export PSD and Export Gif.
#include "app/main_window.h"

namespace lentora {

void TForm1::BitBtn3Click(QObject*) {}     // built with the TIFF export
void TForm1::N7Click(QObject*) {}          // built with the TIFF export
void TForm1::PSD1Click(QObject*) {}        // built with the PSD export
void TForm1::ExportGif1Click(QObject*) {}  // built with the GIF export

}  // namespace lentora
