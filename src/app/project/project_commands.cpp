// Open project, Save project, Import and Export settings, Import default settings, and the
// project file's writer (Button13Click) and reader (Button12Click). The file format is
// project_file.h; these handlers take the values from the window and give them back.
#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QLocale>
#include <QTime>
#include <QToolButton>
#include <exception>
#include <filesystem>
#include <system_error>

#include "app/main_window.h"
#include "app/widgets.h"
#include "document/default_offsets.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/file_names.h"
#include "platform/program_folder.h"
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
bool HasLayers(const TForm1& f) {
  return f.Doc.PsdLoaded == 1 && f.Doc.LayerCount > 0 && f.Doc.Layers.size() >= f.Doc.LayerCount;
}

std::string DefaultProjectName(const TForm1& f) {
  return ChangeFileExt(f.Doc.PsdFileName, ".rimo2");
}

bool IsFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

std::string SavedAtText() {
  const QLocale locale = QLocale::system();
  return Text(locale.toString(QDate::currentDate(), QLocale::ShortFormat) + " " +
              locale.toString(QTime::currentTime(), QLocale::LongFormat));
}

}  // namespace

// ---- The writer

void TForm1::Button13Click(QObject*) {
  const int n = Doc.LayerCount;
  ProjectFieldTexts texts;
  texts.Lpi = Text(Edit5->text());
  texts.FocusRow = Text(Edit2->text());
  texts.Depth = Text(Edit3->text());
  texts.OutDpi = Text(ComboBox2->currentText());
  texts.OutWidthCm = Text(Edit9->text());
  texts.OutHeightCm = Text(Edit10->text());
  texts.ColorIndex = ComboBox1->currentIndex();
  texts.VCompress = Text(Edit11->text());
  for (int i = 0; i < n; ++i) texts.Offsets.push_back(Text(StringGrid1->Cells(2, n - i)));

  ProjectFileContent content;
  content.PsdFileName = Doc.PsdFileName;
  content.ImageWidth = Doc.ImageWidth;
  content.ImageHeight = Doc.ImageHeight;
  content.SavedAt = SavedAtText();
  for (int i = 0; i < n && i < static_cast<int>(Doc.Layers.size()); ++i) {
    const Tlayer& l = Doc.Layers[i];
    content.LayerSettings.push_back({l.BaseLevel, l.Smooth, l.Depth});
  }
  // Every text is converted before the file is touched: a field that is not a number stops
  // the save with the old project still in place.
  ConvertProjectFields(texts, content);
  Params.Lpi = content.Lpi;
  Params.FocusRow = content.FocusRow;
  Params.GlobalDepth = content.GlobalDepth;
  Params.OutDpi = content.OutDpi;
  SaveProjectFile(SaveDialog1.FileName, content, Doc.LayerPaths);
}

// ---- The reader

void TForm1::Button12Click(QObject*) {
  const std::string path = OpenDialog1.FileName;
  if (!IsFile(path)) {
    TheDialogs().ShowMessage("The file not found!");
    return;
  }
  ProjectReadResult r;
  std::exception_ptr failure;
  try {
    ReadProjectFile(path, Doc.LayerCount, Doc.ImageWidth, r);
  } catch (const ReadBeyondEndError&) {
    throw;  // a file cut short is damaged as a whole: the window stays as it is
  } catch (const PlatformError&) {
    failure = std::current_exception();
  }
  SetFieldText(Edit3, "1.0");
  // What was read stays, also when the reading stopped at a bad field.
  ApplyProjectReading(r);
  PointEditPathsAtCurrentLayer();
  if (failure) std::rethrow_exception(failure);
  setWindowTitle(Text("Lentora 10.1.3    " + ExtractFileName(Doc.PsdFileName) + "    " +
                      ExtractFileName(path)));
}

void TForm1::ApplyProjectReading(const ProjectReadResult& r) {
  const int n = std::min<int>(Doc.LayerCount, static_cast<int>(Doc.Layers.size()));
  if (r.HasParameters) {
    Params.Lpi = r.Lpi;
    Params.FocusRow = r.FocusRow;
    Params.GlobalDepth = r.GlobalDepth;
    SetFieldText(Edit5, Text(FixedToText(r.Lpi)));
    SetFieldText(Edit4, "7");
    SetFieldText(Edit2, QString::number(r.FocusRow));
    SetFieldText(Edit3, Text(FixedToText(r.GlobalDepth)));  // the depth rule runs
    // The focus mark follows the focus row that was read.
    const std::vector<std::string> numbers = RowNumberTexts(n, Params.FocusRow);
    for (int row = 1; row <= n; ++row) StringGrid1->SetCells(0, row, Text(numbers[row - 1]));
  }
  if (r.LayerCountWrong) TheDialogs().ShowMessage("The total number of layers is wrong!");
  if (r.HasOutput) {
    Params.OutDpi = r.OutDpi;
    Params.OutWidthCm = r.OutWidthCm;
    Params.OutHeightCm = r.OutHeightCm;
    Params.InterlaceColorOption = r.InterlaceColorOption;
    Params.VCompress = r.VCompress;
    ComboBox2->setCurrentText(Text(OutDpiText(r.OutDpi)));
    SetFieldText(Edit9, Text(FixedToText(r.OutWidthCm)));  // the height rule fills Edit10
    SetFieldText(Edit10, Text(FixedToText(r.OutHeightCm)));
    ComboBox1->setCurrentIndex(r.InterlaceColorOption < ComboBox1->count() ? r.InterlaceColorOption
                                                                           : -1);
    SetFieldText(Edit11, QString::number(r.VCompress));
  }
  for (int i = 0; i < n && i < static_cast<int>(r.Offsets.size()); ++i)
    if (r.Offsets[i]) StringGrid1->SetCells(2, n - i, QString::number(*r.Offsets[i]));
  for (int i = 0; i < n && i < static_cast<int>(r.LayerSettings.size()); ++i) {
    if (!r.LayerSettings[i]) continue;
    Tlayer& l = Doc.Layers[i];
    l.BaseLevel = r.LayerSettings[i]->BaseLevel;
    l.Smooth = r.LayerSettings[i]->Smooth;
    l.Depth = r.LayerSettings[i]->Depth;
  }
  if (r.PathsReplaced) {
    Doc.LayerPaths = r.LayerPaths;
    for (int a = 0; a < n && a < static_cast<int>(r.DrawnLayers.size()); ++a) {
      if (!r.DrawnLayers[a]) continue;
      Doc.Layers[a].Kind = kKindDrawnStale;  // its depth views are rebuilt at the next preview
      StringGrid1->SetCells(1, n - a, "+");
    }
  }
}

// ---- The commands

void TForm1::SpeedButton12Click(QObject*) {
  if (Doc.PsdLoaded == 1 && !TheDialogs().AskYesNo("continue?", "Confirm")) return;
  OpenDialog1.InitialDir = ProgramFolder() + "/sample";
  if (!OpenDialog1.Execute() || OpenDialog1.FileName.empty()) return;
  SetFieldText(Edit3, "1.0");
  const std::string project = OpenDialog1.FileName;
  // The PSD is looked for beside the project under the stored file name, and only opened.
  const std::string psd = FindProjectPsd(project, ReadProjectPsdPath(project));
  if (psd.empty()) {
    TheDialogs().ShowMessage("Can not found the specified psd file!");
    return;
  }
  Doc.PsdFileName = psd;
  BitBtn1Click(this);
  if (!HasLayers(*this)) return;
  Button12Click(this);
  SpeedButton15->setEnabled(true);
  Saveproject1->setEnabled(true);
  N3->setEnabled(true);
  N4->setEnabled(true);
  TheDialogs().Beep();
}

void TForm1::Saveproject1Click(QObject*) {
  if (!HasLayers(*this)) return;
  SaveDialog1.FileName = DefaultProjectName(*this);
  Button13Click(this);
}

void TForm1::N4Click(QObject*) {
  if (!HasLayers(*this)) return;
  SaveDialog1.FileName = DefaultProjectName(*this);
  if (SaveDialog1.Execute()) Button13Click(this);
}

void TForm1::N3Click(QObject*) {
  if (!HasLayers(*this)) return;
  OpenDialog1.FileName = DefaultProjectName(*this);
  if (OpenDialog1.Execute()) Button12Click(this);
}

void TForm1::Opensettingsdefault1Click(QObject*) {
  // Before an import the default name is only ".rimo2" in the present folder, which is never
  // read into a document without layers: the command ends as for a missing file.
  if (!HasLayers(*this)) {
    TheDialogs().ShowMessage("The file not found!");
    return;
  }
  OpenDialog1.FileName = DefaultProjectName(*this);
  Button12Click(this);
}

}  // namespace lentora
