// The interface in English and Chinese. The fixed texts are written by the language switch in
// the language in use; the caption/hint pairs are the texts of controls whose English caption
// and Chinese hint the switch exchanges.
#pragma once

#include <QString>
#include <vector>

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

// A control named in the window's definition with its English caption and Chinese hint.
struct CaptionPair {
  const char* Control;
  const char* English;
  const char* Chinese;
};
const std::vector<CaptionPair>& CaptionPairs();
// The pair of a control; nullptr when it has none.
const CaptionPair* FindCaptionPair(const QString& control);

// Status panel 10 as the window's definition holds it, before any switch.
inline QString DefinitionStatusText() {
  return QStringLiteral("  Please import *.psd.");
}

}  // namespace lentora
