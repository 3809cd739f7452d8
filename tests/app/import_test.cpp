// Import psd from the dialog to the fitted first composite, a second smaller import, and a broken
// file that leaves a window without a document.
#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>

#include "app/export/dot_mask_window_ui.h"
#include "app/platform/dialogs_ui.h"
#include "app/widgets.h"
#include "app_fixture.h"
#include "platform/cursor.h"
#include "shared/work_files.h"
#include "window_commands.h"

using namespace lentora;
using namespace lentora::test;

namespace {

// Joins a file name onto the LENTORA_TEST_DATA folder.
std::string Data(const char* name) {
  return std::string(LENTORA_TEST_DATA) + "/" + name;
}

// Collects one column of the layer table. It starts at row 1 because row 0 holds the captions, so
// with five layers the list has five entries.
QStringList Column(MainWindow& w, int col) {
  QStringList out;
  for (int r = 1; r < w.layerTable->RowCount(); ++r) out << w.layerTable->Cells(col, r);
  return out;
}

// Makes the picture area's client 655 x 606.
void SizePictureArea(AppFixture& fx) {
  MainWindow& w = fx.Window();
  fx.ShowActive();
  const int frame = w.pictureArea->frameWidth();
  // The fixed size adds the frame width on both sides, which leaves the client exactly 655 x 606.
  // The picture view geometry checked in importsFiveLayers depends on this size.
  w.pictureArea->setFixedSize(655 + 2 * frame, 606 + 2 * frame);
  // QTRY_COMPARE waits until the resize has been applied before the caller imports.
  QTRY_COMPARE(w.pictureArea->ClientWidth(), 655);
  QTRY_COMPARE(w.pictureArea->ClientHeight(), 606);
}

// Imports a file from the test data folder through the fixture, which answers the open dialog with
// that path.
void Import(AppFixture& fx, const char* file) {
  ImportPsd(fx, Data(file));
}

}  // namespace

class ImportTest : public QObject {
  Q_OBJECT

 private slots:
  // A full import of a five-layer, 1600-pixel-wide PSD. It checks the dialog request, the layer
  // table, the focus, the fitted preview, the status panels, the export file names, which controls
  // are enabled, and the layer defaults.
  void importsFiveLayers() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    SizePictureArea(fx);
    // These controls are switched on beforehand so that the checks further down show the import
    // switching them off again.
    w.exportTiffButton->setEnabled(true);  // as an earlier preview leaves them
    w.glassesButton->setEnabled(true);
    w.exportGifAction->setEnabled(true);
    w.exportPsdAction->setEnabled(true);
    // With a sample folder beside the program, the open dialog starts in it.
    std::filesystem::create_directories(fx.ProgramDir() + "/sample");  // the samples shipped
    Import(fx, "im_five_layers_1600.psd");
    QVERIFY(fx.Dialogs.Errors().empty());

    // The first logged request is the import's open dialog; its filter uses the
    // "description|pattern" form.
    const FileDialogRequest& asked = fx.Dialogs.Log.at(0).request;
    QCOMPARE(asked.InitialDir, fx.ProgramDir() + "/sample");
    QCOMPARE(asked.Filter, std::string("Photoshop file|*.psd"));
    QCOMPARE(asked.DefaultExt, std::string("*.psd"));
    QCOMPARE(w.Doc.PsdFileName, Data("im_five_layers_1600.psd"));

    // Offsets run from -67 to 100. Focus layer 3 sits at offset 0 and carries the "<F>" mark, and
    // the group column starts empty.
    QCOMPARE(Column(w, 2), (QStringList{"-67", "-33", "0", "50", "100"}));
    QCOMPARE(Column(w, 0), (QStringList{"1", "2", "3 <F>", "4", "5"}));
    QCOMPARE(Column(w, 1), (QStringList{"", "", "", "", ""}));
    QCOMPARE(w.focusLayerField->text(), QString("3"));
    QCOMPARE(w.Params.FocusRow, 3);
    QCOMPARE(w.Imp.FrontStep, Fixed{333167});
    QCOMPARE(w.Imp.BackStep, Fixed{499750});

    QCOMPARE(w.windowTitle(), QString("Lentora 10.1   im_five_layers_1600.psd"));
    // The 1600-wide picture is fitted into the 655 x 606 client set by SizePictureArea, while the
    // preview bitmap itself is 1200 x 800.
    QCOMPARE(w.pictureView->geometry(), QRect(2, 86, 651, 434));
    QCOMPARE(w.pictureView->Picture().size(), QSize(1200, 800));
    QCOMPARE(w.statusPanels->PanelText(10),
             QString(" Please set 3d parameters\uFF0Cand click the Preview button."));
    QCOMPARE(w.statusPanels->PanelText(5), QString("300"));
    QCOMPARE(w.statusPanels->PanelText(7), QString("RGB"));
    QCOMPARE(w.statusPanels->PanelText(9), QString("5"));
    QVERIFY(w.statusPanels->PanelText(3).contains(" x "));
    // A successful import beeps once. Later tests count beeps to tell how many imports succeeded.
    QCOMPARE(fx.Dialogs.Beeps, 1);
    QVERIFY(!IsHourglassShown());
    QCOMPARE(w.Anim.AppState, 1);
    // Fixed carries four decimal places, so 14995 stands for a width-to-height ratio of 1.4995.
    QCOMPARE(w.Doc.AspectRatio, Fixed{14995});                           // 13.5467 / 9.0339 cm
    QCOMPARE(w.outputHeightField->text(), QString("3.33444481493831"));  // width 5 / 1.4995
    // Each export and project dialog takes the PSD's path with a new extension; the 3D PSD also
    // gets a "_3D" suffix.
    QCOMPARE(w.exportTiffDialog.FileName, Data("im_five_layers_1600.tif"));
    QCOMPARE(w.exportPsdDialog.FileName, Data("im_five_layers_1600_3D.psd"));
    QCOMPARE(w.exportGifDialog.FileName, Data("im_five_layers_1600.gif"));
    QCOMPARE(w.saveProjectDialog.FileName, Data("im_five_layers_1600.rimo2"));

    // After an import, zooming, previewing and saving the project work, while line editing and the
    // outputs wait for a preview.
    for (QToolButton* on : {w.zoomInButton, w.zoomOutButton, w.previewButton, w.saveProjectButton})
      QVERIFY2(on->isEnabled(), qPrintable(on->objectName()));
    for (QToolButton* off :
         {w.undoVertexButton, w.deleteLineButton, w.deleteLevelButton, w.deleteAllLinesButton,
          w.exportTiffButton, w.glassesButton, w.stereoPairButton})
      QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
    for (QAction* on : {w.importSettingsAction, w.exportSettingsAction, w.saveProjectAction})
      QVERIFY(on->isEnabled());
    for (QAction* off : {w.exportTiffAction, w.exportGifAction, w.exportPsdAction})
      QVERIFY(!off->isEnabled());
    QVERIFY(w.rightPanel->isEnabled());
    QVERIFY(w.settingsTabs->isEnabled());
    QVERIFY(w.layerTable->isEnabled());
    QVERIFY(!w.pathToolBar->isVisible());
    QVERIFY(w.drawLineTool->isChecked());
    QCOMPARE(w.pageTabs->currentIndex(), 0);
    // Every layer has its defaults.
    for (const Layer& l : w.Doc.Layers) {
      QCOMPARE(l.Depth, Fixed{10000});
      QCOMPARE(l.Smooth, uint8_t{5});
      QCOMPARE(l.BaseLevel, uint8_t{7});
    }
  }

  // Without a sample folder beside the program the open dialog starts in the user's home with
  // an empty name box; with one, in it; after an import from elsewhere, in that PSD's folder.
  void openDialogStartsInAFolderThatExists() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    auto lastOpen = [&] { return fx.Dialogs.Log.back().request; };
    // A nullopt answer cancels the dialog, so only the request it was opened with is checked.
    fx.Dialogs.FileAnswers.push_back(std::nullopt);
    ImportPsd(w);
    // With no sample folder, the dialog starts in the home folder and its name box is empty.
    QCOMPARE(lastOpen().InitialDir, QDir::homePath().toStdString());
    QCOMPARE(lastOpen().FileName, std::string());

    const std::string sample = fx.ProgramDir() + "/sample";
    std::filesystem::create_directories(sample);
    fx.Dialogs.FileAnswers.push_back(std::nullopt);
    ImportPsd(w);
    QCOMPARE(lastOpen().InitialDir, sample);

    // The sample folder is removed so that the later start folder can only come from the last
    // imported PSD.
    std::filesystem::remove(sample);
    const std::string pictures = fx.Root() + "/pictures";
    std::filesystem::create_directories(pictures);
    std::filesystem::copy_file(std::string(LENTORA_TEST_DATA) + "/im_rgb_raw.psd",
                               pictures + "/im_rgb_raw.psd");
    fx.Dialogs.FileAnswers.push_back(pictures + "/im_rgb_raw.psd");
    ImportPsd(w);
    QVERIFY(fx.Dialogs.Errors().empty());
    fx.Dialogs.FileAnswers.push_back(std::nullopt);
    ImportPsd(w);
    // After an import from the pictures folder, the dialog starts in that folder even when the
    // earlier sample folder is gone.
    QCOMPARE(lastOpen().InitialDir, pictures);
  }

  // Every file dialog shows each filter's patterns once: "Tiff (*.tif)", not
  // "Tiff (*.tif) (*.tif)".
  void fileDialogFiltersShowTheirPatternsOnce() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    // The dot mask window is created only to reach its save dialog's filter.
    DotMaskWindow yd(&w);
    // QtNameFilters turns a dialog's Filter string into Qt name filters; each filter must carry
    // exactly one bracketed pattern list.
    QCOMPARE(QtNameFilters(w.exportTiffDialog.Filter), QStringList{"Tiff (*.tif)"});
    for (const FileDialog* d :
         {&w.openPsdDialog, &w.openProjectDialog, &w.saveProjectDialog, &w.exportTiffDialog,
          &w.exportGifDialog, &w.exportPsdDialog, &yd.saveMaskDialog}) {
      const QStringList filters = QtNameFilters(d->Filter);
      QVERIFY(!filters.isEmpty());
      for (const QString& filter : filters) QVERIFY2(filter.count('(') == 1, qPrintable(filter));
    }
    // A description that names several patterns, such as "rimo2;rimo", lists all of them
    // space-separated inside one bracket.
    QCOMPARE(QtNameFilters(w.openProjectDialog.Filter),
             (QStringList{"rimo2;rimo (*.rimo2 *.rimo)", "rimo2 (*.rimo2)", "rimo (*.rimo)"}));
  }

  // A cancelled open dialog leaves no document, the plain title and no beep.
  void cancelledDialogChangesNothing() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    fx.Dialogs.FileAnswers.push_back(std::nullopt);
    ImportPsd(w);
    QVERIFY(!w.Doc.PsdLoaded);
    QCOMPARE(w.windowTitle(), QString("Lentora 10.1.3"));
    QCOMPARE(fx.Dialogs.Beeps, 0);
  }

  // A smaller document keeps the selected row when it still exists, else its last row is
  // selected; CurrentLayer follows the selection.
  void smallerDocumentBringsTheLayerIntoRange() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    Import(fx, "im_five_layers_1600.psd");
    // SetCurrentCell takes the column first, then the row. Rows map to layers in reverse: with
    // five layers, row 5 is layer 0 and row 2 is layer 5 - 2 = 3.
    w.layerTable->SetCurrentCell(2, 5);
    QCOMPARE(w.Ctl.CurrentLayer, 0);
    w.layerTable->SetCurrentCell(2, 2);
    QCOMPARE(w.Ctl.CurrentLayer, 3);
    // Row 2 still exists in the three-row table, so it stays selected and maps to layer 3 - 2 = 1.
    Import(fx, "im_rgb_rle.psd");
    QCOMPARE(w.Doc.LayerCount, uint16_t{3});
    QCOMPARE(w.layerTable->Row(), 2);
    QCOMPARE(w.Ctl.CurrentLayer, 1);
    Import(fx, "im_five_layers_1600.psd");
    w.layerTable->SetCurrentCell(2, 5);
    // Row 5 no longer exists, so the last row, 3, is selected, which maps to layer 3 - 3 = 0.
    Import(fx, "im_rgb_rle.psd");
    QCOMPARE(w.layerTable->Row(), 3);
    QCOMPARE(w.Ctl.CurrentLayer, 0);
    // Four successful imports give four beeps.
    QCOMPARE(fx.Dialogs.Beeps, 4);
  }

  void brokenFileLeavesAWindowWithoutDocument() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    Import(fx, "im_five_layers_1600.psd");
    // A truncated file read after a good one raises one error naming the file, adds no beep, and
    // clears everything the first import had set up.
    Import(fx, "broken_truncated.psd");
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{1});
    QVERIFY(fx.Dialogs.Errors()[0].find("broken_truncated.psd") != std::string::npos);
    QCOMPARE(fx.Dialogs.Beeps, 1);
    QVERIFY(!w.Doc.PsdLoaded);
    QCOMPARE(w.Doc.LayerCount, uint16_t{0});
    QVERIFY(w.Doc.LayerBitmaps.empty());
    QVERIFY(w.Doc.ComposedBitmap.Empty());
    QCOMPARE(w.layerTable->RowCount(), 1);
    QVERIFY(w.pictureView->Picture().isNull());
    QVERIFY(!IsHourglassShown());
    QCOMPARE(w.windowTitle(), QString("Lentora 10.1.3"));
    QCOMPARE(w.statusPanels->PanelText(10), QString(" Please import *.psd"));
    QCOMPARE(w.Anim.AppState, 0);
    for (QToolButton* off : {w.zoomInButton, w.zoomOutButton, w.previewButton, w.exportTiffButton,
                             w.glassesButton, w.beginLineButton, w.saveProjectButton})
      QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
    for (QAction* off : {w.exportTiffAction, w.exportGifAction, w.exportPsdAction,
                         w.importSettingsAction, w.exportSettingsAction, w.saveProjectAction})
      QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
    QVERIFY(!w.rightPanel->isEnabled());
    // Commands that need a document do nothing now.
    w.layerViewChoice->SetItemIndex(1);
    w.layerViewChoice->SetItemIndex(0);
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{1});
    // And the next import works again.
    Import(fx, "im_five_layers_1600.psd");
    QCOMPARE(w.Doc.LayerCount, uint16_t{5});
    QCOMPARE(fx.Dialogs.Beeps, 2);
  }

  // An empty folder in a work file's place (the work folder's emptying leaves folders alone) goes
  // and the import works; one that holds something stops the import with a message naming it.
  void aFolderInAWorkFilesPlace() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    // LayerFile gives the path of layer 1's work file. An empty folder placed there is replaced by
    // the file during the import.
    const std::string layer = LayerFile(w.Doc.WorkDir, 1);
    std::filesystem::create_directory(layer);
    Import(fx, "im_five_layers_1600.psd");
    QCOMPARE(fx.Dialogs.Errors(), std::vector<std::string>{});
    QCOMPARE(w.Doc.LayerCount, uint16_t{5});
    QVERIFY(std::filesystem::is_regular_file(layer));

    std::filesystem::remove(layer);
    // A folder that holds a file stands in the work file's place. The import must stop with a
    // message naming the path and leave the folder's content untouched.
    WriteFile(layer + "/kept.txt", "k");
    Import(fx, "im_five_layers_1600.psd");
    QCOMPARE(fx.Dialogs.Errors(),
             std::vector<std::string>{"Cannot create file \"" + layer +
                                      "\": a folder that is not empty is in its place."});
    QVERIFY(!w.Doc.PsdLoaded);
    QCOMPARE(ReadFile(layer + "/kept.txt"), std::string("k"));
  }

  void missingFileIsReported() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    // A chosen path that does not exist, reached through the toolbar button, gives one error and
    // no document.
    fx.Dialogs.FileAnswers.push_back(fx.Root() + "/nowhere.psd");
    // The button is enabled first so that the toolbar route can reach the command.
    w.importPsdButton->setEnabled(true);
    ImportPsd(w, Via::ToolBar);
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{1});
    QVERIFY(!w.Doc.PsdLoaded);
  }
};

LENTORA_APP_TEST(ImportTest)
#include "import_test.moc"
