// Project files as the user meets them: a project saved beside its PSD and opened again over
// another document, the question before that, the PSD found beside a moved project, Import and
// Export settings, Import default settings by its shortcut, and the messages of the error cases.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <filesystem>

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

QStringList Column(MainWindow& f, int col) {
  QStringList out;
  for (int r = 1; r < f.layerTable->RowCount(); ++r) out << f.layerTable->Cells(col, r);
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
void MakeChanges(MainWindow& f) {
  f.lpiField->setText("50");
  f.focusLayerField->setText("2");
  f.depthField->setText("1.5");
  f.outputDpiBox->setCurrentText("720");
  f.outputWidthField->setText("21");
  f.outputHeightField->setText("14.25");  // as the user may type it: no longer 21 / aspect ratio
  f.verticalScaleField->setText("3");
  f.colourModeBox->setCurrentIndex(1);
  const QStringList offsets{"-80", "-40", "0", "45", "90"};
  for (int r = 1; r <= 5; ++r) f.layerTable->SetCells(2, r, offsets[r - 1]);
  f.Doc.Layers[1].BaseLevel = 3;
  f.Doc.Layers[1].Smooth = 9;
  f.Doc.Layers[1].Depth = 25000;
  f.Doc.Layers[3].BaseLevel = 12;
  f.Doc.Layers[3].Smooth = 2;
  f.Doc.Layers[3].Depth = -5000;
  f.Doc.PathsByLayer = SomePaths();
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
    MainWindow& f = fx.MakeForm();
    const std::string psd = CopyFiveLayers(fx, "work");
    Import(fx, psd);
    MakeChanges(f);
    const int shown = static_cast<int>(fx.Dialogs.Log.size());
    SaveProject(f);
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(static_cast<int>(fx.Dialogs.Log.size()), shown);  // no dialog, no message
    const std::string project = fx.Root() + "/work/pic.rimo2";
    QVERIFY(FileExists(project));
    QVERIFY(ReadFile(project).rfind(psd + "\r\n 5.00000000000000E+0001 7 2  1.5", 0) == 0);

    // Another document, then Open project over it.
    Import(fx, Data("im_rgb_rle.psd"));
    const int beeps = fx.Dialogs.Beeps;
    fx.Dialogs.YesNoAnswers.push_back(true);
    fx.Dialogs.FileAnswers.push_back(project);
    OpenProject(f);
    QVERIFY(fx.Dialogs.Errors().empty());
    const auto& question = fx.Dialogs.Log.at(fx.Dialogs.Log.size() - 2);
    QCOMPARE(question.kind, ScriptedDialogs::Kind::Question);
    QCOMPARE(question.text, std::string("continue?"));
    QCOMPARE(question.title, std::string("Confirm"));
    const FileDialogRequest& asked = fx.Dialogs.Log.back().request;
    QCOMPARE(asked.InitialDir, fx.ProgramDir() + "/sample");
    QCOMPARE(asked.Filter, std::string("rimo2;rimo|*.rimo2;*.rimo|rimo2|*.rimo2|rimo|*.rimo"));

    QCOMPARE(f.Doc.PsdFileName, psd);
    QCOMPARE(f.Doc.LayerCount, uint16_t{5});
    QCOMPARE(f.lpiField->text(), QString("50"));
    QCOMPARE(f.focusLayerField->text(), QString("2"));
    QCOMPARE(f.depthField->text(), QString("1.5"));
    QCOMPARE(f.Params.GlobalDepth, Fixed{15000});
    QCOMPARE(f.Params.Lpi, Fixed{500000});
    QCOMPARE(f.Params.FocusRow, 2);
    QCOMPARE(f.outputDpiBox->currentText(), QString("720"));
    QCOMPARE(f.Params.OutDpi, Fixed{7200000});
    QCOMPARE(f.outputWidthField->text(), QString("21"));
    QCOMPARE(f.outputHeightField->text(), QString("14.25"));
    QCOMPARE(f.Params.OutHeightCm, Fixed{142500});
    QCOMPARE(f.verticalScaleField->text(), QString("3"));
    QCOMPARE(f.colourModeBox->currentIndex(), 1);
    QCOMPARE(Column(f, 2), (QStringList{"-80", "-40", "0", "45", "90"}));
    QCOMPARE(Column(f, 0), (QStringList{"1", "2 <F>", "3", "4", "5"}));
    QCOMPARE(Column(f, 1), (QStringList{"", "+", "", "+", ""}));
    QCOMPARE(f.Doc.Layers[1].BaseLevel, uint8_t{3});
    QCOMPARE(f.Doc.Layers[1].Smooth, uint8_t{9});
    QCOMPARE(f.Doc.Layers[1].Depth, Fixed{25000});
    QCOMPARE(f.Doc.Layers[3].Depth, Fixed{-5000});
    QCOMPARE(f.Doc.Layers[0].Depth, Fixed{10000});
    QCOMPARE(f.Doc.Layers[1].Kind, kKindDrawnStale);
    QCOMPARE(f.Doc.Layers[3].Kind, kKindDrawnStale);
    QCOMPARE(f.Doc.Layers[2].Kind, kKindOrdinary);
    const DocumentPaths expected = SomePaths();
    QCOMPARE(f.Doc.PathsByLayer.size(), size_t{5});
    QVERIFY(f.Doc.PathsByLayer[1] == expected[1]);
    QVERIFY(f.Doc.PathsByLayer[3] == expected[3]);
    QVERIFY(f.Doc.PathsByLayer[0] == LayerPaths(kDepthLevels));
    QCOMPARE(f.windowTitle(), QString("Lentora 10.1.3    pic.psd    pic.rimo2"));
    QCOMPARE(fx.Dialogs.Beeps, beeps + 2);  // the import's and the command's
    for (QAction* on : {f.saveProjectAction, f.importSettingsAction, f.exportSettingsAction})
      QVERIFY(on->isEnabled());
    QVERIFY(f.saveProjectButton->isEnabled());
    QVERIFY(!f.exportTiffButton->isEnabled());
    QCOMPARE(f.Ctl.SettingsChanged, 1);

    // Saved again, the project is the same file apart from the time of saving.
    const std::string before = ReadFile(project);
    SaveProject(f);
    const std::string after = ReadFile(project);
    auto withoutLine7 = [](const std::string& s) {
      size_t at = 0;
      for (int i = 0; i < 6; ++i) at = s.find("\r\n", at) + 2;
      return s.substr(0, at) + s.substr(s.find("\r\n", at));
    };
    QCOMPARE(withoutLine7(after), withoutLine7(before));
  }

  void answeringNoKeepsTheDocument() {
    AppFixture fx;
    MainWindow& f = fx.MakeForm();
    Import(fx, Data("im_rgb_rle.psd"));
    const int beeps = fx.Dialogs.Beeps;
    const size_t shown = fx.Dialogs.Log.size();
    fx.Dialogs.YesNoAnswers.push_back(false);
    fx.Dialogs.FileAnswers.push_back(fx.Root() + "/never.rimo2");
    OpenProject(f);
    QCOMPARE(fx.Dialogs.Log.size(), shown + 1);  // the question alone
    QCOMPARE(f.Doc.PsdFileName, Data("im_rgb_rle.psd"));
    QCOMPARE(fx.Dialogs.Beeps, beeps);
    QCOMPARE(fx.Dialogs.FileAnswers.size(), size_t{1});
  }

  void noQuestionWithoutDocumentAndACancelledDialogEndsTheCommand() {
    AppFixture fx;
    MainWindow& f = fx.MakeForm();
    fx.Dialogs.FileAnswers.push_back(std::nullopt);
    OpenProject(f, Via::ToolBar);
    QCOMPARE(fx.Dialogs.Log.size(), size_t{1});
    QCOMPARE(fx.Dialogs.Log[0].kind, ScriptedDialogs::Kind::Open);
    QCOMPARE(fx.Dialogs.Beeps, 0);
    for (QAction* off : {f.saveProjectAction, f.importSettingsAction, f.exportSettingsAction})
      QVERIFY(!off->isEnabled());
    QVERIFY(!f.saveProjectButton->isEnabled());
    // Without a document no project command reads or writes anything. Ctrl+F12 finds no
    // project to read, also when a file ".rimo2" lies in the present folder.
    fx.ShowActive();
    SaveProject(f);
    ImportSettings(f);
    ExportSettings(f);
    QCOMPARE(fx.Dialogs.Log.size(), size_t{1});
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(fx.Root());
    WriteFile(fx.Root() + "/.rimo2", ProjectHead("pic.psd", 0));
    const QString depth = f.depthField->text(), title = f.windowTitle();
    QTest::keyClick(&f, Qt::Key_F12, Qt::ControlModifier);
    std::filesystem::current_path(before);
    QCOMPARE(fx.Dialogs.Messages(), std::vector<std::string>{"The file not found!"});
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(f.depthField->text(), depth);
    QCOMPARE(f.windowTitle(), title);
  }

  void findsThePsdBesideAMovedProject() {
    AppFixture fx;
    MainWindow& f = fx.MakeForm();
    CopyFiveLayers(fx, "moved");
    std::string text = ProjectHead("C:\\old\\pic.psd", 5);
    for (int i = 0; i < 5; ++i) text += std::to_string(10 * i) + "\r\n";
    WriteFile(fx.Root() + "/moved/pic.rimo2", text);
    fx.Dialogs.FileAnswers.push_back(fx.Root() + "/moved/pic.rimo2");
    OpenProject(f);
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(f.Doc.PsdFileName, fx.Root() + "/moved/pic.psd");
    QCOMPARE(Column(f, 2), (QStringList{"40", "30", "20", "10", "0"}));
    QCOMPARE(f.lpiField->text(), QString("60"));
    QCOMPARE(f.outputDpiBox->currentText(), QString("360"));
    QCOMPARE(f.verticalScaleField->text(), QString("2"));
    QCOMPARE(f.colourModeBox->currentIndex(), 0);
    QCOMPARE(Column(f, 0), (QStringList{"1", "2", "3", "4 <F>", "5"}));

    // A project whose PSD is not in its folder leaves the document as it was.
    WriteFile(fx.Root() + "/lonely/pic.rimo2", ProjectHead("/elsewhere/missing.psd", 5));
    fx.Dialogs.YesNoAnswers.push_back(true);
    fx.Dialogs.FileAnswers.push_back(fx.Root() + "/lonely/pic.rimo2");
    OpenProject(f);
    QCOMPARE(fx.Dialogs.Messages().back(), std::string("Can not found the specified psd file!"));
    QCOMPARE(f.Doc.PsdFileName, fx.Root() + "/moved/pic.psd");
    QCOMPARE(Column(f, 2), (QStringList{"40", "30", "20", "10", "0"}));

    // A name typed into the dialog that does not exist: the platform's error, nothing imported.
    fx.Dialogs.YesNoAnswers.push_back(true);
    fx.Dialogs.FileAnswers.push_back(fx.Root() + "/moved/none.rimo2");
    OpenProject(f);
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{1});
    QCOMPARE(f.Doc.PsdFileName, fx.Root() + "/moved/pic.psd");
  }

  void exportAndImportSettings() {
    AppFixture fx;
    MainWindow& f = fx.MakeForm();
    const std::string psd = CopyFiveLayers(fx, "work");
    Import(fx, psd);
    MakeChanges(f);
    const std::string exported = fx.Root() + "/other/exported.rimo2";
    std::filesystem::create_directories(fx.Root() + "/other");
    fx.Dialogs.FileAnswers.push_back(exported);
    ExportSettings(f);
    const FileDialogRequest& saveAsked = fx.Dialogs.Log.back().request;
    QCOMPARE(saveAsked.FileName, fx.Root() + "/work/pic.rimo2");
    QCOMPARE(saveAsked.Filter, std::string("rimo2|*.rimo2"));
    QCOMPARE(saveAsked.DefaultExt, std::string("*.rimo2"));
    QVERIFY(!saveAsked.OverwritePrompt);
    QVERIFY(FileExists(exported));

    // The same PSD imported afresh, then the exported settings: no import, the PSD stays.
    Import(fx, psd);
    QCOMPARE(Column(f, 1), (QStringList{"", "", "", "", ""}));
    const int beeps = fx.Dialogs.Beeps;
    fx.Dialogs.FileAnswers.push_back(exported);
    ImportSettings(f);
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(fx.Dialogs.Log.back().request.FileName, fx.Root() + "/work/pic.rimo2");
    QCOMPARE(f.Doc.PsdFileName, psd);
    QCOMPARE(fx.Dialogs.Beeps, beeps);
    QCOMPARE(f.lpiField->text(), QString("50"));
    QCOMPARE(Column(f, 2), (QStringList{"-80", "-40", "0", "45", "90"}));
    QCOMPARE(Column(f, 1), (QStringList{"", "+", "", "+", ""}));
    QVERIFY(f.Doc.PathsByLayer[3] == SomePaths()[3]);
    QCOMPARE(f.windowTitle(), QString("Lentora 10.1.3    pic.psd    exported.rimo2"));
  }

  void importDefaultSettingsByItsShortcut() {
    AppFixture fx;
    MainWindow& f = fx.MakeForm();
    fx.ShowActive();
    const std::string psd = CopyFiveLayers(fx, "work");
    Import(fx, psd);
    QTest::keyClick(&f, Qt::Key_F12, Qt::ControlModifier);
    QCOMPARE(fx.Dialogs.Messages(), std::vector<std::string>{"The file not found!"});

    std::string text = ProjectHead(psd, 5);
    for (int i = 0; i < 5; ++i) text += "7\r\n";
    WriteFile(fx.Root() + "/work/pic.rimo2", text);
    const size_t shown = fx.Dialogs.Log.size();
    QTest::keyClick(&f, Qt::Key_F12, Qt::ControlModifier);
    QCOMPARE(fx.Dialogs.Log.size(), shown);  // no dialog
    QCOMPARE(Column(f, 2), (QStringList{"7", "7", "7", "7", "7"}));
    QCOMPARE(f.depthField->text(), QString("2"));

    // The depth is taken without the range rule: 50 shows as 50, the depth in use is 2.0.
    text.replace(text.find(" 4  2.0"), 7, " 4  50");
    WriteFile(fx.Root() + "/work/pic.rimo2", text);
    QTest::keyClick(&f, Qt::Key_F12, Qt::ControlModifier);
    QCOMPARE(f.depthField->text(), QString("50"));
    QCOMPARE(f.Params.GlobalDepth, Fixed{20000});
  }

  void messagesOfTheErrorCases() {
    AppFixture fx;
    MainWindow& f = fx.MakeForm();
    const std::string psd = CopyFiveLayers(fx, "work");
    Import(fx, psd);
    const QString title = f.windowTitle();
    const std::string project = fx.Root() + "/work/pic.rimo2";

    // A stored layer count other than the document's: the message, then the file is read.
    std::string text = ProjectHead(psd, 4);
    for (int i = 0; i < 5; ++i) text += "5\r\n";
    WriteFile(project, text);
    ImportDefaultSettings(f);
    QCOMPARE(fx.Dialogs.Messages().back(), std::string("The total number of layers is wrong!"));
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(Column(f, 2), (QStringList{"5", "5", "5", "5", "5"}));

    // Text that is not a number: the platform's error; what was read before it stays, the
    // caption stays.
    f.setWindowTitle(title);
    WriteFile(project, ProjectHead(psd, 5) + "1\r\n2\r\nx\r\n4\r\n5\r\n");
    ImportDefaultSettings(f);
    QCOMPARE(fx.Dialogs.Errors(),
             std::vector<std::string>{"The project file \"" + project +
                                      "\" is damaged: Invalid numeric input: 'x'"});
    QCOMPARE(Column(f, 2), (QStringList{"5", "5", "5", "2", "1"}));
    QCOMPARE(f.lpiField->text(), QString("60"));
    QCOMPARE(f.windowTitle(), title);

    // A field of the window that is not a number: the old project stays as it was.
    const std::string old = ReadFile(project);
    f.lpiField->setText("abc");
    SaveProject(f);
    QCOMPARE(fx.Dialogs.Errors().back(), std::string("'abc' is not a valid floating point value"));
    QCOMPARE(ReadFile(project), old);
    f.lpiField->setText("60");
    f.layerTable->SetCells(2, 3, "1.5");
    SaveProject(f);
    QCOMPARE(fx.Dialogs.Errors().back(), std::string("'1.5' is not a valid integer value"));
    QCOMPARE(ReadFile(project), old);
  }

  // A project cut short inside its records: reported by name, and the window stays as it was.
  void aProjectCutShortChangesNothing() {
    AppFixture fx;
    MainWindow& f = fx.MakeForm();
    const std::string psd = CopyFiveLayers(fx, "work");
    Import(fx, psd);
    const std::string project = fx.Root() + "/work/pic.rimo2";
    WriteFile(project, ProjectHead(psd, 5) + "1\r\n2\r\n3\r\n4\r\n5\r\n7 5  1.0\r\n7 5\r\n");
    f.depthField->setText("3.5");
    const QStringList offsets = Column(f, 2);
    const QString lpi = f.lpiField->text();
    const Fixed depth = f.Params.GlobalDepth;
    f.Doc.Layers[0].BaseLevel = 3;
    ImportDefaultSettings(f);
    QCOMPARE(
        fx.Dialogs.Errors(),
        std::vector<std::string>{"The project file \"" + project +
                                 "\" is damaged: it ends inside the depth settings of layer 2."});
    QVERIFY(fx.Dialogs.Messages().empty());
    QCOMPARE(Column(f, 2), offsets);
    QCOMPARE(f.lpiField->text(), lpi);
    QCOMPARE(f.depthField->text(), QString("3.5"));
    QCOMPARE(f.Params.GlobalDepth, depth);
    QCOMPARE(int(f.Doc.Layers[0].BaseLevel), 3);  // the first layer line is not taken either
  }

  // A project read while the DrawLine tab shows a layer: the editor works on the new paths.
  void readingWhileThePathEditorIsShown() {
    AppFixture fx;
    MainWindow& f = fx.MakeForm();
    fx.ShowActive();
    const std::string psd = CopyFiveLayers(fx, "work");
    Import(fx, psd);
    f.Doc.PathsByLayer = SomePaths();
    SaveProject(f);
    f.Doc.PathsByLayer.clear();
    f.layerTable->SetCurrentCell(2, 2);  // layer 3
    f.pageTabs->setCurrentWidget(f.drawLinePage);
    QCOMPARE(f.Ctl.CurrentLayer, 3);
    QVERIFY(f.EditPaths() != nullptr);
    QVERIFY(*f.EditPaths() == LayerPaths(kDepthLevels));
    ImportDefaultSettings(f);
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(f.EditPaths(), &f.Doc.PathsByLayer[3]);
    QVERIFY(*f.EditPaths() == SomePaths()[3]);
  }
};

LENTORA_APP_TEST(ProjectTest)
#include "project_test.moc"
