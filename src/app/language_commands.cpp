// The English/Chinese switch: the fixed texts of the language in use, the guidance text of the
// last status panel, and the exchange of caption and hint on every control that has both.
#include <QToolButton>

#include "app/main_window.h"
#include "app/widgets.h"

namespace lentora {

void TForm1::ShowStatusText() {
  switch (Ctl.AppState) {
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
  StatusBar1->SetPanelText(10, Lang.StatusText);
}

void TForm1::SpeedButton14Click(QObject*) {
  const FixedTexts& t = TextsFor(Lang.LanguageChinese);
  StringGrid1->SetCells(0, 0, t.LayerHeader);
  StringGrid1->SetCells(1, 0, t.GroupHeader);
  StringGrid1->SetCells(2, 0, t.OffsetHeader);
  StatusBar1->SetPanelText(0, t.MakerText);
  RadioGroup1->SetItemText(0, t.ViewAll);
  RadioGroup1->SetItemText(1, t.ViewOne);
  SpeedButton14->setText(t.LanguageButton);
  Lang.StatusImportText = t.StatusImportText;
  Lang.StatusReadyText = t.StatusReadyText;
  Lang.StatusPreviewText = t.StatusPreviewText;
  Lang.StatusStoppedText = t.StatusStoppedText;
  StatusBar1->SetPanelText(1, t.InfoPanel);
  StatusBar1->SetPanelText(2, t.SizePanel);
  StatusBar1->SetPanelText(6, t.ColorPanel);
  StatusBar1->SetPanelText(8, t.LayersPanel);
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

void TForm1::Languages1Click(QObject* Sender) {
  Lang.LanguageChinese = Lang.LanguageChinese == 0 ? 1 : 0;
  SpeedButton14Click(Sender);
}

}  // namespace lentora
