// Project files as the user meets them: a project saved beside its PSD and opened again over
// another document, the question before that, the PSD found beside a moved project, Import and
// Export settings, Import default settings by its shortcut, and the messages of the error cases.
#include <sys/stat.h>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstdlib>
#include <filesystem>

#include "app/platform/dialogs_ui.h"
#include "app/widgets.h"
#include "app_fixture.h"
#include "project/project_file.h"
#include "window_commands.h"

using namespace lentora;
using namespace lentora::test;

namespace {

std::string Data(const char* name) {
  return std::string(LENTORA_TEST_DATA) + "/" + name;
}

// The five-layer document (1600 x 1067) copied to a folder of the test as <folder>/pic.psd.
std::string CopyFiveLayers(AppFixture& fx, const std::string& folder) {
  const std::string to = fx.Root() + "/" + folder + "/pic.psd";
  std::filesystem::create_directories(fx.Root() + "/" + folder);
  std::filesystem::copy_file(Data("im_five_layers_1600.psd"), to);
  return to;
}

void Import(AppFixture& fx, const std::string& path) {
  ImportPsd(fx, path);
  QVERIFY(fx.Dialogs.Errors().empty());
}

QStringList Column(MainWindow& w, int col) {
  QStringList out;
  for (int r = 1; r < w.layerTable->RowCount(); ++r) out << w.layerTable->Cells(col, r);
  return out;
}

// Paths on layers 1 and 3, on several levels, the second level of layer 3 out of order.
DocumentPaths SomePaths() {
  DocumentPaths paths(5);
  paths[1].resize(kDepthLevels);
  paths[1][0] = {{{10, 10}, {200, 10}, {200, 150}}};
  paths[1][14] = {{{0, 0}, {1199, 0}, {1199, 799}, {0, 799}}};
  paths[3].resize(kDepthLevels);
  paths[3][7] = {{{500, 300}, {600, 300}, {550, 400}}, {{1, 2}, {3, 4}, {5, 1}}};
  paths[3][8] = {{}, {}, {{7, 7}, {70, 7}, {70, 70}}};
  return paths;
}

// Parameters, offsets, depth settings and paths that differ from the import's.
void MakeChanges(MainWindow& w) {
  w.lpiField->setText("50");
  w.focusLayerField->setText("2");
  w.depthField->setText("1.5");
  w.outputDpiBox->setCurrentText("720");
  w.outputWidthField->setText("21");
  w.outputHeightField->setText("14.25");  // as the user may type it: no longer 21 / aspect ratio
  w.verticalScaleField->setText("3");
  w.colourModeBox->setCurrentIndex(1);
  const QStringList offsets{"-80", "-40", "0", "45", "90"};
  for (int r = 1; r <= 5; ++r) w.layerTable->SetCells(2, r, offsets[r - 1]);
  w.Doc.Layers[1].BaseLevel = 3;
  w.Doc.Layers[1].Smooth = 9;
  w.Doc.Layers[1].Depth = 25000;
  w.Doc.Layers[3].BaseLevel = 12;
  w.Doc.Layers[3].Smooth = 2;
  w.Doc.Layers[3].Depth = -5000;
  w.Doc.PathsByLayer = SomePaths();
}

// A window that imported psd, its parameters, offsets, depth settings and paths then changed.
MainWindow& ImportedWithChanges(AppFixture& fx, const std::string& psd) {
  MainWindow& w = fx.MakeWindow();
  Import(fx, psd);
  MakeChanges(w);
  return w;
}

// The window's menu items and buttons, each named with whether it is on.
QStringList EnabledControls(MainWindow& w) {
  QStringList out;
  for (QAction* a : w.findChildren<QAction*>())
    out << a->objectName() + (a->isEnabled() ? " on" : " off");
  for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
    out << b->objectName() + (b->isEnabled() ? " on" : " off");
  return out;
}

// A window that imported the five-layer document copied to "work", changed it (MakeChanges),
// saved its project, opened that project by Ctrl+O and previewed it up to its first frame:
// Export tiff is then on, which an import and a change of the depth both switch off.
MainWindow& OpenedAndPreviewed(AppFixture& fx) {
  const std::string psd = CopyFiveLayers(fx, "work");
  MainWindow& w = ImportedWithChanges(fx, psd);
  fx.ShowActive();
  SaveProject(w);
  fx.Dialogs.YesNoAnswers.push_back(true);
  fx.Dialogs.FileAnswers.push_back(fx.Root() + "/work/pic.rimo2");
  QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
  QObject watch;
  QObject::connect(w.frameTimer, &QTimer::timeout, &watch, [&] {
    if (w.stopButton->isEnabled()) Stop(w, Via::ToolBar);
  });
  Preview(w);
  return w;
}

// Everything of the window a project reading may change, one line per item.
QStringList WindowState(AppFixture& fx, MainWindow& w) {
  QStringList out{
      "PSD " + QString::fromStdString(w.Doc.PsdFileName),
      "caption " + w.windowTitle(),
      "rows " + Column(w, 0).join('|'),
      "marks " + Column(w, 1).join('|'),
      "offsets " + Column(w, 2).join('|'),
      "LPI " + w.lpiField->text(),
      "views " + w.anglesField->text(),
      "focus " + w.focusLayerField->text(),
      "depth " + w.depthField->text() + " in use " + QString::number(w.Params.GlobalDepth),
      "output " + w.outputDpiBox->currentText() + " " + w.outputWidthField->text() + " x " +
          w.outputHeightField->text() + " colour " +
          QString::number(w.colourModeBox->currentIndex()) + " compression " +
          w.verticalScaleField->text(),
      "settings changed " + QString::number(w.Ctl.SettingsChanged),
      "beeps " + QString::number(fx.Dialogs.Beeps),
      "enabled " + EnabledControls(w).join(' '),
  };
  for (const Layer& l : w.Doc.Layers)
    out << QString("layer base %1 smooth %2 depth %3 kind %4")
               .arg(l.BaseLevel)
               .arg(l.Smooth)
               .arg(l.Depth)
               .arg(l.Kind);
  for (size_t a = 0; a < w.Doc.PathsByLayer.size(); ++a)
    for (size_t b = 0; b < w.Doc.PathsByLayer[a].size(); ++b)
      for (const DepthPath& path : w.Doc.PathsByLayer[a][b]) {
        QString line = QString("path of layer %1 level %2:").arg(a).arg(b);
        for (const PicturePoint& p : path) line += QString(" %1,%2").arg(p.x).arg(p.y);
        out << line;
      }
  return out;
}

// Writes to a PSD made by ImageMagick from the layered PSD from, edited as edit says (its frame
// 0 is the merged picture, the layers follow, bottom first). False when convert cannot.
bool ConvertPsd(const std::string& from, const std::string& edit, const std::string& to) {
  const std::string command = "/usr/bin/convert '" + from + "' " + edit + " '" + to + "' 2>&1";
  return std::system(command.c_str()) == 0;
}

// The sample scene of 9 layers and where its PSD made by ImageMagick, and that PSD's project,
// go: a folder "scene" of the fixture's own.
struct SampleScene {
  explicit SampleScene(AppFixture& fx)
      : Psd(fx.Root() + "/scene/pic.psd"), Project(fx.Root() + "/scene/pic.rimo2") {
    std::filesystem::create_directories(fx.Root() + "/scene");
  }
  // Makes the PSD, edited as edit says (see ConvertPsd); false when convert cannot.
  bool Make(const std::string& edit) const { return ConvertPsd(Sample, edit, Psd); }
  const std::string Sample = std::string(LENTORA_SAMPLE_DIR) + "/landscape.psd";
  const std::string Psd, Project;
};

// The lines of a project file, each without its CR LF.
QStringList Lines(const std::string& text) {
  return QString::fromStdString(text).split("\r\n", Qt::SkipEmptyParts);
}

// The focus row that line 2 of a project file stores.
QString StoredFocusRow(const std::string& project) {
  return Lines(ReadFile(project))[1].split(' ', Qt::SkipEmptyParts).value(2);
}

// The layer table's row numbers of a document of so many layers, row focus marked.
QStringList RowNumbers(int layers, int focus) {
  QStringList out;
  for (int r = 1; r <= layers; ++r) out << QString::number(r) + (r == focus ? " <F>" : "");
  return out;
}

// A project file without its line 7, the time it was saved.
std::string WithoutSavingTime(const std::string& s) {
  size_t at = 0;
  for (int i = 0; i < 6; ++i) at = s.find("\r\n", at) + 2;
  return s.substr(0, at) + s.substr(s.find("\r\n", at));
}

// The head of a project for the five-layer document, lines 1 to 8, with the stored layer count.
std::string ProjectHead(const std::string& psd, int layers) {
  return psd + "\r\n 6.0E+0001 7 4  2.0\r\n99100 " + std::to_string(layers) +
         " 1600 1067\r\nm\r\nm\r\nm\r\nd\r\n 3.6E+0002 10 7 0 2\r\n";
}

}  // namespace

class ProjectTest : public QObject {
  Q_OBJECT

 private slots:
  void savesBesideThePsdAndOpensOverAnotherDocument() {
    AppFixture fx;
    const std::string psd = CopyFiveLayers(fx, "work");
    MainWindow& w = ImportedWithChanges(fx, psd);
    const int shown = static_cast<int>(fx.Dialogs.Log.size());
    SaveProject(w);
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(static_cast<int>(fx.Dialogs.Log.size()), shown);  // no dialog, no message
    const std::string project = fx.Root() + "/work/pic.rimo2";
    QVERIFY(FileExists(project));
    QVERIFY(ReadFile(project).rfind(psd + "\r\n 5.00000000000000E+0001 7 2  1.5", 0) == 0);

    // Another document, then Open project over it.
    Import(fx, Data("im_rgb_rle.psd"));
    const int beeps = fx.Dialogs.Beeps;
    std::filesystem::create_directories(fx.ProgramDir() + "/sample");  // the samples shipped
    fx.Dialogs.YesNoAnswers.push_back(true);
    fx.Dialogs.FileAnswers.push_back(project);
    OpenProject(w);
    QVERIFY(fx.Dialogs.Errors().empty());
    const auto& question = fx.Dialogs.Log.at(fx.Dialogs.Log.size() - 2);
    QCOMPARE(question.kind, ScriptedDialogs::Kind::Question);
    QCOMPARE(question.text, std::string("continue?"));
    QCOMPARE(question.title, std::string("Confirm"));
    const FileDialogRequest& asked = fx.Dialogs.Log.back().request;
    QCOMPARE(asked.InitialDir, fx.ProgramDir() + "/sample");
    QCOMPARE(asked.Filter, std::string("rimo2;rimo|*.rimo2;*.rimo|rimo2|*.rimo2|rimo|*.rimo"));

    QCOMPARE(w.Doc.PsdFileName, psd);
    QCOMPARE(w.Doc.LayerCount, uint16_t{5});
    QCOMPARE(w.lpiField->text(), QString("50"));
    QCOMPARE(w.focusLayerField->text(), QString("2"));
    QCOMPARE(w.depthField->text(), QString("1.5"));
    QCOMPARE(w.Params.GlobalDepth, Fixed{15000});
    QCOMPARE(w.Params.Lpi, Fixed{500000});
    QCOMPARE(w.Params.FocusRow, 2);
    QCOMPARE(w.outputDpiBox->currentText(), QString("720"));
    QCOMPARE(w.Params.OutDpi, Fixed{7200000});
    QCOMPARE(w.outputWidthField->text(), QString("21"));
    QCOMPARE(w.outputHeightField->text(), QString("14.25"));
    QCOMPARE(w.Params.OutHeightCm, Fixed{142500});
    QCOMPARE(w.verticalScaleField->text(), QString("3"));
    QCOMPARE(w.colourModeBox->currentIndex(), 1);
    QCOMPARE(Column(w, 2), (QStringList{"-80", "-40", "0", "45", "90"}));
    QCOMPARE(Column(w, 0), (QStringList{"1", "2 <F>", "3", "4", "5"}));
    QCOMPARE(Column(w, 1), (QStringList{"", "+", "", "+", ""}));
    QCOMPARE(w.Doc.Layers[1].BaseLevel, uint8_t{3});
    QCOMPARE(w.Doc.Layers[1].Smooth, uint8_t{9});
    QCOMPARE(w.Doc.Layers[1].Depth, Fixed{25000});
    QCOMPARE(w.Doc.Layers[3].Depth, Fixed{-5000});
    QCOMPARE(w.Doc.Layers[0].Depth, Fixed{10000});
    QCOMPARE(w.Doc.Layers[1].Kind, kKindDrawnStale);
    QCOMPARE(w.Doc.Layers[3].Kind, kKindDrawnStale);
    QCOMPARE(w.Doc.Layers[2].Kind, kKindOrdinary);
    const DocumentPaths expected = SomePaths();
    QCOMPARE(w.Doc.PathsByLayer.size(), size_t{5});
    QVERIFY(w.Doc.PathsByLayer[1] == expected[1]);
    QVERIFY(w.Doc.PathsByLayer[3] == expected[3]);
    QVERIFY(w.Doc.PathsByLayer[0] == LayerPaths(kDepthLevels));
    QCOMPARE(w.windowTitle(), QString("Lentora 10.1.3    pic.psd    pic.rimo2"));
    QCOMPARE(fx.Dialogs.Beeps, beeps + 2);  // the import's and the command's
    for (QAction* on : {w.saveProjectAction, w.importSettingsAction, w.exportSettingsAction})
      QVERIFY(on->isEnabled());
    QVERIFY(w.saveProjectButton->isEnabled());
    QVERIFY(!w.exportTiffButton->isEnabled());
    QCOMPARE(w.Ctl.SettingsChanged, 1);

    // Saved again, the project is the same file apart from the time of saving.
    const std::string before = ReadFile(project);
    SaveProject(w);
    const std::string after = ReadFile(project);
    QCOMPARE(WithoutSavingTime(after), WithoutSavingTime(before));
  }

  // The tool button saves as the menu item and Ctrl+S do: a button that looked like a save and
  // saved nothing let a user quit believing the work was kept.
  void theSaveProjectButtonSaves() {
    AppFixture fx;
    const std::string psd = CopyFiveLayers(fx, "work");
    MainWindow& w = ImportedWithChanges(fx, psd);
    const std::string project = fx.Root() + "/work/pic.rimo2";
    const size_t shown = fx.Dialogs.Log.size();
    const int beeps = fx.Dialogs.Beeps;
    QVERIFY(w.saveProjectButton->isEnabled());
    QTest::mouseClick(w.saveProjectButton, Qt::LeftButton);
    QVERIFY(FileExists(project));
    QCOMPARE(fx.Dialogs.Log.size(), shown);  // as the menu item: no dialog, no message, no beep
    QCOMPARE(fx.Dialogs.Beeps, beeps);
    const std::string byButton = ReadFile(project);
    QVERIFY(byButton.rfind(psd + "\r\n 5.00000000000000E+0001 7 2  1.5", 0) == 0);

    // A later change is saved over it by the button too, as Ctrl+S saves it.
    w.layerTable->SetCells(2, 1, "-70");
    SaveProject(w, Via::ToolBar);
    const std::string again = ReadFile(project);
    QVERIFY(again != byButton);
    std::filesystem::remove(project);
    SaveProject(w);
    QCOMPARE(WithoutSavingTime(ReadFile(project)), WithoutSavingTime(again));
    QVERIFY(fx.Dialogs.Errors().empty());
  }

  void answeringNoKeepsTheDocument() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    Import(fx, Data("im_rgb_rle.psd"));
    const int beeps = fx.Dialogs.Beeps;
    const size_t shown = fx.Dialogs.Log.size();
    fx.Dialogs.YesNoAnswers.push_back(false);
    fx.Dialogs.FileAnswers.push_back(fx.Root() + "/never.rimo2");
    OpenProject(w);
    QCOMPARE(fx.Dialogs.Log.size(), shown + 1);  // the question alone
    QCOMPARE(w.Doc.PsdFileName, Data("im_rgb_rle.psd"));
    QCOMPARE(fx.Dialogs.Beeps, beeps);
    QCOMPARE(fx.Dialogs.FileAnswers.size(), size_t{1});
  }

  void noQuestionWithoutDocumentAndACancelledDialogEndsTheCommand() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    fx.Dialogs.FileAnswers.push_back(std::nullopt);
    OpenProject(w, Via::ToolBar);
    QCOMPARE(fx.Dialogs.Log.size(), size_t{1});
    QCOMPARE(fx.Dialogs.Log[0].kind, ScriptedDialogs::Kind::Open);
    QCOMPARE(fx.Dialogs.Beeps, 0);
    for (QAction* off : {w.saveProjectAction, w.importSettingsAction, w.exportSettingsAction})
      QVERIFY(!off->isEnabled());
    QVERIFY(!w.saveProjectButton->isEnabled());
    // Without a document no project command reads or writes anything. Ctrl+F12 finds no
    // project to read, also when a file ".rimo2" lies in the present folder.
    fx.ShowActive();
    SaveProject(w);
    ImportSettings(w);
    ExportSettings(w);
    QCOMPARE(fx.Dialogs.Log.size(), size_t{1});
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(fx.Root());
    WriteFile(fx.Root() + "/.rimo2", ProjectHead("pic.psd", 0));
    const QString depth = w.depthField->text(), title = w.windowTitle();
    QTest::keyClick(&w, Qt::Key_F12, Qt::ControlModifier);
    std::filesystem::current_path(before);
    QCOMPARE(fx.Dialogs.Messages(), std::vector<std::string>{"The file not found!"});
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(w.depthField->text(), depth);
    QCOMPARE(w.windowTitle(), title);
  }

  // Without a sample folder beside the program the open dialog starts where the last project
  // lies, else where the last PSD lies, else in the home folder; the name box keeps what it was
  // last given and never gets the missing folder's name. With the folder, it starts there.
  void openDialogStartsInAFolderThatExists() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    auto lastOpen = [&] { return fx.Dialogs.Log.back().request; };
    auto openAndCancel = [&](Via via) {
      if (w.Doc.PsdLoaded) fx.Dialogs.YesNoAnswers.push_back(true);
      fx.Dialogs.FileAnswers.push_back(std::nullopt);
      OpenProject(w, via);
    };
    openAndCancel(Via::Menu);
    QCOMPARE(lastOpen().InitialDir, QDir::homePath().toStdString());
    QCOMPARE(lastOpen().FileName, std::string());

    const std::string sample = fx.ProgramDir() + "/sample";
    std::filesystem::create_directories(sample);
    openAndCancel(Via::ToolBar);
    QCOMPARE(lastOpen().InitialDir, sample);
    std::filesystem::remove(sample);

    // The last PSD's folder, then the last project's, which Open project keeps in the name box.
    const std::string psd = CopyFiveLayers(fx, "work");
    Import(fx, psd);
    SaveProject(w);
    openAndCancel(Via::ToolBar);
    QCOMPARE(lastOpen().InitialDir, fx.Root() + "/work");
    QCOMPARE(lastOpen().FileName, std::string());
    fx.Dialogs.YesNoAnswers.push_back(true);
    fx.Dialogs.FileAnswers.push_back(fx.Root() + "/work/pic.rimo2");
    OpenProject(w);
    QVERIFY(fx.Dialogs.Errors().empty());
    Import(fx, Data("im_rgb_rle.psd"));
    openAndCancel(Via::Menu);
    QCOMPARE(lastOpen().InitialDir, fx.Root() + "/work");
    QCOMPARE(lastOpen().FileName, fx.Root() + "/work/pic.rimo2");

    // A last project whose folder has gone: the last PSD's folder.
    std::filesystem::remove_all(fx.Root() + "/work");
    openAndCancel(Via::Menu);
    QCOMPARE(lastOpen().InitialDir, std::string(LENTORA_TEST_DATA));
    QCOMPARE(lastOpen().FileName, fx.Root() + "/work/pic.rimo2");
    QVERIFY(fx.Dialogs.Errors().empty());
  }

  // The real file dialog of Open project, with no sample folder beside the program: it starts
  // in a folder that exists and its name box stays empty.
  void theFileDialogNeverGetsTheMissingFolderAsAName() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    fx.ShowActive();
    QtDialogs real;
    SetDialogs(&real);
    QString folder, name = "(no dialog)";
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      folder = dialog->directory().absolutePath();
      auto* box = dialog->findChild<QLineEdit*>("fileNameEdit");
      name = box ? box->text() : QString("(no name box)");
      dialog->reject();
    });
    OpenProject(w);
    SetDialogs(&fx.Dialogs);
    QCOMPARE(name, QString());
    QCOMPARE(folder, QDir::homePath());
  }

  void findsThePsdBesideAMovedProject() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    CopyFiveLayers(fx, "moved");
    std::string text = ProjectHead("C:\\old\\pic.psd", 5);
    for (int i = 0; i < 5; ++i) text += std::to_string(10 * i) + "\r\n";
    WriteFile(fx.Root() + "/moved/pic.rimo2", text);
    fx.Dialogs.FileAnswers.push_back(fx.Root() + "/moved/pic.rimo2");
    OpenProject(w);
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(w.Doc.PsdFileName, fx.Root() + "/moved/pic.psd");
    QCOMPARE(Column(w, 2), (QStringList{"40", "30", "20", "10", "0"}));
    QCOMPARE(w.lpiField->text(), QString("60"));
    QCOMPARE(w.outputDpiBox->currentText(), QString("360"));
    QCOMPARE(w.verticalScaleField->text(), QString("2"));
    QCOMPARE(w.colourModeBox->currentIndex(), 0);
    QCOMPARE(Column(w, 0), (QStringList{"1", "2", "3", "4 <F>", "5"}));

    // A project whose PSD is not in its folder leaves the document as it was.
    WriteFile(fx.Root() + "/lonely/pic.rimo2", ProjectHead("/elsewhere/missing.psd", 5));
    fx.Dialogs.YesNoAnswers.push_back(true);
    fx.Dialogs.FileAnswers.push_back(fx.Root() + "/lonely/pic.rimo2");
    OpenProject(w);
    QCOMPARE(fx.Dialogs.Messages().back(),
             "Can not found the specified psd file!\n" + fx.Root() + "/lonely/missing.psd");
    QCOMPARE(w.Doc.PsdFileName, fx.Root() + "/moved/pic.psd");
    QCOMPARE(Column(w, 2), (QStringList{"40", "30", "20", "10", "0"}));

    // A name typed into the dialog that does not exist: the platform's error, nothing imported.
    fx.Dialogs.YesNoAnswers.push_back(true);
    fx.Dialogs.FileAnswers.push_back(fx.Root() + "/moved/none.rimo2");
    OpenProject(w);
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{1});
    QCOMPARE(w.Doc.PsdFileName, fx.Root() + "/moved/pic.psd");
  }

  void exportAndImportSettings() {
    AppFixture fx;
    const std::string psd = CopyFiveLayers(fx, "work");
    MainWindow& w = ImportedWithChanges(fx, psd);
    const std::string exported = fx.Root() + "/other/exported.rimo2";
    std::filesystem::create_directories(fx.Root() + "/other");
    fx.Dialogs.FileAnswers.push_back(exported);
    ExportSettings(w);
    const FileDialogRequest& saveAsked = fx.Dialogs.Log.back().request;
    QCOMPARE(saveAsked.FileName, fx.Root() + "/work/pic.rimo2");
    QCOMPARE(saveAsked.Filter, std::string("rimo2|*.rimo2"));
    QCOMPARE(saveAsked.DefaultExt, std::string("*.rimo2"));
    QVERIFY(!saveAsked.OverwritePrompt);
    QVERIFY(FileExists(exported));

    // The same PSD imported afresh, then the exported settings: no import, the PSD stays.
    Import(fx, psd);
    QCOMPARE(Column(w, 1), (QStringList{"", "", "", "", ""}));
    const int beeps = fx.Dialogs.Beeps;
    fx.Dialogs.FileAnswers.push_back(exported);
    ImportSettings(w);
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(fx.Dialogs.Log.back().request.FileName, fx.Root() + "/work/pic.rimo2");
    QCOMPARE(w.Doc.PsdFileName, psd);
    QCOMPARE(fx.Dialogs.Beeps, beeps);
    QCOMPARE(w.lpiField->text(), QString("50"));
    QCOMPARE(Column(w, 2), (QStringList{"-80", "-40", "0", "45", "90"}));
    QCOMPARE(Column(w, 1), (QStringList{"", "+", "", "+", ""}));
    QVERIFY(w.Doc.PathsByLayer[3] == SomePaths()[3]);
    QCOMPARE(w.windowTitle(), QString("Lentora 10.1.3    pic.psd    exported.rimo2"));
  }

  void importDefaultSettingsByItsShortcut() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    fx.ShowActive();
    const std::string psd = CopyFiveLayers(fx, "work");
    Import(fx, psd);
    QTest::keyClick(&w, Qt::Key_F12, Qt::ControlModifier);
    QCOMPARE(fx.Dialogs.Messages(), std::vector<std::string>{"The file not found!"});

    std::string text = ProjectHead(psd, 5);
    for (int i = 0; i < 5; ++i) text += "7\r\n";
    WriteFile(fx.Root() + "/work/pic.rimo2", text);
    const size_t shown = fx.Dialogs.Log.size();
    QTest::keyClick(&w, Qt::Key_F12, Qt::ControlModifier);
    QCOMPARE(fx.Dialogs.Log.size(), shown);  // no dialog
    QCOMPARE(Column(w, 2), (QStringList{"7", "7", "7", "7", "7"}));
    QCOMPARE(w.depthField->text(), QString("2"));

    // The depth is taken without the range rule: 50 shows as 50, the depth in use is 2.0.
    text.replace(text.find(" 4  2.0"), 7, " 4  50");
    WriteFile(fx.Root() + "/work/pic.rimo2", text);
    QTest::keyClick(&w, Qt::Key_F12, Qt::ControlModifier);
    QCOMPARE(w.depthField->text(), QString("50"));
    QCOMPARE(w.Params.GlobalDepth, Fixed{20000});
  }

  void messagesOfTheErrorCases() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    const std::string psd = CopyFiveLayers(fx, "work");
    Import(fx, psd);
    const QString title = w.windowTitle();
    const std::string project = fx.Root() + "/work/pic.rimo2";

    // A stored layer count other than the document's: the message, then the file is read by
    // its own count; row 1, the layer it holds no line for, keeps its offset.
    const QString top = Column(w, 2)[0];
    QVERIFY(top != "5");
    std::string text = ProjectHead(psd, 4);
    for (int i = 0; i < 4; ++i) text += "5\r\n";
    for (int i = 0; i < 4; ++i) text += "7 5  1.0\r\n";
    WriteFile(project, text);
    ImportDefaultSettings(w);
    QCOMPARE(fx.Dialogs.Messages(),
             std::vector<std::string>{
                 "The total number of layers is wrong! The project was saved for 4 layers, the "
                 "document has 5. Its settings go to the bottom 4 layers (rows 2 to 5), counted "
                 "from the bottom; row 1 keeps its own offset and depth settings."});
    QVERIFY(fx.Dialogs.Errors().empty());
    const QStringList read{top, "5", "5", "5", "5"};
    QCOMPARE(Column(w, 2), read);

    // Text that is not a number: the platform's error, naming the file; nothing of the file is
    // taken (neither its LPI of 75 nor its first offsets), the caption stays.
    w.setWindowTitle(title);
    std::string head = ProjectHead(psd, 5);
    head.replace(head.find(" 6.0E+0001"), 10, " 7.5E+0001");
    WriteFile(project, head + "1\r\n2\r\nx\r\n4\r\n5\r\n");
    ImportDefaultSettings(w);
    QCOMPARE(fx.Dialogs.Errors(),
             std::vector<std::string>{"The project file \"" + project +
                                      "\" is damaged: Invalid numeric input: 'x'"});
    QCOMPARE(Column(w, 2), read);
    QCOMPARE(w.lpiField->text(), QString("60"));
    QCOMPARE(w.windowTitle(), title);

    // A field of the window that is not a number: the old project stays as it was.
    const std::string old = ReadFile(project);
    w.lpiField->setText("abc");
    SaveProject(w);
    QCOMPARE(fx.Dialogs.Errors().back(), std::string("'abc' is not a valid floating point value"));
    QCOMPARE(ReadFile(project), old);
    w.lpiField->setText("60");
    w.layerTable->SetCells(2, 3, "1.5");
    SaveProject(w);
    QCOMPARE(fx.Dialogs.Errors().back(), std::string("'1.5' is not a valid integer value"));
    QCOMPARE(ReadFile(project), old);
  }

  // A project reading that fails leaves the window as it was. The window, opened from its
  // project and previewed (so that Export tiff is on and nothing waits for a preview), is taken
  // down before and after the command: the PSD, the caption, the layer table, the parameter and
  // output fields, every layer's depth settings and kind, the paths, the enabled commands and
  // the beeps. Ctrl+S then saves the offsets, depth settings and paths the window kept.
  void aProjectReadThatFailsKeepsTheWindow_data() {
    QTest::addColumn<QString>("command");  // "default" (Ctrl+F12), "import" (Ctrl+Alt+I), "open"
    QTest::addColumn<QString>("project");  // <folder>/<name> under the test's root
    QTest::addColumn<QString>("content");  // "cut short", "damaged", "wrong count" (saved for 4
                                           // layers, then cut short), "good", or "" for none
    QTest::addColumn<QString>("psd");      // beside the project in "other": "psd", "text", "link"
    QTest::addColumn<bool>("error");       // shown as an error, else as a message
    QTest::addColumn<QString>("shown");    // with {project} and {dir} for the project's folder
    const QString cutShort =
        "The project file \"{project}\" is damaged: it ends inside the depth settings of layer 2.";
    const QString damaged =
        "The project file \"{project}\" is damaged: Invalid numeric input: 'hello'";
    QTest::newRow("cut short, Import default settings") << "default"
                                                        << "work/pic.rimo2"
                                                        << "cut short"
                                                        << "" << true << cutShort;
    QTest::newRow("damaged, Import settings") << "import"
                                              << "work/damaged.rimo2"
                                              << "damaged"
                                              << "" << true << damaged;
    QTest::newRow("damaged, Open project") << "open"
                                           << "work/damaged.rimo2"
                                           << "damaged"
                                           << "" << true << damaged;
    const QString countFirst =
        "The total number of layers is wrong! The project was saved for 4 layers, the document "
        "has 5.\nThe project file \"{project}\" is damaged: it ends inside the depth settings of "
        "layer 3.";
    QTest::newRow("wrong count, cut short, Import settings") << "import"
                                                             << "work/fewer.rimo2"
                                                             << "wrong count"
                                                             << "" << true << countFirst;
    QTest::newRow("wrong count, cut short, Open project") << "open"
                                                          << "work/fewer.rimo2"
                                                          << "wrong count"
                                                          << "" << true << countFirst;
    QTest::newRow("PSD missing") << "open"
                                 << "other/pic.rimo2"
                                 << "good"
                                 << "" << false
                                 << "Can not found the specified psd file!\n{dir}/pic.psd";
    QTest::newRow("project missing")
        << "open"
        << "other/pic.rimo2"
        << ""
        << "psd" << true
        << "Cannot open file \"{dir}/pic.rimo2\". The file was not found or cannot be read.";
    QTest::newRow("not a PSD") << "open"
                               << "other/pic.rimo2"
                               << "good"
                               << "text" << true
                               << "\"{dir}/pic.psd\" cannot be imported: it is not a Photoshop "
                                  "document.";
    QTest::newRow("PSD a link") << "open"
                                << "other/pic.rimo2"
                                << "good"
                                << "link" << true
                                << "The Photoshop document \"{dir}/pic.psd\" beside the project is "
                                   "a symbolic link: a project opens only a document that is a "
                                   "file in its own folder.";
  }
  void aProjectReadThatFailsKeepsTheWindow() {
    QFETCH(QString, command);
    QFETCH(QString, project);
    QFETCH(QString, content);
    QFETCH(QString, psd);
    QFETCH(bool, error);
    QFETCH(QString, shown);
    AppFixture fx;
    MainWindow& w = OpenedAndPreviewed(fx);
    const std::string imported = w.Doc.PsdFileName;
    const std::string path = fx.Root() + "/" + project.toStdString();
    const std::string dir = std::filesystem::path(path).parent_path().string();
    std::filesystem::create_directories(dir);
    if (content == "cut short")
      WriteFile(path, ProjectHead(imported, 5) + "1\r\n2\r\n3\r\n4\r\n5\r\n9 8  2.0\r\n7 5\r\n");
    if (content == "wrong count")
      WriteFile(path, ProjectHead(imported, 4) + "1\r\n2\r\n3\r\n4\r\n9 8  2.0\r\n9 8  2.0\r\n");
    if (content == "damaged") std::filesystem::copy_file(Data("damaged_layer5_offset.rimo2"), path);
    if (content == "good") {
      std::string text = ProjectHead("pic.psd", 5);
      for (int i = 0; i < 5; ++i) text += "7\r\n";
      WriteFile(path, text);
    }
    if (psd == "psd") std::filesystem::copy_file(Data("im_five_layers_1600.psd"), dir + "/pic.psd");
    if (psd == "text") WriteFile(dir + "/pic.psd", "not a picture\n");
    if (psd == "link") std::filesystem::create_symlink(imported, dir + "/pic.psd");
    const QStringList before = WindowState(fx, w);
    const size_t logged = fx.Dialogs.Log.size();

    fx.Dialogs.FileAnswers.push_back(path);
    if (command == "default") QTest::keyClick(&w, Qt::Key_F12, Qt::ControlModifier);
    if (command == "import") QTest::keyClick(&w, Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
    if (command == "open") {
      fx.Dialogs.YesNoAnswers.push_back(true);
      QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    }
    QStringList told;
    for (size_t i = logged; i < fx.Dialogs.Log.size(); ++i) {
      const ScriptedDialogs::Shown& s = fx.Dialogs.Log[i];
      if (s.kind == ScriptedDialogs::Kind::Error || s.kind == ScriptedDialogs::Kind::Message)
        told << QString(s.kind == ScriptedDialogs::Kind::Error ? "error: " : "message: ") +
                    QString::fromStdString(s.text);
    }
    const QString want =
        (error ? "error: " : "message: ") + QString(shown)
                                                .replace("{project}", QString::fromStdString(path))
                                                .replace("{dir}", QString::fromStdString(dir));
    QCOMPARE(told, QStringList{want});
    QCOMPARE(WindowState(fx, w), before);

    const size_t afterCommand = fx.Dialogs.Log.size();
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(fx.Dialogs.Log.size(), afterCommand);
    ProjectReadResult saved;
    ReadProjectFile(fx.Root() + "/work/pic.rimo2", 5, 1600, saved);
    QVERIFY(saved.PathsByLayer == w.Doc.PathsByLayer);
    QVERIFY(saved.PathsByLayer[1] == SomePaths()[1] && saved.PathsByLayer[3] == SomePaths()[3]);
    const QStringList offsets = Column(w, 2);
    for (int i = 0; i < 5; ++i) {
      QCOMPARE(saved.Offsets[i], std::optional<int32_t>(offsets[4 - i].toInt()));
      const Layer& l = w.Doc.Layers[i];
      QCOMPARE(saved.LayerSettings[i],
               std::optional<ProjectLayerSettings>({l.BaseLevel, l.Smooth, l.Depth}));
    }
  }

  // A project whose offset of layer 1 is a field of 20,000,000 digits, or of 20,000,000 bytes
  // 0x80 that are no characters: Import settings and Open project quote 40 of them and the
  // length, so the message box shows a line, not megabytes it would take minutes to lay out, and
  // nothing of the file is taken.
  void aNumberOfMillionsOfDigitsIsQuotedShort_data() {
    QTest::addColumn<char>("fill");
    QTest::addColumn<QByteArray>("shownAs");  // each of the 40 bytes quoted
    QTest::newRow("digits") << '1' << QByteArray("1");
    QTest::newRow("bytes 0x80") << '\x80' << QByteArray("\\x80");
  }
  void aNumberOfMillionsOfDigitsIsQuotedShort() {
    QFETCH(char, fill);
    QFETCH(QByteArray, shownAs);
    AppFixture fx;
    const std::string psd = CopyFiveLayers(fx, "work");
    MainWindow& w = ImportedWithChanges(fx, psd);
    const std::string project = fx.Root() + "/work/long.rimo2";
    std::string text = ProjectHead(psd, 5) + std::string(20'000'000, fill) + "\r\n";
    for (int i = 0; i < 4; ++i) text += "7\r\n";
    WriteFile(project, text);
    text.clear();
    const std::string want = "The project file \"" + project +
                             "\" is damaged: Invalid numeric input: '" +
                             shownAs.repeated(40).toStdString() + "\u2026' (20000000 characters)";
    const QString title = w.windowTitle();

    fx.Dialogs.FileAnswers.push_back(project);
    ImportSettings(w);
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{1});
    const std::string shown = fx.Dialogs.Errors().back();
    QVERIFY2(shown.size() < 300 + project.size(), shown.substr(0, 400).c_str());
    QCOMPARE(shown, want);

    fx.Dialogs.YesNoAnswers.push_back(true);
    fx.Dialogs.FileAnswers.push_back(project);
    OpenProject(w);
    QCOMPARE(fx.Dialogs.Errors(), (std::vector<std::string>{want, want}));

    QCOMPARE(w.Doc.PsdFileName, psd);
    QCOMPARE(Column(w, 2), (QStringList{"-80", "-40", "0", "45", "90"}));
    QCOMPARE(w.lpiField->text(), QString("50"));
    QCOMPARE(w.depthField->text(), QString("1.5"));
    QVERIFY(w.Doc.PathsByLayer == SomePaths());
    QCOMPARE(w.windowTitle(), title);
  }

  // The PSD beside a project gained or lost a layer at the top since the project was saved. The
  // one message says first that the count is wrong, with both counts, then which rows take the
  // project's settings; the file is read by its own count and its layers go to the document's,
  // counted from the bottom. The layer it holds no line for keeps its offset and depth settings.
  // The focus goes with its layer; where the PSD lost the focus layer, the focus the window
  // holds stays (the import's after Open project, row 4 as set before Import settings) and the
  // message says so, naming the row kept where told holds %1.
  void aPsdThatGainedOrLostALayerIsToldFirst_data() {
    QTest::addColumn<int>("layers");        // of the PSD now beside the project
    QTest::addColumn<bool>("openProject");  // else Import settings into that PSD
    QTest::addColumn<int>("storedFocus");   // the focus row the project is saved with
    QTest::addColumn<int>("focus");         // the focus row after the reading, -1 the import's
    QTest::addColumn<QString>("told");
    const QString gained =
        "The total number of layers is wrong! The project was saved for 5 layers, the document "
        "has 6. Its settings go to the bottom 5 layers (rows 2 to 6), counted from the bottom; "
        "row 1 keeps its own offset and depth settings.";
    const QString lost =
        "The total number of layers is wrong! The project was saved for 5 layers, the document "
        "has 4. The settings of its bottom 4 layers go to the document's layers, counted from "
        "the bottom; what it stored for its top layer is dropped.";
    const QString focusLost =
        " Its focus row 1 names a layer the document does not have; the focus stays on row %1.";
    QTest::newRow("gained, Open project") << 6 << true << 2 << 3 << gained;
    QTest::newRow("gained, Import settings") << 6 << false << 2 << 3 << gained;
    QTest::newRow("lost, Open project") << 4 << true << 2 << 1 << lost;
    QTest::newRow("lost, Import settings") << 4 << false << 2 << 1 << lost;
    QTest::newRow("lost the focus layer, Open project") << 4 << true << 1 << -1 << lost + focusLost;
    QTest::newRow("lost the focus layer, Import settings")
        << 4 << false << 1 << 4 << lost + focusLost;
  }
  void aPsdThatGainedOrLostALayerIsToldFirst() {
    QFETCH(int, layers);
    QFETCH(bool, openProject);
    QFETCH(int, storedFocus);
    QFETCH(int, focus);
    QFETCH(QString, told);
    AppFixture fx;
    const std::string psd = CopyFiveLayers(fx, "work");
    MainWindow& w = ImportedWithChanges(fx, psd);
    w.focusLayerField->setText(QString::number(storedFocus));
    SaveProject(w);
    const std::string project = fx.Root() + "/work/pic.rimo2";
    // ImageMagick reads the merged picture as frame 0 and the layers after it.
    const std::string edit = layers == 4 ? "-delete 5" : "\\( -clone 5 \\)";
    if (!ConvertPsd(Data("im_five_layers_1600.psd"), edit, psd))
      QSKIP("ImageMagick's convert cannot write the PSD");
    // The top row as the import of the new PSD gives it; Import settings reads into a window
    // whose top row was edited since.
    Import(fx, psd);
    QString top = Column(w, 2)[0];
    if (focus < 0) focus = w.Params.FocusRow;
    if (told.contains("%1")) told = told.arg(focus);
    if (openProject) {
      Import(fx, Data("im_five_layers_1600.psd"));
    } else {
      top = "33";
      w.layerTable->SetCells(2, 1, top);
      w.focusLayerField->setText("4");
      Leave(w.focusLayerField);
    }
    const size_t messages = fx.Dialogs.Messages().size();

    fx.Dialogs.FileAnswers.push_back(project);
    if (openProject) {
      fx.Dialogs.YesNoAnswers.push_back(true);
      OpenProject(w);
    } else {
      ImportSettings(w);
    }
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(fx.Dialogs.Messages().size(), messages + 1);
    QCOMPARE(QString::fromStdString(fx.Dialogs.Messages().back()), told);
    QCOMPARE(int(w.Doc.LayerCount), layers);
    const QStringList stored{"-80", "-40", "0", "45", "90"};
    if (layers == 6) {
      QCOMPARE(Column(w, 2), QStringList{top} + stored);
      QCOMPARE(Column(w, 1), (QStringList{"", "", "+", "", "+", ""}));
      QCOMPARE(int(w.Doc.Layers[5].BaseLevel), 7);
      QCOMPARE(int(w.Doc.Layers[5].Smooth), 5);
      QCOMPARE(w.Doc.Layers[5].Depth, kFixedOne);
      QVERIFY(w.Doc.PathsByLayer[5] == LayerPaths(kDepthLevels));
    } else {
      QCOMPARE(Column(w, 2), stored.mid(1));
      QCOMPARE(Column(w, 1), (QStringList{"+", "", "+", ""}));
    }
    QCOMPARE(int(w.Doc.Layers[1].BaseLevel), 3);
    QCOMPARE(int(w.Doc.Layers[3].Smooth), 2);
    QCOMPARE(w.Doc.Layers[3].Depth, Fixed{-5000});
    QVERIFY(w.Doc.PathsByLayer[1] == SomePaths()[1]);
    QVERIFY(w.Doc.PathsByLayer[3] == SomePaths()[3]);
    QCOMPARE(w.windowTitle(), QString("Lentora 10.1.3    pic.psd    pic.rimo2"));
    QCOMPARE(w.focusLayerField->text(), QString::number(focus));
    QCOMPARE(w.Params.FocusRow, focus);
    QCOMPARE(Column(w, 0), RowNumbers(layers, focus));
    SaveProject(w);
    QCOMPARE(StoredFocusRow(project), QString::number(focus));
  }

  // The sample scene of 9 layers made into a PSD by ImageMagick, its project saved with offsets,
  // depth settings and two paths of its own (one on the top layer); then the PSD gains a copy
  // of its top layer at the top. Open project tells the counts and which rows take the
  // settings, and Ctrl+S then saves every offset, layer line and path the project stored, line
  // for line, the new top layer's offset and depth settings as the import gave them, and the
  // focus on the layer it was saved on, one row lower.
  void aProjectOpenedBesideAPsdThatGainedALayerKeepsEveryValue() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    fx.ShowActive();
    const SampleScene scene(fx);
    const std::string &psd = scene.Psd, &project = scene.Project;
    if (!scene.Make("")) QSKIP("ImageMagick's convert cannot write the PSD");
    Import(fx, psd);
    for (int row = 1; row <= 9; ++row)
      w.layerTable->SetCells(2, row, QString::number(11 * row - 50));
    w.Doc.Layers[0].BaseLevel = 2;
    w.Doc.Layers[0].Smooth = 3;
    w.Doc.Layers[0].Depth = 5000;
    w.Doc.Layers[4].BaseLevel = 14;
    w.Doc.Layers[4].Depth = 30000;
    w.Doc.Layers[8].BaseLevel = 11;
    w.Doc.Layers[8].Smooth = 8;
    w.Doc.Layers[8].Depth = -25000;
    w.Doc.PathsByLayer.assign(9, LayerPaths(kDepthLevels));
    w.Doc.PathsByLayer[2][12] = {{{5, 5}, {900, 5}, {900, 200}, {5, 200}}};
    w.Doc.PathsByLayer[8][3] = {{{100, 100}, {300, 120}, {200, 400}}};
    w.focusLayerField->setText("6");  // the layer of offset 16
    Leave(w.focusLayerField);
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    // Lines 1 to 8 but 7, the offsets, the layer lines, two path records.
    const QStringList saved = Lines(WithoutSavingTime(ReadFile(project)));
    QCOMPARE(StoredFocusRow(project), QString("6"));
    QCOMPARE(saved[2], QString("99100 9 1500 1000"));
    QCOMPARE(saved.size(), 7 + 9 + 9 + 4);

    if (!scene.Make("\\( -clone 9 \\)")) QSKIP("ImageMagick's convert cannot write the PSD");
    fx.Dialogs.YesNoAnswers.push_back(true);
    fx.Dialogs.FileAnswers.push_back(project);
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(fx.Dialogs.Messages(),
             std::vector<std::string>{
                 "The total number of layers is wrong! The project was saved for 9 layers, the "
                 "document has 10. Its settings go to the bottom 9 layers (rows 2 to 10), "
                 "counted from the bottom; row 1 keeps its own offset and depth settings."});
    QCOMPARE(int(w.Doc.LayerCount), 10);
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(StoredFocusRow(project), QString("7"));
    QCOMPARE(Column(w, 0), RowNumbers(10, 7));
    QCOMPARE(Column(w, 2)[6], QString("16"));
    const QStringList resaved = Lines(WithoutSavingTime(ReadFile(project)));

    Import(fx, psd);  // the new top layer's offset as the import gives it
    QStringList want = saved;
    want[1].replace(" 7 6  ", " 7 7  ");
    want[2] = "99100 10 1500 1000";
    want[6] = resaved[6];  // the output line: its height is read back at four decimals
    want.insert(7 + 9, Column(w, 2)[0]);
    want.insert(7 + 10 + 9, "7 5  1.00000000000000E+0000");
    QCOMPARE(resaved, want);
  }

  // The sample scene's project saved with the focus on its top layer, then the PSD loses that
  // layer: Open project keeps the focus the import chose, says so after the counts, and Ctrl+S
  // saves that focus.
  void aProjectOpenedBesideAPsdThatLostItsFocusLayerKeepsTheImportsFocus() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    fx.ShowActive();
    const SampleScene scene(fx);
    const std::string &psd = scene.Psd, &project = scene.Project;
    if (!scene.Make("")) QSKIP("ImageMagick's convert cannot write the PSD");
    Import(fx, psd);
    w.focusLayerField->setText("1");
    Leave(w.focusLayerField);
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(StoredFocusRow(project), QString("1"));

    if (!scene.Make("-delete 9")) QSKIP("ImageMagick's convert cannot write the PSD");
    Import(fx, psd);  // the focus the import chooses
    const int chosen = w.Params.FocusRow;
    QVERIFY(chosen >= 2 && chosen <= 8);
    fx.Dialogs.YesNoAnswers.push_back(true);
    fx.Dialogs.FileAnswers.push_back(project);
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(fx.Dialogs.Messages(),
             std::vector<std::string>{
                 "The total number of layers is wrong! The project was saved for 9 layers, the "
                 "document has 8. The settings of its bottom 8 layers go to the document's "
                 "layers, counted from the bottom; what it stored for its top layer is dropped. "
                 "Its focus row 1 names a layer the document does not have; the focus stays on "
                 "row " +
                 std::to_string(chosen) + "."});
    QCOMPARE(w.focusLayerField->text(), QString::number(chosen));
    QCOMPARE(w.Params.FocusRow, chosen);
    QCOMPARE(Column(w, 0), RowNumbers(8, chosen));
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(StoredFocusRow(project), QString::number(chosen));
  }

  // Import settings given a named pipe: the file exists, so the message names it and says what
  // it is, and nothing waits for a writer.
  void importSettingsOfAPipeNamesIt() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    Import(fx, CopyFiveLayers(fx, "work"));
    const std::string pipe = fx.Root() + "/work/pipe.rimo2";
    QCOMPARE(mkfifo(pipe.c_str(), 0600), 0);
    fx.Dialogs.FileAnswers.push_back(pipe);
    ImportSettings(w);
    QCOMPARE(fx.Dialogs.Messages(),
             std::vector<std::string>{"The file \"" + pipe +
                                      "\" is not a regular file (a folder, a named pipe or a "
                                      "device)."});
    QVERIFY(fx.Dialogs.Errors().empty());
    // One whose name holds a line break and a right-to-left override is named on one line, as
    // it is.
    const std::string odd = fx.Root() + "/work/two\nlines\u202eexe.rimo2";
    QCOMPARE(mkfifo(odd.c_str(), 0600), 0);
    fx.Dialogs.FileAnswers.push_back(odd);
    ImportSettings(w);
    QCOMPARE(fx.Dialogs.Messages().back(),
             "The file \"" + fx.Root() +
                 "/work/two\\x0Alines\\xE2\\x80\\xAEexe.rimo2\" is not a regular file (a folder, "
                 "a named pipe or a device).");
    // A missing one keeps its old message.
    fx.Dialogs.FileAnswers.push_back(fx.Root() + "/work/none.rimo2");
    ImportSettings(w);
    QCOMPARE(fx.Dialogs.Messages().back(), std::string("The file not found!"));
  }

  // A project whose line 1 is 4,000 bytes 0x80 names no PSD that is there: the message names
  // what was looked for by the start of its path and the end of its name, in a few hundred
  // bytes.
  void aLineOneOfThousandsOfBytesIsNamedShort() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    const std::string folder = fx.Root() + "/lonely/";
    WriteFile(folder + "pic.rimo2", ProjectHead(std::string(4000, '\x80') + ".psd", 5));
    fx.Dialogs.FileAnswers.push_back(folder + "pic.rimo2");
    OpenProject(w);
    QCOMPARE(fx.Dialogs.Messages().size(), size_t{1});
    const std::string shown = fx.Dialogs.Messages().back();
    QVERIFY2(shown.size() < 700, std::to_string(shown.size()).c_str());
    // The path's first 40 characters, the folder's (here ASCII) then stand-ins, and its last 100.
    std::string want = "Can not found the specified psd file!\n" + folder.substr(0, 40);
    for (size_t i = folder.size(); i < 40; ++i) want += "\\x80";
    want += "\u2026";
    for (int i = 0; i < 96; ++i) want += "\\x80";
    want += ".psd";
    QCOMPARE(shown, want);
    QVERIFY(!w.Doc.PsdLoaded);
  }

  // A PSD whose name holds a line break imports, but its project could not be read back (the
  // project stores the path on its first line): Save project and Export settings refuse it and
  // write nothing.
  void aPsdNameWithALineBreakIsNotSavedAsAProject() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    const std::string folder = fx.Root() + "/odd";
    std::filesystem::create_directories(folder);
    const std::string psd = folder + "/two\nlines.psd";
    std::filesystem::copy_file(Data("im_five_layers_1600.psd"), psd);
    Import(fx, psd);
    SaveProject(w);
    fx.Dialogs.FileAnswers.push_back(folder + "/exported.rimo2");
    ExportSettings(w);
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{2});
    for (const std::string& e : fx.Dialogs.Errors()) {
      QVERIFY2(e.rfind("The project cannot be saved: ", 0) == 0, e.c_str());
      QVERIFY2(e.find("line break") != std::string::npos, e.c_str());
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    QCOMPARE(names, std::vector<std::string>{"two\nlines.psd"});
  }

  // A project read while the DrawLine tab shows a layer: the editor works on the new paths.
  void readingWhileThePathEditorIsShown() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    fx.ShowActive();
    const std::string psd = CopyFiveLayers(fx, "work");
    Import(fx, psd);
    w.Doc.PathsByLayer = SomePaths();
    SaveProject(w);
    w.Doc.PathsByLayer.clear();
    w.layerTable->SetCurrentCell(2, 2);  // layer 3
    w.pageTabs->setCurrentWidget(w.drawLinePage);
    QCOMPARE(w.Ctl.CurrentLayer, 3);
    QVERIFY(w.EditPaths() != nullptr);
    QVERIFY(*w.EditPaths() == LayerPaths(kDepthLevels));
    ImportDefaultSettings(w);
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(w.EditPaths(), &w.Doc.PathsByLayer[3]);
    QVERIFY(*w.EditPaths() == SomePaths()[3]);
  }
};

LENTORA_APP_TEST(ProjectTest)
#include "project_test.moc"
