// Import psd: the open dialog, the import driver and the default offsets of the layer table.
#include <QSignalBlocker>

#include "app/main_window.h"
#include "app/widgets.h"
#include "document/default_offsets.h"
#include "platform/program_folder.h"

namespace lentora {

void TForm1::SpeedButton1Click(QObject*) {
  OpenDialog2.InitialDir = ProgramFolder() + "/sample";
  if (!OpenDialog2.Execute()) return;
  Doc.PsdFileName = OpenDialog2.FileName;
  BitBtn1Click(this);
}

void TForm1::BitBtn1Click(QObject*) {}  // built with the PSD reader and the view composite

void TForm1::Button10Click(QObject*) {
  const DefaultOffsets d = ComputeDefaultOffsets(Doc.LayerCount, Imp.UngroupedLayers, Imp.FocusPick,
                                                 Imp.ImageWidthDiv16);
  Imp.LayerOffsets = d.LayerOffsets;
  Imp.FrontStep = d.FrontStep;
  Imp.BackStep = d.BackStep;
  // Rebuilding the table is no selection by the user: the import sets the selection afterwards.
  const QSignalBlocker quiet(StringGrid1);
  StringGrid1->SetRowCount(Doc.LayerCount + 1);
  const std::vector<LayerTableRow> rows =
      LayerTableTexts(Doc.Layers, Imp.LayerOffsets, Params.FocusRow);
  for (int r = 1; r <= static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < 3; ++c) StringGrid1->SetCells(c, r, QString::fromStdString(rows[r - 1][c]));
}

}  // namespace lentora
