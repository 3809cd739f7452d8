// The English/Chinese switch: the fixed texts of the language in use, the guidance text of the
// last status panel, and the exchange of caption and hint on every control that has both.
#include <QToolButton>

#include "app/main_window.h"
#include "app/widgets.h"

namespace lentora {

void MainWindow::ShowStatusText() {
  switch (Anim.AppState) {
    case kAppNothing:
      Lang.StatusText = Lang.StatusImportText;
      break;
    case kAppImported:
      Lang.StatusText = Lang.StatusReadyText;
      break;
    case kAppPreviewing:
      Lang.StatusText = Lang.StatusPreviewText;
      break;
    case kAppStopped:
      Lang.StatusText = Lang.StatusStoppedText;
      break;
    default:
      break;
  }
  statusPanels->SetPanelText(10, Lang.StatusText);
}

void MainWindow::ApplyLanguage() {
  const FixedTexts& t = TextsFor(Lang.LanguageChinese);
  layerTable->SetCells(0, 0, t.LayerHeader);
  layerTable->SetCells(1, 0, t.GroupHeader);
  layerTable->SetCells(2, 0, t.OffsetHeader);
  statusPanels->SetPanelText(0, t.MakerText);
  layerViewChoice->SetItemText(0, t.ViewAll);
  layerViewChoice->SetItemText(1, t.ViewOne);
  languageButton->setText(t.LanguageButton);
  Lang.StatusImportText = t.StatusImportText;
  Lang.StatusReadyText = t.StatusReadyText;
  Lang.StatusPreviewText = t.StatusPreviewText;
  Lang.StatusStoppedText = t.StatusStoppedText;
  statusPanels->SetPanelText(1, t.InfoPanel);
  statusPanels->SetPanelText(2, t.SizePanel);
  statusPanels->SetPanelText(6, t.ColorPanel);
  statusPanels->SetPanelText(8, t.LayersPanel);
  Lang.StatusAnaglyphText = t.StatusAnaglyphText;
  ShowStatusText();
  // The exchange does not look at the language: every change of LanguageChinese is followed by
  // exactly one run of this handler, which keeps captions and hints in step with it.
  for (SwappableText& s : SwappableTexts) {
    if (s.Hint.isEmpty()) continue;
    const QString caption = s.Caption();
    s.SetCaption(s.Hint);
    s.Hint = caption;
  }
}

void MainWindow::SwitchLanguage() {
  Lang.LanguageChinese = Lang.LanguageChinese == 0 ? 1 : 0;
  ApplyLanguage();
}

}  // namespace lentora
