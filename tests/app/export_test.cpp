// Export tiff (the view files and their list, the output parameters, the progress bar, the
// disabled window, errors), Export PSD and Export Gif with their dialogs, the glasses preview and
// the stereo pair.
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QImageReader>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "app/widgets.h"
#include "app_fixture.h"
#include "output/plain_tiff.h"
#include "output/psd_export.h"
#include "output/tiff_export.h"
#include "platform/bmp.h"
#include "platform/cursor.h"
#include "platform/handler_guard.h"
#include "preview_steps.h"
#include "shared/color_mode.h"
#include "shared/work_files.h"
#include "synthesis/layer_shift.h"
#include "window_commands.h"

using namespace lentora;
using namespace lentora::test;

namespace {

// A small output: 1 inch (50 lenses) wide at LPI 50.
void SetOutput(MainWindow& w, const QString& dpi) {
  // LPI is 50 and the width is 2.54 cm, so the output is 50 lenses wide. Fixed values keep four
  // decimals: "50" is stored as 500000 and "2.54" as 25400.
  w.lpiField->setText("50");
  w.outputDpiBox->setCurrentText(dpi);
  w.outputWidthField->setText("2.54");
  w.verticalScaleField->setText("1");
}

// Imports the five-layer fixture and previews it, ready for Export tiff.
MainWindow& Previewed(AppFixture& fx) {
  // Nothing is exported here, so Export PSD stays disabled until a test runs Export tiff itself.
  MainWindow& w = fx.MakeWindow();
  Import(fx, "im_five_layers_1600.psd");
  PreviewAndStop(w);
  return w;
}

// Every output path lies under the fixture's root folder, so each test writes only into its own
// tree.
std::string Out(AppFixture& fx, const std::string& name) {
  return fx.Root() + "/" + name;
}

const FileDialogRequest& LastDialog(AppFixture& fx) {
  // Walks the log from its newest entry back and takes the most recent Save or Open request,
  // skipping entries of other kinds.
  for (auto it = fx.Dialogs.Log.rbegin(); it != fx.Dialogs.Log.rend(); ++it)
    if (it->kind == ScriptedDialogs::Kind::Save || it->kind == ScriptedDialogs::Kind::Open)
      return it->request;
  // A function-local static keeps the returned reference valid when no file dialog was logged; its
  // fields are then default-constructed.
  static FileDialogRequest none;
  return none;
}

}  // namespace

// Each slot builds its own AppFixture, so no window, dialog answer or work file carries over
// between tests.
class ExportTest : public QObject {
  Q_OBJECT

 private slots:
  void exportTiffWritesTheViewsAndInterlaces() {
    AppFixture fx;
    MainWindow& w = Previewed(fx);
    SetOutput(w, "(Auto)");
    std::vector<int> progress;
    bool disabledDuring = false, hourglassDuring = false;
    QObject watch;
    // The lambda runs on every bar change during the export. It records the value and latches
    // whether the window was ever disabled or the hourglass ever shown, because both are gone once
    // ExportTiff returns.
    QObject::connect(w.progressBar, &QProgressBar::valueChanged, &watch, [&](int v) {
      progress.push_back(v);
      disabledDuring = disabledDuring || !w.isEnabled();
      hourglassDuring = hourglassDuring || IsHourglassShown();
    });
    // Beeps is counted from here, so the check after the export sees only the beep that comes from
    // this command.
    const int beeps = fx.Dialogs.Beeps;
    fx.Dialogs.FileAnswers.push_back(Out(fx, "lines.tif"));
    ExportTiff(w, Via::ToolBar);
    QVERIFY(fx.Dialogs.Errors().empty());

    const FileDialogRequest asked = LastDialog(fx);
    QCOMPARE(asked.Title, std::string("Export  Line Tiff"));
    QCOMPARE(asked.Filter, std::string("Tiff (*.tif)|*.tif"));
    QCOMPARE(asked.DefaultExt, std::string("*.tif"));
    // The suggested name comes from the imported PSD with its extension changed, not from the
    // answer queued above.
    QCOMPARE(asked.FileName, Data("im_five_layers_1600.tif"));
    QVERIFY(asked.OverwritePrompt);
    QCOMPARE(w.exportTiffDialog.FileName, Out(fx, "lines.tif"));

    // View 7 first; each view file a full-size PlainTiff at the document's DPI, with its mask.
    std::vector<std::string> want;
    // The expected list runs from view 7 down to view 1, matching the order in which the views are
    // written.
    for (int v = 7; v >= 1; --v) want.push_back(FullViewFile(w.Doc.WorkDir, v));
    QCOMPARE(w.viewFileList, want);
    QCOMPARE(want.front(), w.Doc.WorkDir + "vwd007.gjs");
    for (int v = 1; v <= 7; ++v) {
      const TiffInfo info = ReadTiffInfo(FullViewFile(w.Doc.WorkDir, v));
      QCOMPARE(info.Width, 1600);
      QCOMPARE(info.Height, 1067);
      QCOMPARE(info.Samples, uint16_t{3});
      const Bitmap mask = LoadBmp(FullViewMaskFile(w.Doc.WorkDir, v));
      QCOMPARE(mask.Format(), PixelFormat::Bit8);
      QCOMPARE(mask.Width(), 1600);
    }
    // Views differ by the layer shift: view 1 and view 7 are not the same picture.
    Bitmap v1, v7;
    QVERIFY(LoadTiffAsBitmap(FullViewFile(w.Doc.WorkDir, 1), v1));
    QVERIFY(LoadTiffAsBitmap(FullViewFile(w.Doc.WorkDir, 7), v7));
    // The byte compare covers v1's size only, which assumes both views load with the same
    // dimensions and format.
    QVERIFY(std::memcmp(v1.Bits(), v7.Bits(), v1.ByteCount()) != 0);

    // "(Auto)" is 7 x LPI; the output is 50 lenses of 7 columns, 1.6939 cm / 2.54 high.
    QCOMPARE(w.Params.Lpi, Fixed{500000});
    // The "(Auto)" DPI is 7 × 50 = 350, stored as 3500000, so the 1-inch output is 50 × 7 = 350
    // columns wide.
    QCOMPARE(w.Params.OutDpi, Fixed{3500000});
    QCOMPARE(w.Params.OutWidthCm, Fixed{25400});
    QCOMPARE(w.Params.InterlaceColorOption, uint8_t{2});
    QCOMPARE(w.Params.VCompress, uint8_t{1});
    const TiffInfo out = ReadTiffInfo(Out(fx, "lines.tif"));
    QCOMPARE(out.Width, 350);
    QCOMPARE(out.Height,
             static_cast<int32_t>(CmToInches(w.Params.OutHeightCm) * 3500000 / 100000000));
    QVERIFY(out.Height > 200);

    // The composite bar moves within 5..15 for view 7 .. 65..75 for view 1, then through the
    // interlacer's 3..98 to its 100 and 0; the command shows 100 once more and ends at 0.
    std::vector<int> composite;
    // 70 / 7 is 10, so view 7 (k = 6) gives 5, 7, 9, 11, 13 and view 1 (k = 0) gives 65, 67, 69,
    // 71, 73. The loop yields 35 values in all.
    for (int k = 6; k >= 0; --k)
      for (int i = 0; i < 5; ++i) composite.push_back(70 / 7 * (6 - k) + 5 + 2 * i);
    // At least one interlacer value must sit between the 35 composite values and the final four
    // 100, 0, 100, 0.
    QVERIFY(progress.size() > composite.size() + 4);
    QCOMPARE(std::vector<int>(progress.begin(), progress.begin() + composite.size()), composite);
    for (size_t i = composite.size(); i + 4 < progress.size(); ++i)
      QVERIFY2(progress[i] >= 3 && progress[i] <= 98, qPrintable(QString::number(progress[i])));
    QCOMPARE(std::vector<int>(progress.end() - 4, progress.end()),
             (std::vector<int>{100, 0, 100, 0}));
    QVERIFY(disabledDuring);
    QVERIFY(hourglassDuring);

    QVERIFY(w.isEnabled());
    QVERIFY(!IsHourglassShown());
    QVERIFY(w.exportPsdAction->isEnabled());
    // Exactly one beep marks the finished export.
    QCOMPARE(fx.Dialogs.Beeps, beeps + 1);
    QCOMPARE(w.Anim.StopAnimation, kStopAnimationValue);
    // The composite pictures hold view 1 at full size.
    QCOMPARE(w.Composite.ViewIndex, 0);
    QCOMPARE(w.Doc.ComposedBitmap.Width(), 1600);
    std::vector<int32_t> offsets;
    for (int i = 0; i < w.Doc.LayerCount; ++i)
      offsets.push_back(w.layerTable->Cells(2, w.Doc.LayerCount - i).toInt());
    // Index LayerCount − FocusRow reads table row FocusRow. With five layers and focus row 3,
    // index 2 is row 3.
    const int32_t focus = offsets[w.Doc.LayerCount - w.Params.FocusRow];
    QCOMPARE(w.Composite.LayerX, ComputeLayerX(w.Doc.Layers, w.Doc.LayerCount, offsets, focus, 0,
                                               kCenterView, w.Params.GlobalDepth));

    // A second export overwrites the same files and lists seven names again.
    fx.Dialogs.FileAnswers.push_back(Out(fx, "lines.tif"));
    // A repeat export must rebuild the list, not append to it, or seven more names would follow
    // the first seven.
    ExportTiff(w);
    QCOMPARE(w.viewFileList, want);
    QVERIFY(fx.Dialogs.Errors().empty());
  }

  void outputParameters_data() {
    QTest::addColumn<QString>("dpi");
    QTest::addColumn<QString>("lpi");
    QTest::addColumn<QString>("compress");
    QTest::addColumn<qint64>("outDpi");
    QTest::addColumn<int>("vCompress");
    // 7 × 42.4775 = 297.3425, which is stored as 2973425, so "(Auto)" keeps all four decimals of
    // the LPI.
    QTest::newRow("auto") << "(Auto)"
                          << "42.4775"
                          << "1" << qint64{2973425} << 1;
    QTest::newRow("typed dpi") << "720"
                               << "50"
                               << "2" << qint64{7200000} << 2;
    // The vertical scale is kept in a uint8_t, so 260 wraps to 260 − 256 = 4.
    QTest::newRow("compression kept in 8 bits") << "360"
                                                << "50"
                                                << "260" << qint64{3600000} << 4;
  }
  void outputParameters() {
    QFETCH(QString, dpi);
    QFETCH(QString, lpi);
    QFETCH(QString, compress);
    QFETCH(qint64, outDpi);
    QFETCH(int, vCompress);
    AppFixture fx;
    MainWindow& w = Previewed(fx);
    SetOutput(w, dpi);
    // These fields are set after SetOutput so that they replace the LPI of 50 and the vertical
    // scale of 1 that it writes.
    w.lpiField->setText(lpi);
    w.verticalScaleField->setText(compress);
    fx.Dialogs.FileAnswers.push_back(Out(fx, "lines.tif"));
    ExportTiff(w);
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(w.Params.OutDpi, Fixed{outDpi});
    QCOMPARE(w.Params.VCompress, static_cast<uint8_t>(vCompress));
    const TiffInfo out = ReadTiffInfo(Out(fx, "lines.tif"));
    // Only a written, readable output is checked here; the exact size is left to the first test.
    QVERIFY(out.Width > 0);
  }

  void exportInsideTheAnimationEndsIt() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    Import(fx, "im_five_layers_1600.psd");
    SetOutput(w, "(Auto)");
    int ticks = 0, exportedAt = 0;
    // The callback runs on each animation tick. The cancelled dialog at tick 2 leaves the
    // animation running, while the export at tick 4 ends it, so ticks stays at 4.
    RunPreview(w, [&](int tick) {
      ticks = tick;
      if (tick == 2) {
        fx.Dialogs.FileAnswers.push_back(std::nullopt);  // cancelled: the animation goes on
        ExportTiff(w);
      }
      if (tick == 4) {
        exportedAt = tick;
        fx.Dialogs.FileAnswers.push_back(Out(fx, "lines.tif"));
        ExportTiff(w);
      }
    });
    QCOMPARE(exportedAt, 4);
    QCOMPARE(ticks, 4);
    QVERIFY(fx.Dialogs.Errors().empty());
    QVERIFY(FileExists(Out(fx, "lines.tif")));
    // The Gif action is enabled again only because the preview ran to completion before the export
    // stopped it.
    QVERIFY(w.exportGifAction->isEnabled());  // the preview returned
    // The animation ended, and the window is as Stop leaves it.
    QCOMPARE(w.Anim.AppState, int{kAppStopped});
    QCOMPARE(w.statusPanels->PanelText(10), w.Lang.StatusStoppedText);
    QVERIFY(!w.stopButton->isEnabled());
    QVERIFY(w.importPsdButton->isEnabled());
    QVERIFY(w.rightPanel->isEnabled());
    QVERIFY(w.exportTiffButton->isEnabled());
    QVERIFY(w.exportPsdAction->isEnabled());
  }

  // Keys and menu items of the window do nothing while Export tiff has it disabled.
  void theDisabledWindowTakesNoCommands() {
    AppFixture fx;
    MainWindow& w = Previewed(fx);
    fx.ShowActive();
    SetOutput(w, "(Auto)");
    // Only the save dialog of this one export may be logged; any command that got through while
    // the window is disabled would add more entries.
    const size_t dialogs = fx.Dialogs.Log.size() + 1;
    bool tried = false;
    QObject watch;
    QObject::connect(w.progressBar, &QProgressBar::valueChanged, &watch, [&](int v) {
      // The value 25 is the first step of view 5 (10 × 2 + 5), so the commands are tried once,
      // partway through the composite phase. The tried flag keeps later changes of the bar from
      // repeating them.
      if (v != 25 || tried) return;
      tried = true;
      QTest::keyClick(&w, Qt::Key_F9);
      QTest::keyClick(&w, Qt::Key_E, Qt::ControlModifier);
      QTest::keyClick(&w, Qt::Key_I, Qt::ControlModifier);
      Preview(w);
      ExportTiff(w);
      // The close is attempted while the export is still running, and the visibility check below
      // shows it was refused.
      w.close();
    });
    fx.Dialogs.FileAnswers.push_back(Out(fx, "lines.tif"));
    ExportTiff(w);
    QVERIFY(tried);
    QCOMPARE(fx.Dialogs.Log.size(), dialogs);
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(w.Anim.AppState, int{kAppStopped});
    // A refused close leaves the view files of the finished export in place.
    QVERIFY(w.isVisible());  // the close was refused
    QVERIFY(FileExists(FullViewFile(w.Doc.WorkDir, 1)));
  }

  // Whatever ends the export, the window is enabled again with the normal cursor.
  void errorsGiveTheWindowBack_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("viewsWritten");
    // The width, DPI and cell texts are not numbers, so they fail before any view file is written.
    // The missing folder and the zero width fail only after the views exist.
    QTest::newRow("width") << "outputWidthField"
                           << "wide" << false;
    QTest::newRow("dpi") << "outputDpiBox"
                         << "auto" << false;
    QTest::newRow("cell") << "cell"
                          << "?" << false;
    // An empty field selects the last branch below, which points the save at a folder that does
    // not exist.
    QTest::newRow("output folder missing") << ""
                                           << "" << true;
    QTest::newRow("zero width") << "outputWidthField"
                                << "0" << true;
    // 85 Chinese characters and ".tif": 259 bytes, a name the folder cannot take.
    QTest::newRow("name over the limit") << "name"
                                         << "" << false;
  }
  void errorsGiveTheWindowBack() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, viewsWritten);
    AppFixture fx;
    MainWindow& w = Previewed(fx);
    SetOutput(w, "(Auto)");
    std::string out = Out(fx, "lines.tif");
    if (field == "outputWidthField")
      w.outputWidthField->setText(text);
    else if (field == "outputDpiBox")
      w.outputDpiBox->setCurrentText(text);
    else if (field == "cell")
      w.layerTable->SetCells(2, 3, text);
    else if (field == "name")
      out = Out(fx, QString(85, QChar(0x4E2D)).toStdString() + ".tif");
    else
      out = fx.Root() + "/missing/lines.tif";
    const size_t errorsBefore = fx.Dialogs.Errors().size();
    // Clearing StopAnimation beforehand lets the final check tell whether the command got as far
    // as stopping the animation.
    w.Anim.StopAnimation = 0;
    fx.Dialogs.FileAnswers.push_back(out);
    ExportTiff(w);
    QCOMPARE(fx.Dialogs.Errors().size(), errorsBefore + 1);
    if (field == "name")
      QCOMPARE(fx.Dialogs.Errors().back(), "Cannot create file \"" + out +
                                               "\": its name is 259 bytes long, and the folder "
                                               "takes names of at most 255 bytes.");
    QVERIFY(w.isEnabled());
    QVERIFY(!IsHourglassShown());
    QCOMPARE(w.progressBar->value(), 0);
    // No Export tiff has succeeded in this fixture, so Export PSD stays disabled after the
    // failure.
    QVERIFY(!w.exportPsdAction->isEnabled());
    QVERIFY(!FileExists(out));
    QCOMPARE(FileExists(FullViewFile(w.Doc.WorkDir, 1)), viewsWritten);
    QCOMPARE(FileExists(FullViewFile(w.Doc.WorkDir, 7)), viewsWritten);  // the first written
    // A text that is not a number, or a name too long, ends the command before the animation is
    // told to stop.
    QCOMPARE(w.Anim.StopAnimation, viewsWritten ? kStopAnimationValue : 0);
  }

  void exportPsdOfTheLastTiffExport() {
    AppFixture fx;
    MainWindow& w = Previewed(fx);
    SetOutput(w, "(Auto)");
    fx.Dialogs.FileAnswers.push_back(Out(fx, "lines.tif"));
    ExportTiff(w);
    // The first PSD dialog is cancelled, and the unchanged beep count shows a cancel makes no
    // sound.
    fx.Dialogs.FileAnswers.push_back(std::nullopt);
    const int beeps = fx.Dialogs.Beeps;
    ExportPsd(w);
    QCOMPARE(fx.Dialogs.Beeps, beeps);
    const FileDialogRequest asked = LastDialog(fx);
    QCOMPARE(asked.Title, std::string("Export *.psd"));
    QCOMPARE(asked.Filter, std::string("Photoshop File|*.PSD"));
    QCOMPARE(asked.DefaultExt, std::string("*.psd"));
    // The suggested name adds "_3D" to the imported file's base name.
    QCOMPARE(asked.FileName, Data("im_five_layers_1600_3D.psd"));
    QVERIFY(asked.OverwritePrompt);

    fx.Dialogs.FileAnswers.push_back(Out(fx, "views.psd"));
    ExportPsd(w);
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(fx.Dialogs.Beeps, beeps + 1);
    QVERIFY(!IsHourglassShown());
    QCOMPARE(std::filesystem::file_size(Out(fx, "views.psd")),
             60 + PsdExportLayerInfoLength(7, 3, 1600, 1067) + 3ull * 1600 * 1067);
    // The invisible "Export Lines PSD" does nothing.
    const size_t shown = fx.Dialogs.Log.size();
    // An unchanged dialog log shows that the command opened no dialog.
    ExportLinesPsd(w);
    QCOMPARE(fx.Dialogs.Log.size(), shown);
  }

  void exportGifOfTheLastPreview() {
    AppFixture fx;
    MainWindow& w = Previewed(fx);
    QVERIFY(w.exportGifAction->isEnabled());
    // The preset is overwritten: the dialog below suggests the PSD-based name, not
    // "elsewhere.gif".
    w.exportGifDialog.FileName = "elsewhere.gif";  // every run presets the name again
    fx.Dialogs.FileAnswers.push_back(Out(fx, "views.gif"));
    const int beeps = fx.Dialogs.Beeps;
    ExportGif(w);
    QVERIFY(fx.Dialogs.Errors().empty());
    const FileDialogRequest asked = LastDialog(fx);
    QCOMPARE(asked.Title, std::string("Gif save"));
    QCOMPARE(asked.Filter, std::string("Gif|*.gif"));
    QCOMPARE(asked.DefaultExt, std::string("*.Gif"));
    QCOMPARE(asked.FileName, Data("im_five_layers_1600.gif"));
    QVERIFY(asked.OverwritePrompt);
    QImageReader gif(QString::fromStdString(Out(fx, "views.gif")));
    // The frames are 800 × 533, half of 1600 × 1067 with the half row dropped. There are 14
    // frames, twice the seven views.
    QCOMPARE(gif.size(), QSize(800, 533));
    QCOMPARE(gif.imageCount(), 14);
    QCOMPARE(fx.Dialogs.Beeps, beeps + 1);
    QCOMPARE(w.progressBar->value(), 0);
    QVERIFY(!IsHourglassShown());

    // The grid GIF has no grid pictures to read: its error is shown, nothing is written.
    fx.Dialogs.FileAnswers.push_back(Out(fx, "grid.gif"));
    // RunHandler lets the handler report its error through the scripted dialogs instead of ending
    // the test.
    RunHandler([&] { w.ExportGridGif(); });
    QCOMPARE(asked.Title, std::string("Gif save"));
    // This is the first error of the whole fixture, since the earlier Gif export showed none.
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{1});
    QVERIFY(!FileExists(Out(fx, "grid.gif")));
    QVERIFY(!IsHourglassShown());
  }

  void glassesPreviewSavesBesideThePsd() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    // The fixture is copied under the test root so that the BMP lands in that copy's folder, not
    // beside the shared data.
    const std::string psd = CopyFixture(fx, "im_five_layers_1600.psd");
    Import(fx, psd);
    int ticks = 0;
    RunPreview(w, [&](int tick) {
      ticks = tick;
      if (tick == 2) GlassesPreview(w);  // F11 inside the animation stops it
    });
    // The callback never runs past tick 2, which shows that F11 stopped the animation.
    QCOMPARE(ticks, 2);
    QVERIFY(fx.Dialogs.Errors().empty());
    const std::string bmp = fx.Root() + "/pictures/im_five_layers_1600_zefa.bmp";
    QCOMPARE(fx.Dialogs.Messages(),
             std::vector<std::string>{"Please put on 3d glasses to see the 3d picture."});
    QImageReader reader(QString::fromStdString(bmp));
    QCOMPARE(reader.format(), QByteArray("bmp"));
    const QImage saved = reader.read();
    QCOMPARE(saved.size(), QSize(1200, 800));
    QCOMPARE(saved.depth(), 32);  // Qt's 24-bit BMP reading gives RGB32
    QCOMPARE(w.pictureView->Picture().size(), QSize(1200, 800));
    // Red from view 2, green and blue from view 6, each in grey.
    for (QPoint p : {QPoint(0, 0), QPoint(600, 400), QPoint(1199, 799)}) {
      const QRgb c = saved.pixel(p);
      // Green and blue both come from view 6, so they are always equal at any pixel, and each
      // channel holds grey.
      QCOMPARE(qGreen(c), qBlue(c));
      // The view's colour is compared with the saved BMP's RGB only, because its alpha byte may
      // differ.
      QCOMPARE(w.pictureView->Picture().pixelColor(p).rgb() & 0xFFFFFF, c & 0xFFFFFF);
    }
    // After the glasses preview, the project dialog's default name points at a .rimo2 file beside
    // the imported PSD.
    QCOMPARE(w.openProjectDialog.FileName, fx.Root() + "/pictures/im_five_layers_1600.rimo2");
    QCOMPARE(w.Anim.AppState, int{kAppStopped});
  }

  void stereoPairOpensWithItsProgram() {
    AppFixture fx;
    MainWindow& w = Previewed(fx);
    // The button is hidden yet enabled, so the command still runs when called directly.
    QVERIFY(w.stereoPairButton->isEnabled());
    QVERIFY(w.stereoPairButton->isHidden());
    ExportStereoPair(w);
    QVERIFY(fx.Dialogs.Errors().empty());
    // Paths records the file handed to its program; the only one is glasses.jps in the work
    // folder.
    QCOMPARE(fx.Dialogs.Paths, std::vector<std::string>{w.Doc.WorkDir + "glasses.jps"});
    QImageReader jpeg(QString::fromStdString(w.Doc.WorkDir + "glasses.jps"));
    QCOMPARE(jpeg.format(), QByteArray("jpeg"));
    // The pair is 2400 × 800, twice the width of the 1200 × 800 glasses picture.
    QCOMPARE(jpeg.size(), QSize(2400, 800));
  }
};

LENTORA_APP_TEST(ExportTest)
#include "export_test.moc"
