// Open project, Save project, Import and Export settings, Import default settings, and the
// project file's writer (WriteProject) and reader (ReadProject). The file format is
// project_file.h; these handlers take the values from the window and give them back.
#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QLocale>
#include <QTime>
#include <QToolButton>
#include <filesystem>
#include <system_error>

#include "app/commands.h"
#include "app/dialog_start_folder.h"
#include "app/main_window.h"
#include "app/widgets.h"
#include "document/default_offsets.h"
#include "document/psd_reader.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/file_names.h"
#include "platform/plain_text.h"
#include "project/project_fields.h"
#include "project/project_file.h"
#include "project/project_psd.h"

namespace lentora {
namespace {

QString Text(const std::string& s) {
  return QString::fromStdString(s);
}

std::string Text(const QString& s) {
  return s.toStdString();
}

// Every project command works on an imported document with layers.
bool HasLayers(const MainWindow& f) {
  return f.Doc.PsdLoaded && f.Doc.LayerCount > 0 && f.Doc.Layers.size() >= f.Doc.LayerCount;
}

std::string DefaultProjectName(const MainWindow& f) {
  return ChangeFileExt(f.Doc.PsdFileName, ".rimo2");
}

enum class FileKind { Missing, Regular, Other };

// What a path names, a link taken as what it leads to.
FileKind FileKindOf(const std::string& path) {
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(path, ec);
  if (std::filesystem::is_regular_file(st)) return FileKind::Regular;
  if (ec || !std::filesystem::exists(st)) return FileKind::Missing;
  return FileKind::Other;
}

std::string SavedAtText() {
  const QLocale locale = QLocale::system();
  return Text(locale.toString(QDate::currentDate(), QLocale::ShortFormat) + " " +
              locale.toString(QTime::currentTime(), QLocale::LongFormat));
}

}  // namespace

// ---- The writer

void MainWindow::WriteProject() {
  const int n = Doc.LayerCount;
  ProjectFieldTexts texts;
  texts.Lpi = Text(lpiField->text());
  texts.FocusRow = Text(focusLayerField->text());
  texts.Depth = Text(depthField->text());
  texts.OutDpi = Text(outputDpiBox->currentText());
  texts.OutWidthCm = Text(outputWidthField->text());
  texts.OutHeightCm = Text(outputHeightField->text());
  texts.ColorIndex = colourModeBox->currentIndex();
  texts.VCompress = Text(verticalScaleField->text());
  for (int i = 0; i < n; ++i) texts.Offsets.push_back(Text(layerTable->Cells(2, n - i)));

  ProjectFileContent content;
  content.PsdFileName = Doc.PsdFileName;
  content.ImageWidth = Doc.ImageWidth;
  content.ImageHeight = Doc.ImageHeight;
  content.SavedAt = SavedAtText();
  for (int i = 0; i < n && i < static_cast<int>(Doc.Layers.size()); ++i) {
    const Layer& l = Doc.Layers[i];
    content.LayerSettings.push_back({l.BaseLevel, l.Smooth, l.Depth});
  }
  // Every text is converted before the file is touched: a field that is not a number stops
  // the save with the old project still in place.
  ConvertProjectFields(texts, content);
  Params.Lpi = content.Lpi;
  Params.FocusRow = content.FocusRow;
  Params.GlobalDepth = content.GlobalDepth;
  Params.OutDpi = content.OutDpi;
  SaveProjectFile(saveProjectDialog.FileName, content, Doc.PathsByLayer);
}

// ---- The reader

void MainWindow::ReadProject() {
  const std::string path = openProjectDialog.FileName;
  switch (FileKindOf(path)) {
    case FileKind::Missing:
      TheDialogs().ShowMessage("The file not found!");
      return;
    case FileKind::Other:
      TheDialogs().ShowMessage("The file " + QuotedPath(path) +
                               " is not a regular file (a folder, a named pipe or a device).");
      return;
    case FileKind::Regular:
      break;
  }
  // The whole file is read and converted first; a damaged one raises here and the window keeps
  // its offsets, parameters, depth settings and paths as they are.
  ProjectReadResult r;
  ReadProjectFile(path, Doc.LayerCount, Doc.ImageWidth, r);
  ApplyProjectReading(path, r);
}

void MainWindow::ApplyProjectReading(const std::string& path, const ProjectReadResult& r) {
  SetFieldText(depthField, "1.0");
  ApplyProjectFields(r);
  PointEditPathsAtCurrentLayer();
  setWindowTitle(Text("Lentora 10.1.3    " + ExtractFileName(Doc.PsdFileName) + "    " +
                      ExtractFileName(path)));
}

void MainWindow::ApplyProjectFields(const ProjectReadResult& r) {
  const int n = std::min<int>(Doc.LayerCount, static_cast<int>(Doc.Layers.size()));
  if (r.HasParameters) {
    Params.Lpi = r.Lpi;
    // The focus goes with its layer; where the document lacks that layer, the window's stays.
    if (!r.FocusLayerMissing) Params.FocusRow = r.FocusRow;
    Params.GlobalDepth = r.GlobalDepth;
    SetFieldText(lpiField, Text(FixedToText(r.Lpi)));
    SetFieldText(anglesField, "7");
    SetFieldText(focusLayerField, QString::number(Params.FocusRow));
    SetFieldText(depthField, Text(FixedToText(r.GlobalDepth)));  // the depth rule runs
    // The focus mark follows the focus row kept.
    const std::vector<std::string> numbers = RowNumberTexts(n, Params.FocusRow);
    for (int row = 1; row <= n; ++row) layerTable->SetCells(0, row, Text(numbers[row - 1]));
  }
  if (r.LayerCountWrong)
    TheDialogs().ShowMessage(LayerCountWrongText(r, Doc.LayerCount, Params.FocusRow));
  if (r.HasOutput) {
    Params.OutDpi = r.OutDpi;
    Params.OutWidthCm = r.OutWidthCm;
    Params.OutHeightCm = r.OutHeightCm;
    Params.InterlaceColorOption = r.InterlaceColorOption;
    Params.VCompress = r.VCompress;
    outputDpiBox->setCurrentText(Text(OutDpiText(r.OutDpi)));
    SetFieldText(outputWidthField,
                 Text(FixedToText(r.OutWidthCm)));  // the height rule fills outputHeightField
    SetFieldText(outputHeightField, Text(FixedToText(r.OutHeightCm)));
    colourModeBox->setCurrentIndex(
        r.InterlaceColorOption < colourModeBox->count() ? r.InterlaceColorOption : -1);
    SetFieldText(verticalScaleField, QString::number(r.VCompress));
  }
  for (int i = 0; i < n && i < static_cast<int>(r.Offsets.size()); ++i)
    if (r.Offsets[i]) layerTable->SetCells(2, n - i, QString::number(*r.Offsets[i]));
  for (int i = 0; i < n && i < static_cast<int>(r.LayerSettings.size()); ++i) {
    if (!r.LayerSettings[i]) continue;
    Layer& l = Doc.Layers[i];
    l.BaseLevel = r.LayerSettings[i]->BaseLevel;
    l.Smooth = r.LayerSettings[i]->Smooth;
    l.Depth = r.LayerSettings[i]->Depth;
  }
  if (r.PathsReplaced) {
    Doc.PathsByLayer = r.PathsByLayer;
    for (int a = 0; a < n && a < static_cast<int>(r.DrawnLayers.size()); ++a) {
      if (!r.DrawnLayers[a]) continue;
      Doc.Layers[a].Kind = kKindDrawnStale;  // its depth views are rebuilt at the next preview
      layerTable->SetCells(1, n - a, "+");
    }
  }
}

// ---- The commands

void MainWindow::OpenProject() {
  if (Doc.PsdLoaded && !TheDialogs().AskYesNo("continue?", "Confirm")) return;
  // The samples beside the program; without them the folder of the last project, else of the
  // last PSD, else home. The name box keeps the name it was last given.
  openProjectDialog.InitialDir = DialogStartFolder({openProjectDialog.FileName, Doc.PsdFileName});
  if (!openProjectDialog.Execute() || openProjectDialog.FileName.empty()) return;
  const std::string project = openProjectDialog.FileName;
  // The file is read once: the PSD's name and the project come from the same bytes.
  const std::string text = ReadProjectFileText(project);
  // The PSD is looked for beside the project under the stored file name, and only opened.
  const std::string stored = ProjectPsdPathOf(text);
  const std::string psd = FindProjectPsd(project, stored);
  if (psd.empty()) {
    TheDialogs().ShowMessage("Can not found the specified psd file!\n" +
                             ProjectPsdLookedFor(project, stored));
    return;
  }
  // The whole project is converted for the PSD's layers before the present document is
  // replaced: a damaged project, or a PSD the import would refuse, leaves the window as it was.
  const PsdOutline outline = ReadPsdOutline(psd);
  ProjectReadResult r;
  ReadProjectFile(project, text, outline.LayerCount, outline.ImageWidth, r);
  SetFieldText(depthField, "1.0");
  Doc.PsdFileName = psd;
  RunImport();
  if (!HasLayers(*this)) return;
  // A PSD rewritten since it was looked at: the project is read again for what was imported.
  if (Doc.LayerCount != outline.LayerCount || Doc.ImageWidth != outline.ImageWidth) {
    r = ProjectReadResult{};
    ReadProjectFile(project, text, Doc.LayerCount, Doc.ImageWidth, r);
  }
  ApplyProjectReading(project, r);
  ApplyWindowEvent(kEventProjectRead);
  TheDialogs().Beep();
}

void MainWindow::SaveProject() {
  if (!HasLayers(*this)) return;
  saveProjectDialog.FileName = DefaultProjectName(*this);
  WriteProject();
}

void MainWindow::ExportSettings() {
  if (!HasLayers(*this)) return;
  saveProjectDialog.FileName = DefaultProjectName(*this);
  if (saveProjectDialog.Execute()) WriteProject();
}

void MainWindow::ImportSettings() {
  if (!HasLayers(*this)) return;
  openProjectDialog.FileName = DefaultProjectName(*this);
  if (openProjectDialog.Execute()) ReadProject();
}

void MainWindow::ImportDefaultSettings() {
  // Before an import the default name is only ".rimo2" in the present folder, which is never
  // read into a document without layers: the command ends as for a missing file.
  if (!HasLayers(*this)) {
    TheDialogs().ShowMessage("The file not found!");
    return;
  }
  openProjectDialog.FileName = DefaultProjectName(*this);
  ReadProject();
}

}  // namespace lentora
