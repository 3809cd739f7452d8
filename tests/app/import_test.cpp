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
#include "window_commands.h"

using namespace lentora;
using namespace lentora::test;

namespace {

std::string Data(const char* name) {
  return std::string(LENTORA_TEST_DATA) + "/" + name;
}

QStringList Column(MainWindow& f, int col) {
  QStringList out;
  for (int r = 1; r < f.layerTable->RowCount(); ++r) out << f.layerTable->Cells(col, r);
  return out;
}

// Makes the picture area's client 655 x 606.
void SizePictureArea(AppFixture& fx) {
  MainWindow& f = fx.Form();
  fx.ShowActive();
  const int frame = f.pictureArea->frameWidth();
  f.pictureArea->setFixedSize(655 + 2 * frame, 606 + 2 * frame);
  QTRY_COMPARE(f.pictureArea->ClientWidth(), 655);
  QTRY_COMPARE(f.pictureArea->ClientHeight(), 606);
}

void Import(AppFixture& fx, const char* file) {
  ImportPsd(fx, Data(file));
}

}  // namespace

class ImportTest : public QObject {
  Q_OBJECT

 private slots:
  void importsFiveLayers() {
    AppFixture fx;
    MainWindow& f = fx.MakeForm();
    SizePictureArea(fx);
    f.exportTiffButton->setEnabled(true);  // as an earlier preview leaves them
    f.glassesButton->setEnabled(true);
    f.exportGifAction->setEnabled(true);
    f.exportPsdAction->setEnabled(true);
    std::filesystem::create_directories(fx.ProgramDir() + "/sample");  // the samples shipped
    Import(fx, "im_five_layers_1600.psd");
    QVERIFY(fx.Dialogs.Errors().empty());

    const FileDialogRequest& asked = fx.Dialogs.Log.at(0).request;
    QCOMPARE(asked.InitialDir, fx.ProgramDir() + "/sample");
    QCOMPARE(asked.Filter, std::string("Photoshop file|*.psd"));
    QCOMPARE(asked.DefaultExt, std::string("*.psd"));
    QCOMPARE(f.Doc.PsdFileName, Data("im_five_layers_1600.psd"));

    QCOMPARE(Column(f, 2), (QStringList{"-67", "-33", "0", "50", "100"}));
    QCOMPARE(Column(f, 0), (QStringList{"1", "2", "3 <F>", "4", "5"}));
    QCOMPARE(Column(f, 1), (QStringList{"", "", "", "", ""}));
    QCOMPARE(f.focusLayerField->text(), QString("3"));
    QCOMPARE(f.Params.FocusRow, 3);
    QCOMPARE(f.Imp.FrontStep, Fixed{333167});
    QCOMPARE(f.Imp.BackStep, Fixed{499750});

    QCOMPARE(f.windowTitle(), QString("Lentora 10.1   im_five_layers_1600.psd"));
    QCOMPARE(f.pictureView->geometry(), QRect(2, 86, 651, 434));
    QCOMPARE(f.pictureView->Picture().size(), QSize(1200, 800));
    QCOMPARE(f.statusPanels->PanelText(10),
             QString(" Please set 3d parameters\uFF0Cand click the Preview button."));
    QCOMPARE(f.statusPanels->PanelText(5), QString("300"));
    QCOMPARE(f.statusPanels->PanelText(7), QString("RGB"));
    QCOMPARE(f.statusPanels->PanelText(9), QString("5"));
    QVERIFY(f.statusPanels->PanelText(3).contains(" x "));
    QCOMPARE(fx.Dialogs.Beeps, 1);
    QVERIFY(!IsHourglassShown());
    QCOMPARE(f.Anim.AppState, 1);
    QCOMPARE(f.Doc.AspectRatio, Fixed{14995});                           // 13.5467 / 9.0339 cm
    QCOMPARE(f.outputHeightField->text(), QString("3.33444481493831"));  // width 5 / 1.4995
    QCOMPARE(f.exportTiffDialog.FileName, Data("im_five_layers_1600.tif"));
    QCOMPARE(f.exportPsdDialog.FileName, Data("im_five_layers_1600_3D.psd"));
    QCOMPARE(f.exportGifDialog.FileName, Data("im_five_layers_1600.gif"));
    QCOMPARE(f.saveProjectDialog.FileName, Data("im_five_layers_1600.rimo2"));

    for (QToolButton* on : {f.zoomInButton, f.zoomOutButton, f.previewButton, f.saveProjectButton})
      QVERIFY2(on->isEnabled(), qPrintable(on->objectName()));
    for (QToolButton* off :
         {f.undoVertexButton, f.deleteLineButton, f.deleteLevelButton, f.deleteAllLinesButton,
          f.exportTiffButton, f.glassesButton, f.stereoPairButton})
      QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
    for (QAction* on : {f.importSettingsAction, f.exportSettingsAction, f.saveProjectAction})
      QVERIFY(on->isEnabled());
    for (QAction* off : {f.exportTiffAction, f.exportGifAction, f.exportPsdAction})
      QVERIFY(!off->isEnabled());
    QVERIFY(f.rightPanel->isEnabled());
    QVERIFY(f.settingsTabs->isEnabled());
    QVERIFY(f.layerTable->isEnabled());
    QVERIFY(!f.pathToolBar->isVisible());
    QVERIFY(f.drawLineTool->isChecked());
    QCOMPARE(f.pageTabs->currentIndex(), 0);
    // Every layer has its defaults.
    for (const Layer& l : f.Doc.Layers) {
      QCOMPARE(l.Depth, Fixed{10000});
      QCOMPARE(l.Smooth, uint8_t{5});
      QCOMPARE(l.BaseLevel, uint8_t{7});
    }
  }

  // Without a sample folder beside the program the open dialog starts in the user's home with
  // an empty name box; with one, in it; after an import from elsewhere, in that PSD's folder.
  void openDialogStartsInAFolderThatExists() {
    AppFixture fx;
    MainWindow& f = fx.MakeForm();
    auto lastOpen = [&] { return fx.Dialogs.Log.back().request; };
    fx.Dialogs.FileAnswers.push_back(std::nullopt);
    ImportPsd(f);
    QCOMPARE(lastOpen().InitialDir, QDir::homePath().toStdString());
    QCOMPARE(lastOpen().FileName, std::string());

    const std::string sample = fx.ProgramDir() + "/sample";
    std::filesystem::create_directories(sample);
    fx.Dialogs.FileAnswers.push_back(std::nullopt);
    ImportPsd(f);
    QCOMPARE(lastOpen().InitialDir, sample);

    std::filesystem::remove(sample);
    const std::string pictures = fx.Root() + "/pictures";
    std::filesystem::create_directories(pictures);
    std::filesystem::copy_file(std::string(LENTORA_TEST_DATA) + "/im_rgb_raw.psd",
                               pictures + "/im_rgb_raw.psd");
    fx.Dialogs.FileAnswers.push_back(pictures + "/im_rgb_raw.psd");
    ImportPsd(f);
    QVERIFY(fx.Dialogs.Errors().empty());
    fx.Dialogs.FileAnswers.push_back(std::nullopt);
    ImportPsd(f);
    QCOMPARE(lastOpen().InitialDir, pictures);
  }

  // Every file dialog shows each filter's patterns once: "Tiff (*.tif)", not
  // "Tiff (*.tif) (*.tif)".
  void fileDialogFiltersShowTheirPatternsOnce() {
    AppFixture fx;
    MainWindow& f = fx.MakeForm();
    DotMaskWindow yd(&f);
    QCOMPARE(QtNameFilters(f.exportTiffDialog.Filter), QStringList{"Tiff (*.tif)"});
    for (const FileDialog* d :
         {&f.openPsdDialog, &f.openProjectDialog, &f.saveProjectDialog, &f.exportTiffDialog,
          &f.exportGifDialog, &f.exportPsdDialog, &yd.saveMaskDialog}) {
      const QStringList filters = QtNameFilters(d->Filter);
      QVERIFY(!filters.isEmpty());
      for (const QString& filter : filters) QVERIFY2(filter.count('(') == 1, qPrintable(filter));
    }
    QCOMPARE(QtNameFilters(f.openProjectDialog.Filter),
             (QStringList{"rimo2;rimo (*.rimo2 *.rimo)", "rimo2 (*.rimo2)", "rimo (*.rimo)"}));
  }

  void cancelledDialogChangesNothing() {
    AppFixture fx;
    MainWindow& f = fx.MakeForm();
    fx.Dialogs.FileAnswers.push_back(std::nullopt);
    ImportPsd(f);
    QCOMPARE(f.Doc.PsdLoaded, 0);
    QCOMPARE(f.windowTitle(), QString("Lentora 10.1.3"));
    QCOMPARE(fx.Dialogs.Beeps, 0);
  }

  // A smaller document keeps the selected row when it still exists, else its last row is
  // selected; CurrentLayer follows the selection.
  void smallerDocumentBringsTheLayerIntoRange() {
    AppFixture fx;
    MainWindow& f = fx.MakeForm();
    Import(fx, "im_five_layers_1600.psd");
    f.layerTable->SetCurrentCell(2, 5);
    QCOMPARE(f.Ctl.CurrentLayer, 0);
    f.layerTable->SetCurrentCell(2, 2);
    QCOMPARE(f.Ctl.CurrentLayer, 3);
    Import(fx, "im_rgb_rle.psd");
    QCOMPARE(f.Doc.LayerCount, uint16_t{3});
    QCOMPARE(f.layerTable->Row(), 2);
    QCOMPARE(f.Ctl.CurrentLayer, 1);
    Import(fx, "im_five_layers_1600.psd");
    f.layerTable->SetCurrentCell(2, 5);
    Import(fx, "im_rgb_rle.psd");
    QCOMPARE(f.layerTable->Row(), 3);
    QCOMPARE(f.Ctl.CurrentLayer, 0);
    QCOMPARE(fx.Dialogs.Beeps, 4);
  }

  void brokenFileLeavesAWindowWithoutDocument() {
    AppFixture fx;
    MainWindow& f = fx.MakeForm();
    Import(fx, "im_five_layers_1600.psd");
    Import(fx, "broken_truncated.psd");
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{1});
    QVERIFY(fx.Dialogs.Errors()[0].find("broken_truncated.psd") != std::string::npos);
    QCOMPARE(fx.Dialogs.Beeps, 1);
    QCOMPARE(f.Doc.PsdLoaded, 0);
    QCOMPARE(f.Doc.LayerCount, uint16_t{0});
    QVERIFY(f.Doc.LayerBitmaps.empty());
    QVERIFY(f.Doc.ComposedBitmap.Empty());
    QCOMPARE(f.layerTable->RowCount(), 1);
    QVERIFY(f.pictureView->Picture().isNull());
    QVERIFY(!IsHourglassShown());
    QCOMPARE(f.windowTitle(), QString("Lentora 10.1.3"));
    QCOMPARE(f.statusPanels->PanelText(10), QString(" Please import *.psd"));
    QCOMPARE(f.Anim.AppState, 0);
    for (QToolButton* off : {f.zoomInButton, f.zoomOutButton, f.previewButton, f.exportTiffButton,
                             f.glassesButton, f.beginLineButton, f.saveProjectButton})
      QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
    for (QAction* off : {f.exportTiffAction, f.exportGifAction, f.exportPsdAction,
                         f.importSettingsAction, f.exportSettingsAction, f.saveProjectAction})
      QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
    QVERIFY(!f.rightPanel->isEnabled());
    // Commands that need a document do nothing now.
    f.layerViewChoice->SetItemIndex(1);
    f.layerViewChoice->SetItemIndex(0);
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{1});
    // And the next import works again.
    Import(fx, "im_five_layers_1600.psd");
    QCOMPARE(f.Doc.LayerCount, uint16_t{5});
    QCOMPARE(fx.Dialogs.Beeps, 2);
  }

  void missingFileIsReported() {
    AppFixture fx;
    MainWindow& f = fx.MakeForm();
    fx.Dialogs.FileAnswers.push_back(fx.Root() + "/nowhere.psd");
    f.importPsdButton->setEnabled(true);
    ImportPsd(f, Via::ToolBar);
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{1});
    QCOMPARE(f.Doc.PsdLoaded, 0);
  }
};

LENTORA_APP_TEST(ImportTest)
#include "import_test.moc"
