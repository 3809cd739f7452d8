// Preview and the animation: what it enables and disables on the way, the order of the frames and
// the travelling label, a nested preview ended by one Stop, closing during the animation, the
// keys while their commands are disabled, and texts that are no numbers.
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>

#include "app/widgets.h"
#include "app_fixture.h"
#include "file_size_limit.h"
#include "platform/bmp.h"
#include "platform/cursor.h"
#include "platform/rounding.h"
#include "preview_steps.h"
#include "shared/color_mode.h"
#include "shared/work_files.h"
#include "window_commands.h"

using namespace lentora;
using namespace lentora::test;

namespace {

// What the enabling table of the preview covers, read from the window.
struct Enabling {
  bool exportTiff, anaglyph, importPsd, rightPanel, pathCommands, stop, exportGif, preview;
  bool exportTiffMenu = exportTiff;
};

Enabling Read(MainWindow& w) {
  bool path = false;
  for (QToolButton* b : {w.undoVertexButton, w.deleteLineButton, w.deleteLevelButton,
                         w.deleteAllLinesButton, w.beginLineButton})
    path = path || b->isEnabled();
  return {w.exportTiffButton->isEnabled(),
          w.glassesButton->isEnabled(),
          w.importPsdButton->isEnabled(),
          w.rightPanel->isEnabled(),
          path,
          w.stopButton->isEnabled(),
          w.exportGifAction->isEnabled(),
          w.previewButton->isEnabled(),
          w.exportTiffAction->isEnabled()};
}

#define COMPARE_ENABLING(got, want)               \
  do {                                            \
    const Enabling g = (got), e = (want);         \
    QCOMPARE(g.exportTiff, e.exportTiff);         \
    QCOMPARE(g.anaglyph, e.anaglyph);             \
    QCOMPARE(g.importPsd, e.importPsd);           \
    QCOMPARE(g.rightPanel, e.rightPanel);         \
    QCOMPARE(g.pathCommands, e.pathCommands);     \
    QCOMPARE(g.stop, e.stop);                     \
    QCOMPARE(g.exportGif, e.exportGif);           \
    QCOMPARE(g.preview, e.preview);               \
    QCOMPARE(g.exportTiffMenu, e.exportTiffMenu); \
  } while (0)

// The picture the window shows for a view file.
QImage Shown(const std::string& file) {
  PictureView image;
  image.SetPicture(LoadBmp(file));
  return image.Picture();
}

// The view (1..7) whose preview file the picture shows, 0 for none.
int ViewShown(MainWindow& w) {
  for (int v = 1; v <= kViewCount; ++v)
    if (w.pictureView->Picture() == Shown(ViewFile(w.Doc.WorkDir, v))) return v;
  return 0;
}

int LabelLeft(MainWindow& w, int view) {
  const double width = w.pictureArea->width();
  return static_cast<int>(view == 0 ? Round(width / 2) - 20
                                    : Round(width / 2 - 20 - view * 50.0 / 7));
}

// True when the file is as long as its BMP header says.
bool WholeBmp(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  uint8_t head[6] = {};
  const size_t got = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  const uint64_t declared = head[2] | head[3] << 8 | head[4] << 16 | uint64_t{head[5]} << 24;
  return got == sizeof head && declared == std::filesystem::file_size(path);
}

}  // namespace

class PreviewTest : public QObject {
  Q_OBJECT

 private slots:
  void enablingThroughPreviewAndStop() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    Import(fx, "im_five_layers_1600.psd");
    QVERIFY(fx.Dialogs.Errors().empty());
    w.beginLineButton->setEnabled(true);  // as showing one layer leaves it

    Enabling composed{};
    int status = -1;
    QString statusText;
    bool labelShown = false;
    RunPreview(w, [&](int tick) {
      if (tick == 1) {
        composed = Read(w);
        status = w.Anim.AppState;
        statusText = w.statusPanels->PanelText(10);
        labelShown = !w.frontLabel->isHidden();
      }
      if (tick == 3) Stop(w);  // F10
    });
    QVERIFY(fx.Dialogs.Errors().empty());
    // Views composed: Export tiff, the anaglyph and Stop on; Import and the panel off.
    COMPARE_ENABLING(composed, (Enabling{true, true, false, false, false, true, false, true}));
    QVERIFY(w.stereoPairButton->isEnabled());
    QCOMPARE(status, int{kAppPreviewing});
    QCOMPARE(statusText, QString(" Please stop preview"));
    QVERIFY(labelShown);
    // Stopped and returned: Import and the panel back, Export Gif on, the path commands still off.
    COMPARE_ENABLING(Read(w), (Enabling{true, true, true, true, false, false, true, true}));
    QCOMPARE(w.Anim.AppState, int{kAppStopped});
    QCOMPARE(w.statusPanels->PanelText(10),
             QString(" Please export tiff file, or change 3d settings."));
    QVERIFY(w.frontLabel->isHidden());
    QVERIFY(!IsHourglassShown());
    QCOMPARE(w.Anim.StopAnimation, kStopAnimationValue);
    for (int k = 1; k <= kViewCount; ++k) {
      QVERIFY(FileExists(ViewFile(w.Doc.WorkDir, k)));
      QVERIFY(FileExists(ViewMaskFile(w.Doc.WorkDir, k)));
      QVERIFY(!FileExists(ViewDisplayFile(w.Doc.WorkDir, k)));  // RGB: no display copies
      QCOMPARE(LoadBmp(ViewFile(w.Doc.WorkDir, k)).Width(), 1200);
    }

    // The next preview starts by disabling Export tiff and the anaglyph again (seen while view 2
    // is composed).
    bool checked = false;
    Enabling starting{};
    QObject watch;
    QObject::connect(w.progressBar, &QProgressBar::valueChanged, &watch, [&](int v) {
      if (v >= 23 && !checked) {
        checked = true;
        starting = Read(w);
      }
    });
    PreviewAndStop(w);
    QVERIFY(checked);
    COMPARE_ENABLING(starting, (Enabling{false, false, false, false, false, false, true, true}));
  }

  void framesRockThroughTheViewsWithTheLabel() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    fx.ShowActive();
    Import(fx, "im_five_layers_1600.psd");
    std::vector<int> views, lefts;
    std::vector<int> counters;
    RunPreview(
        w,
        [&](int) {
          views.push_back(ViewShown(w));
          lefts.push_back(w.frontLabel->x());
          counters.push_back(w.Anim.FrameCounter);
        },
        18);
    // Tick n shows the frame loaded after tick n - 1; the first tick comes before any frame.
    const std::vector<int> order = {1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 4, 3, 2, 1, 1, 2, 3};
    QCOMPARE(views.size(), size_t{18});
    QCOMPARE(counters.front(), 0);
    QCOMPARE(lefts.front(), LabelLeft(w, 0));
    for (size_t i = 0; i < order.size(); ++i) {
      QCOMPARE(views[i + 1], order[i]);
      QCOMPARE(lefts[i + 1], LabelLeft(w, order[i]));
      QCOMPARE(counters[i + 1], static_cast<int>(i % 14) + 1);
    }
    // The picture keeps the frame last shown.
    QCOMPARE(ViewShown(w), 3);
    QVERIFY(LabelLeft(w, 1) > LabelLeft(w, 7));  // the label moves left as the view grows
  }

  void nestedPreviewEndsWithOneStop() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    Import(fx, "im_five_layers_1600.psd");
    int composites = 0;
    QObject watch;
    QObject::connect(w.progressBar, &QProgressBar::valueChanged, &watch, [&](int v) {
      if (v == 10) ++composites;
    });
    int stoppedAt = 0, ticks = 0;
    RunPreview(w, [&](int tick) {
      ticks = tick;
      if (tick == 3) Preview(w);  // a second preview inside the first
      if (tick == 6) {
        stoppedAt = tick;
        Stop(w, Via::ToolBar);
      }
    });
    QCOMPARE(composites, 2);
    QCOMPARE(stoppedAt, 6);
    QCOMPARE(ticks, 6);  // neither loop stepped again
    QVERIFY(!w.frameTimer->isActive());
    QVERIFY(w.frontLabel->isHidden());
    QVERIFY(w.exportGifAction->isEnabled());
    QVERIFY(w.importPsdButton->isEnabled());
    QVERIFY(fx.Dialogs.Errors().empty());
  }

  void closingDuringTheAnimation() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    fx.ShowActive();
    Import(fx, "im_five_layers_1600.psd");
    int ticks = 0;
    RunPreview(w, [&](int tick) {
      ticks = tick;
      if (tick == 2) w.close();
    });
    QCOMPARE(ticks, 2);
    QVERIFY(fx.Dialogs.Errors().empty());
    QVERIFY(!w.isVisible());
    QCOMPARE(w.Anim.StopAnimation, kStopAnimationValue);
    QCOMPARE(w.Anim.StopLayerPreview, kStopLayerPreviewValue);
    // The work folder was emptied and nothing was read from it afterwards.
    QVERIFY(std::filesystem::is_empty(w.Doc.WorkDir));
  }

  // An import that fails inside the animation leaves no document and disables Stop: the
  // animation ends by itself at the end of that frame step.
  void failedImportDuringTheAnimationEndsIt() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    Import(fx, "im_five_layers_1600.psd");
    int ticks = 0;
    RunPreview(w, [&](int tick) {
      ticks = tick;
      if (tick == 2) Import(fx, "broken_truncated.psd");           // Ctrl+I stays enabled
      if (tick == 20) w.Anim.StopAnimation = kStopAnimationValue;  // never hang the test
    });
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{1});
    QCOMPARE(ticks, 2);
    QVERIFY(!w.Doc.PsdLoaded);
    QVERIFY(w.frontLabel->isHidden());
    QVERIFY(!w.stopButton->isEnabled());
    QVERIFY(!w.exportGifAction->isEnabled());
    QCOMPARE(w.Anim.AppState, int{kAppNothing});
  }

  // Ctrl+I inside the animation: the animation ends first, as Stop ends it, and no frame of the
  // old document is shown after the import; the window is that of a fresh import.
  void importDuringTheAnimationEndsItFirst() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    Import(fx, "im_five_layers_1600.psd");
    int ticks = 0;
    RunPreview(w, [&](int tick) {
      ticks = tick;
      if (tick == 2) Import(fx, "gimp_rgb.psd");  // Ctrl+I stays enabled
    });
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(ticks, 2);
    QVERIFY(w.windowTitle().endsWith("gimp_rgb.psd"));
    QCOMPARE(w.pictureView->Picture().size(), QSize(w.Doc.PreviewWidth, w.Doc.PreviewHeight));
    QVERIFY(w.pictureView->Picture().size() != QSize(1200, 800));  // no view of the old document
    QVERIFY(w.frontLabel->isHidden());
    QCOMPARE(w.Anim.StopAnimation, kStopAnimationValue);
    QCOMPARE(w.Anim.AppState, int{kAppImported});
    QCOMPARE(w.statusPanels->PanelText(10), w.Lang.StatusReadyText);
    // Imported, not previewed: Preview and Import on; Stop, the exports and the anaglyph off.
    COMPARE_ENABLING(Read(w), (Enabling{false, false, true, true, false, false, false, true}));
  }

  // Export Gif comes on when the preview returns, also when settings read inside the animation
  // (Import settings) have put Export tiff out of date: it exports the views of that preview.
  void exportGifAfterSettingsImportedDuringTheAnimation() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    const std::string psd = CopyFixture(fx, "im_five_layers_1600.psd");
    Import(fx, psd);
    SaveProject(w);
    const std::string project = fx.Root() + "/pictures/im_five_layers_1600.rimo2";
    QVERIFY(FileExists(project));
    int ticks = 0;
    RunPreview(w, [&](int tick) {
      ticks = tick;
      if (tick == 2) {
        fx.Dialogs.FileAnswers.push_back(project);
        ImportSettings(w);  // Ctrl+Alt+I
      }
      if (tick == 3) Stop(w);  // F10
    });
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(ticks, 3);
    QVERIFY(!w.exportTiffButton->isEnabled());  // the settings changed after the views
    QVERIFY(w.exportGifAction->isEnabled());
    const std::string gif = fx.Root() + "/pictures/out.gif";
    fx.Dialogs.FileAnswers.push_back(gif);
    ExportGif(w);
    QVERIFY(fx.Dialogs.Errors().empty());
    QVERIFY(FileExists(gif));
  }

  void keysDoNothingWhileTheirCommandsAreDisabled() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    fx.ShowActive();
    QTest::keyClick(&w, Qt::Key_F9);
    QTest::keyClick(&w, Qt::Key_F10);
    QTest::keyClick(&w, Qt::Key_E, Qt::ControlModifier);
    QTest::keyClick(&w, Qt::Key_F11);
    QCOMPARE(w.Anim.AppState, int{kAppNothing});
    QVERIFY(fx.Dialogs.Log.empty());

    Import(fx, "im_five_layers_1600.psd");
    QTest::keyClick(&w, Qt::Key_F10);  // Stop is off before a preview
    QTest::keyClick(&w, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(w.Anim.AppState, int{kAppImported});
    QCOMPARE(fx.Dialogs.Log.size(), size_t{1});  // the import's dialog only
    QVERIFY(w.importPsdButton->isEnabled());

    // F9 reaches the preview once it is enabled.
    int ticks = 0;
    QObject watch;
    QObject::connect(w.frameTimer, &QTimer::timeout, &watch, [&] {
      if (++ticks == 2) QTest::keyClick(&w, Qt::Key_F10);
    });
    QTest::keyClick(&w, Qt::Key_F9);
    QCOMPARE(ticks, 2);
    QCOMPARE(w.Anim.AppState, int{kAppStopped});
  }

  // Texts that are not numbers are reported before anything changes: the table stays open for the
  // correction, and the next preview works.
  void textsThatAreNoNumbersLeaveTheWindowUsable_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("cell") << "cell"
                          << "12a"
                          << "'12a' is not a valid integer value";
    QTest::newRow("cell beyond 32 bits") << "cell"
                                         << "4294967296"
                                         << "'4294967296' is not a valid integer value";
    QTest::newRow("focus row") << "focusLayerField"
                               << "x"
                               << "'x' is not a valid integer value";
    QTest::newRow("lpi") << "lpiField"
                         << "4,5"
                         << "'4,5' is not a valid floating point value";
  }
  void textsThatAreNoNumbersLeaveTheWindowUsable() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, error);
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    Import(fx, "im_five_layers_1600.psd");
    PreviewAndStop(w);
    const int stateBefore = w.Anim.AppState;
    QString before;
    if (field == "cell") {
      before = w.layerTable->Cells(2, 2);
      w.layerTable->SetCells(2, 2, text);
    } else {
      QLineEdit* e = field == "focusLayerField" ? w.focusLayerField : w.lpiField;
      before = e->text();
      e->setText(text);
    }
    w.Ctl.SettingsChanged = 1;
    w.Doc.Layers[0].Kind = kKindDrawnCurrent;
    int ticks = 0;
    RunPreview(w, [&](int) { ++ticks; });
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{1});
    QCOMPARE(QString::fromStdString(fx.Dialogs.Errors()[0]), error);
    QCOMPARE(ticks, 0);
    // Nothing changed: the enabling, the state, the layer kinds, the cursor.
    COMPARE_ENABLING(Read(w), (Enabling{true, true, true, true, false, false, true, true}));
    QCOMPARE(w.Anim.AppState, stateBefore);
    QCOMPARE(w.Ctl.SettingsChanged, 1);
    QCOMPARE(w.Doc.Layers[0].Kind, kKindDrawnCurrent);
    QVERIFY(!IsHourglassShown());
    w.Doc.Layers[0].Kind = kKindOrdinary;
    // Corrected, the preview runs.
    if (field == "cell")
      w.layerTable->SetCells(2, 2, before);
    else
      (field == "focusLayerField" ? w.focusLayerField : w.lpiField)->setText(before);
    PreviewAndStop(w);
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{1});
    QCOMPARE(w.Anim.AppState, int{kAppStopped});
  }

  void emptyFieldsGetTheirDefaults() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    Import(fx, "im_five_layers_1600.psd");
    w.lpiField->setText("");
    w.depthField->setText("");      // its change rule refills it at once
    w.depthField->setText("12.5");  // outside -10..10: the panel keeps 2.0, the preview the text
    QCOMPARE(w.Params.GlobalDepth, Fixed{20000});
    PreviewAndStop(w);
    QCOMPARE(w.lpiField->text(), QString("75.55"));
    QCOMPARE(w.Params.Lpi, Fixed{755500});
    QCOMPARE(w.Params.GlobalDepth, Fixed{125000});
    QVERIFY(fx.Dialogs.Errors().empty());
  }

  // A depth change marks every drawn-depth layer for a rebuild at the next preview.
  void drawnDepthLayersAreRebuilt() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    Import(fx, "im_five_layers_1600.psd");
    w.Doc.PathsByLayer.assign(w.Doc.LayerCount, LayerPaths(kDepthLevels));
    w.Doc.PathsByLayer[2][3].push_back({{100, 100}, {500, 120}, {400, 600}});
    w.Doc.Layers[2].Kind = kKindDrawnStale;
    PreviewAndStop(w);
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(w.Doc.Layers[2].Kind, kKindDrawnCurrent);
    QCOMPARE(w.Ctl.SettingsChanged, 0);
    for (int k = 1; k <= kViewCount; ++k) {
      QVERIFY(FileExists(DepthViewFile(w.Doc.WorkDir, 3, k)));
      QVERIFY(FileExists(DepthPreviewFile(w.Doc.WorkDir, 3, k)));
    }
    // Unchanged settings leave the views as they are; a depth change rebuilds them.
    const auto written = [&] {
      return std::filesystem::last_write_time(DepthViewFile(w.Doc.WorkDir, 3, 1));
    };
    const auto first = written();
    PreviewAndStop(w);
    QCOMPARE(written(), first);
    w.depthField->setText("1.5");
    QCOMPARE(w.Ctl.SettingsChanged, 1);
    PreviewAndStop(w);
    QVERIFY(fx.Dialogs.Errors().empty());
    QVERIFY(written() != first);
    QCOMPARE(w.Doc.Layers[2].Kind, kKindDrawnCurrent);
  }

  // A drawn layer whose views cannot be built stays marked, and the window comes back as Stop
  // leaves it, without Export tiff.
  void failedRebuildLeavesTheLayerMarked() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    Import(fx, "im_five_layers_1600.psd");
    w.Doc.PathsByLayer.assign(w.Doc.LayerCount, LayerPaths(kDepthLevels));
    w.Doc.Layers[1].Kind = kKindDrawnStale;
    std::filesystem::remove(LayerFile(w.Doc.WorkDir, 2));
    RunPreview(w, {});
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{1});
    QCOMPARE(w.Doc.Layers[1].Kind, kKindDrawnStale);
    COMPARE_ENABLING(Read(w), (Enabling{false, false, true, true, false, false, false, true}));
    QCOMPARE(w.Anim.AppState, int{kAppImported});
    QVERIFY(!IsHourglassShown());
    QCOMPARE(w.progressBar->value(), 0);
  }

  // Preview on a full work disk: the failed view is not left behind half written, so the work
  // folder holds whole views only.
  void fullDiskLeavesNoTruncatedView() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    Import(fx, "im_five_layers_1600.psd");
    // Room for the masks, not for a whole view.
    const auto viewBytes = static_cast<rlim_t>(w.Doc.PreviewWidth) * 3 * w.Doc.PreviewHeight;
    {
      test::FileSizeLimit limit(viewBytes / 2);
      RunPreview(w, {});
    }
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{1});
    QVERIFY(!w.exportTiffButton->isEnabled());
    for (const auto& entry : std::filesystem::directory_iterator(w.Doc.WorkDir)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("vw", 0) == 0) QVERIFY2(WholeBmp(entry.path().string()), name.c_str());
    }
    QVERIFY(!std::filesystem::exists(ViewFile(w.Doc.WorkDir, 1)));
  }

  // A document of a colour mode without pictures imports its layer table; Preview refuses it,
  // naming its mode (an ImageMagick document with the mode of its header changed). The info
  // label keeps what it showed.
  void aModeWithoutPicturesIsNamed_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("name");
    QTest::newRow("Lab") << "im_rgb_rle.psd" << 9 << "Lab";
    QTest::newRow("Multichannel") << "im_rgb_rle.psd" << 7 << "Multichannel";
    QTest::newRow("Duotone") << "im_gray_rle.psd" << 8 << "Duotone";
    QTest::newRow("Indexed") << "im_gray_rle.psd" << 2 << "Indexed";
    QTest::newRow("Bitmap") << "im_gray_rle.psd" << 0 << "Bitmap";
    QTest::newRow("a mode Photoshop does not define") << "im_gray_rle.psd" << 5 << "5";
  }
  void aModeWithoutPicturesIsNamed() {
    QFETCH(QString, fixture);
    QFETCH(int, mode);
    QFETCH(QString, name);
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    std::string bytes = ReadFile(std::string(LENTORA_TEST_DATA) + "/" + fixture.toStdString());
    bytes[24] = 0;  // the colour mode, a 16-bit number after the depth
    bytes[25] = static_cast<char>(mode);
    const std::string psd = fx.Root() + "/other mode.psd";
    WriteFile(psd, bytes);
    const QString info = w.colourModeInfo->text();
    ImportPsd(fx, psd);
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(int{w.Doc.ColorMode}, mode);
    QCOMPARE(w.colourModeInfo->text(), info);
    Preview(w);
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{1});
    QCOMPARE(QString::fromStdString(fx.Dialogs.Errors()[0]),
             "This document has no pictures to show or export: only Gray, RGB and CMYK documents "
             "are rendered (its colour mode is " +
                 name + ").");
  }

  void grayDocumentsAnimateTheirDisplayCopies() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    Import(fx, "im_gray_rle.psd");
    QCOMPARE(w.Doc.ColorMode, kModeGray);
    QImage shown;
    RunPreview(w, [&](int tick) {
      if (tick == 2) {
        shown = w.pictureView->Picture();
        Stop(w, Via::ToolBar);
      }
    });
    QVERIFY(fx.Dialogs.Errors().empty());
    for (int k = 1; k <= kViewCount; ++k) {
      QCOMPARE(LoadBmp(ViewFile(w.Doc.WorkDir, k)).Format(), PixelFormat::Bit8);
      QCOMPARE(LoadBmp(ViewDisplayFile(w.Doc.WorkDir, k)).Format(), PixelFormat::Bit24);
    }
    QCOMPARE(shown, Shown(ViewDisplayFile(w.Doc.WorkDir, 1)));
  }
};

LENTORA_APP_TEST(PreviewTest)
#include "preview_test.moc"
