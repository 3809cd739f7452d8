// The interface in English and Chinese: the fixed texts the language switch writes in the
// language in use. The captions it exchanges are in the command table (app/commands.h).
#pragma once

#include <QString>

namespace lentora {

struct FixedTexts {
  QString LayerHeader, GroupHeader, OffsetHeader;  // header cells of the layer table
  QString MakerText;                               // status panel 0
  QString ViewAll, ViewOne;                        // items of the Layer View group
  QString LanguageButton;                          // caption of languageButton
  QString StatusImportText, StatusReadyText, StatusPreviewText, StatusStoppedText;
  QString InfoPanel, SizePanel, ColorPanel, LayersPanel;  // status panels 1, 2, 6 and 8
  QString StatusAnaglyphText;
};

const FixedTexts& EnglishTexts();
const FixedTexts& ChineseTexts();
inline const FixedTexts& TextsFor(int languageChinese) {
  return languageChinese == 0 ? EnglishTexts() : ChineseTexts();
}

// Status panel 10 as the window's definition holds it, before any switch.
inline QString DefinitionStatusText() {
  return QStringLiteral("  Please import *.psd.");
}

}  // namespace lentora
