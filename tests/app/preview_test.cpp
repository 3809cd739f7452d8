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

Enabling Read(MainWindow& f) {
  bool path = false;
  for (QToolButton* b : {f.undoVertexButton, f.deleteLineButton, f.deleteLevelButton,
                         f.deleteAllLinesButton, f.beginLineButton})
    path = path || b->isEnabled();
  return {f.exportTiffButton->isEnabled(),
          f.glassesButton->isEnabled(),
          f.importPsdButton->isEnabled(),
          f.rightPanel->isEnabled(),
          path,
          f.stopButton->isEnabled(),
          f.exportGifAction->isEnabled(),
          f.previewButton->isEnabled(),
          f.exportTiffAction->isEnabled()};
}

#define COMPARE_ENABLING(got, want)               \
  do {                                            \
    const Enabling g = (got), w = (want);         \
    QCOMPARE(g.exportTiff, w.exportTiff);         \
    QCOMPARE(g.anaglyph, w.anaglyph);             \
    QCOMPARE(g.importPsd, w.importPsd);           \
    QCOMPARE(g.rightPanel, w.rightPanel);         \
    QCOMPARE(g.pathCommands, w.pathCommands);     \
    QCOMPARE(g.stop, w.stop);                     \
    QCOMPARE(g.exportGif, w.exportGif);           \
    QCOMPARE(g.preview, w.preview);               \
    QCOMPARE(g.exportTiffMenu, w.exportTiffMenu); \
  } while (0)

// The picture the window shows for a view file.
QImage Shown(const std::string& file) {
  PictureView image;
  image.SetPicture(LoadBmp(file));
  return image.Picture();
}

// The view (1..7) whose preview file the picture shows, 0 for none.
int ViewShown(MainWindow& f) {
  for (int v = 1; v <= kViewCount; ++v)
    if (f.pictureView->Picture() == Shown(ViewFile(f.Doc.WorkDir, v))) return v;
  return 0;
}

int LabelLeft(MainWindow& f, int view) {
  const double w = f.pictureArea->width();
  return static_cast<int>(view == 0 ? Round(w / 2) - 20 : Round(w / 2 - 20 - view * 50.0 / 7));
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
    MainWindow& f = fx.MakeForm();
    Import(fx, "im_five_layers_1600.psd");
    QVERIFY(fx.Dialogs.Errors().empty());
    f.beginLineButton->setEnabled(true);  // as showing one layer leaves it

    Enabling composed{};
    int status = -1;
    QString statusText;
    bool labelShown = false;
    RunPreview(f, [&](int tick) {
      if (tick == 1) {
        composed = Read(f);
        status = f.Anim.AppState;
        statusText = f.statusPanels->PanelText(10);
        labelShown = !f.frontLabel->isHidden();
      }
      if (tick == 3) Stop(f);  // F10
    });
    QVERIFY(fx.Dialogs.Errors().empty());
    // Views composed: Export tiff, the anaglyph and Stop on; Import and the panel off.
    COMPARE_ENABLING(composed, (Enabling{true, true, false, false, false, true, false, true}));
    QVERIFY(f.stereoPairButton->isEnabled());
    QCOMPARE(status, int{kAppPreviewing});
    QCOMPARE(statusText, QString(" Please stop preview"));
    QVERIFY(labelShown);
    // Stopped and returned: Import and the panel back, Export Gif on, the path commands still off.
    COMPARE_ENABLING(Read(f), (Enabling{true, true, true, true, false, false, true, true}));
    QCOMPARE(f.Anim.AppState, int{kAppStopped});
    QCOMPARE(f.statusPanels->PanelText(10),
             QString(" Please export tiff file, or change 3d settings."));
    QVERIFY(f.frontLabel->isHidden());
    QVERIFY(!IsHourglassShown());
    QCOMPARE(f.Anim.StopAnimation, kStopAnimationValue);
    for (int k = 1; k <= kViewCount; ++k) {
      QVERIFY(FileExists(ViewFile(f.Doc.WorkDir, k)));
      QVERIFY(FileExists(ViewMaskFile(f.Doc.WorkDir, k)));
      QVERIFY(!FileExists(ViewDisplayFile(f.Doc.WorkDir, k)));  // RGB: no display copies
      QCOMPARE(LoadBmp(ViewFile(f.Doc.WorkDir, k)).Width(), 1200);
    }

    // The next preview starts by disabling Export tiff and the anaglyph again (seen while view 2
    // is composed).
    bool checked = false;
    Enabling starting{};
    QObject watch;
    QObject::connect(f.progressBar, &QProgressBar::valueChanged, &watch, [&](int v) {
      if (v >= 23 && !checked) {
        checked = true;
        starting = Read(f);
      }
    });
    PreviewAndStop(f);
    QVERIFY(checked);
    COMPARE_ENABLING(starting, (Enabling{false, false, false, false, false, false, true, true}));
  }

  void framesRockThroughTheViewsWithTheLabel() {
    AppFixture fx;
    MainWindow& f = fx.MakeForm();
    fx.ShowActive();
    Import(fx, "im_five_layers_1600.psd");
    std::vector<int> views, lefts;
    std::vector<int> counters;
    RunPreview(
        f,
        [&](int) {
          views.push_back(ViewShown(f));
          lefts.push_back(f.frontLabel->x());
          counters.push_back(f.Anim.FrameCounter);
        },
        18);
    // Tick n shows the frame loaded after tick n - 1; the first tick comes before any frame.
    const std::vector<int> order = {1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 4, 3, 2, 1, 1, 2, 3};
    QCOMPARE(views.size(), size_t{18});
    QCOMPARE(counters.front(), 0);
    QCOMPARE(lefts.front(), LabelLeft(f, 0));
    for (size_t i = 0; i < order.size(); ++i) {
      QCOMPARE(views[i + 1], order[i]);
      QCOMPARE(lefts[i + 1], LabelLeft(f, order[i]));
      QCOMPARE(counters[i + 1], static_cast<int>(i % 14) + 1);
    }
    // The picture keeps the frame last shown.
    QCOMPARE(ViewShown(f), 3);
    QVERIFY(LabelLeft(f, 1) > LabelLeft(f, 7));  // the label moves left as the view grows
  }

  void nestedPreviewEndsWithOneStop() {
    AppFixture fx;
    MainWindow& f = fx.MakeForm();
    Import(fx, "im_five_layers_1600.psd");
    int composites = 0;
    QObject watch;
    QObject::connect(f.progressBar, &QProgressBar::valueChanged, &watch, [&](int v) {
      if (v == 10) ++composites;
    });
    int stoppedAt = 0, ticks = 0;
    RunPreview(f, [&](int tick) {
      ticks = tick;
      if (tick == 3) Preview(f);  // a second preview inside the first
      if (tick == 6) {
        stoppedAt = tick;
        Stop(f, Via::ToolBar);
      }
    });
    QCOMPARE(composites, 2);
    QCOMPARE(stoppedAt, 6);
    QCOMPARE(ticks, 6);  // neither loop stepped again
    QVERIFY(!f.frameTimer->isActive());
    QVERIFY(f.frontLabel->isHidden());
    QVERIFY(f.exportGifAction->isEnabled());
    QVERIFY(f.importPsdButton->isEnabled());
    QVERIFY(fx.Dialogs.Errors().empty());
  }

  void closingDuringTheAnimation() {
    AppFixture fx;
    MainWindow& f = fx.MakeForm();
    fx.ShowActive();
    Import(fx, "im_five_layers_1600.psd");
    int ticks = 0;
    RunPreview(f, [&](int tick) {
      ticks = tick;
      if (tick == 2) f.close();
    });
    QCOMPARE(ticks, 2);
    QVERIFY(fx.Dialogs.Errors().empty());
    QVERIFY(!f.isVisible());
    QCOMPARE(f.Anim.StopAnimation, kStopAnimationValue);
    QCOMPARE(f.Anim.StopLayerPreview, kStopLayerPreviewValue);
    // The work folder was emptied and nothing was read from it afterwards.
    QVERIFY(std::filesystem::is_empty(f.Doc.WorkDir));
  }

  // An import that fails inside the animation leaves no document and disables Stop: the
  // animation ends by itself at the end of that frame step.
  void failedImportDuringTheAnimationEndsIt() {
    AppFixture fx;
    MainWindow& f = fx.MakeForm();
    Import(fx, "im_five_layers_1600.psd");
    int ticks = 0;
    RunPreview(f, [&](int tick) {
      ticks = tick;
      if (tick == 2) Import(fx, "broken_truncated.psd");           // Ctrl+I stays enabled
      if (tick == 20) f.Anim.StopAnimation = kStopAnimationValue;  // never hang the test
    });
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{1});
    QCOMPARE(ticks, 2);
    QCOMPARE(f.Doc.PsdLoaded, 0);
    QVERIFY(f.frontLabel->isHidden());
    QVERIFY(!f.stopButton->isEnabled());
    QVERIFY(!f.exportGifAction->isEnabled());
    QCOMPARE(f.Anim.AppState, int{kAppNothing});
  }

  // Ctrl+I inside the animation: the animation ends first, as Stop ends it, and no frame of the
  // old document is shown after the import; the window is that of a fresh import.
  void importDuringTheAnimationEndsItFirst() {
    AppFixture fx;
    MainWindow& f = fx.MakeForm();
    Import(fx, "im_five_layers_1600.psd");
    int ticks = 0;
    RunPreview(f, [&](int tick) {
      ticks = tick;
      if (tick == 2) Import(fx, "gimp_rgb.psd");  // Ctrl+I stays enabled
    });
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(ticks, 2);
    QVERIFY(f.windowTitle().endsWith("gimp_rgb.psd"));
    QCOMPARE(f.pictureView->Picture().size(), QSize(f.Doc.PreviewWidth, f.Doc.PreviewHeight));
    QVERIFY(f.pictureView->Picture().size() != QSize(1200, 800));  // no view of the old document
    QVERIFY(f.frontLabel->isHidden());
    QCOMPARE(f.Anim.StopAnimation, kStopAnimationValue);
    QCOMPARE(f.Anim.AppState, int{kAppImported});
    QCOMPARE(f.statusPanels->PanelText(10), f.Lang.StatusReadyText);
    // Imported, not previewed: Preview and Import on; Stop, the exports and the anaglyph off.
    COMPARE_ENABLING(Read(f), (Enabling{false, false, true, true, false, false, false, true}));
  }

  void keysDoNothingWhileTheirCommandsAreDisabled() {
    AppFixture fx;
    MainWindow& f = fx.MakeForm();
    fx.ShowActive();
    QTest::keyClick(&f, Qt::Key_F9);
    QTest::keyClick(&f, Qt::Key_F10);
    QTest::keyClick(&f, Qt::Key_E, Qt::ControlModifier);
    QTest::keyClick(&f, Qt::Key_F11);
    QCOMPARE(f.Anim.AppState, int{kAppNothing});
    QVERIFY(fx.Dialogs.Log.empty());

    Import(fx, "im_five_layers_1600.psd");
    QTest::keyClick(&f, Qt::Key_F10);  // Stop is off before a preview
    QTest::keyClick(&f, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(f.Anim.AppState, int{kAppImported});
    QCOMPARE(fx.Dialogs.Log.size(), size_t{1});  // the import's dialog only
    QVERIFY(f.importPsdButton->isEnabled());

    // F9 reaches the preview once it is enabled.
    int ticks = 0;
    QObject watch;
    QObject::connect(f.frameTimer, &QTimer::timeout, &watch, [&] {
      if (++ticks == 2) QTest::keyClick(&f, Qt::Key_F10);
    });
    QTest::keyClick(&f, Qt::Key_F9);
    QCOMPARE(ticks, 2);
    QCOMPARE(f.Anim.AppState, int{kAppStopped});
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
    MainWindow& f = fx.MakeForm();
    Import(fx, "im_five_layers_1600.psd");
    PreviewAndStop(f);
    const int stateBefore = f.Anim.AppState;
    QString before;
    if (field == "cell") {
      before = f.layerTable->Cells(2, 2);
      f.layerTable->SetCells(2, 2, text);
    } else {
      QLineEdit* e = field == "focusLayerField" ? f.focusLayerField : f.lpiField;
      before = e->text();
      e->setText(text);
    }
    f.Ctl.SettingsChanged = 1;
    f.Doc.Layers[0].Kind = kKindDrawnCurrent;
    int ticks = 0;
    RunPreview(f, [&](int) { ++ticks; });
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{1});
    QCOMPARE(QString::fromStdString(fx.Dialogs.Errors()[0]), error);
    QCOMPARE(ticks, 0);
    // Nothing changed: the enabling, the state, the layer kinds, the cursor.
    COMPARE_ENABLING(Read(f), (Enabling{true, true, true, true, false, false, true, true}));
    QCOMPARE(f.Anim.AppState, stateBefore);
    QCOMPARE(f.Ctl.SettingsChanged, 1);
    QCOMPARE(f.Doc.Layers[0].Kind, kKindDrawnCurrent);
    QVERIFY(!IsHourglassShown());
    f.Doc.Layers[0].Kind = kKindOrdinary;
    // Corrected, the preview runs.
    if (field == "cell")
      f.layerTable->SetCells(2, 2, before);
    else
      (field == "focusLayerField" ? f.focusLayerField : f.lpiField)->setText(before);
    PreviewAndStop(f);
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{1});
    QCOMPARE(f.Anim.AppState, int{kAppStopped});
  }

  void emptyFieldsGetTheirDefaults() {
    AppFixture fx;
    MainWindow& f = fx.MakeForm();
    Import(fx, "im_five_layers_1600.psd");
    f.lpiField->setText("");
    f.depthField->setText("");      // its change rule refills it at once
    f.depthField->setText("12.5");  // outside -10..10: the panel keeps 2.0, the preview the text
    QCOMPARE(f.Params.GlobalDepth, Fixed{20000});
    PreviewAndStop(f);
    QCOMPARE(f.lpiField->text(), QString("75.55"));
    QCOMPARE(f.Params.Lpi, Fixed{755500});
    QCOMPARE(f.Params.GlobalDepth, Fixed{125000});
    QVERIFY(fx.Dialogs.Errors().empty());
  }

  // A depth change marks every drawn-depth layer for a rebuild at the next preview.
  void drawnDepthLayersAreRebuilt() {
    AppFixture fx;
    MainWindow& f = fx.MakeForm();
    Import(fx, "im_five_layers_1600.psd");
    f.Doc.PathsByLayer.assign(f.Doc.LayerCount, LayerPaths(kDepthLevels));
    f.Doc.PathsByLayer[2][3].push_back({{100, 100}, {500, 120}, {400, 600}});
    f.Doc.Layers[2].Kind = kKindDrawnStale;
    PreviewAndStop(f);
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(f.Doc.Layers[2].Kind, kKindDrawnCurrent);
    QCOMPARE(f.Ctl.SettingsChanged, 0);
    for (int k = 1; k <= kViewCount; ++k) {
      QVERIFY(FileExists(DepthViewFile(f.Doc.WorkDir, 3, k)));
      QVERIFY(FileExists(DepthPreviewFile(f.Doc.WorkDir, 3, k)));
    }
    // Unchanged settings leave the views as they are; a depth change rebuilds them.
    const auto written = [&] {
      return std::filesystem::last_write_time(DepthViewFile(f.Doc.WorkDir, 3, 1));
    };
    const auto first = written();
    PreviewAndStop(f);
    QCOMPARE(written(), first);
    f.depthField->setText("1.5");
    QCOMPARE(f.Ctl.SettingsChanged, 1);
    PreviewAndStop(f);
    QVERIFY(fx.Dialogs.Errors().empty());
    QVERIFY(written() != first);
    QCOMPARE(f.Doc.Layers[2].Kind, kKindDrawnCurrent);
  }

  // A drawn layer whose views cannot be built stays marked, and the window comes back as Stop
  // leaves it, without Export tiff.
  void failedRebuildLeavesTheLayerMarked() {
    AppFixture fx;
    MainWindow& f = fx.MakeForm();
    Import(fx, "im_five_layers_1600.psd");
    f.Doc.PathsByLayer.assign(f.Doc.LayerCount, LayerPaths(kDepthLevels));
    f.Doc.Layers[1].Kind = kKindDrawnStale;
    std::filesystem::remove(LayerFile(f.Doc.WorkDir, 2));
    RunPreview(f, {});
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{1});
    QCOMPARE(f.Doc.Layers[1].Kind, kKindDrawnStale);
    COMPARE_ENABLING(Read(f), (Enabling{false, false, true, true, false, false, false, true}));
    QCOMPARE(f.Anim.AppState, int{kAppImported});
    QVERIFY(!IsHourglassShown());
    QCOMPARE(f.progressBar->value(), 0);
  }

  // Preview on a full work disk: the failed view is not left behind half written, so the work
  // folder holds whole views only.
  void fullDiskLeavesNoTruncatedView() {
    AppFixture fx;
    MainWindow& f = fx.MakeForm();
    Import(fx, "im_five_layers_1600.psd");
    // Room for the masks, not for a whole view.
    const auto viewBytes = static_cast<rlim_t>(f.Doc.PreviewWidth) * 3 * f.Doc.PreviewHeight;
    {
      test::FileSizeLimit limit(viewBytes / 2);
      RunPreview(f, {});
    }
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{1});
    QVERIFY(!f.exportTiffButton->isEnabled());
    for (const auto& entry : std::filesystem::directory_iterator(f.Doc.WorkDir)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("vw", 0) == 0) QVERIFY2(WholeBmp(entry.path().string()), name.c_str());
    }
    QVERIFY(!std::filesystem::exists(ViewFile(f.Doc.WorkDir, 1)));
  }

  void grayDocumentsAnimateTheirDisplayCopies() {
    AppFixture fx;
    MainWindow& f = fx.MakeForm();
    Import(fx, "im_gray_rle.psd");
    QCOMPARE(f.Doc.ColorMode, kModeGray);
    QImage shown;
    RunPreview(f, [&](int tick) {
      if (tick == 2) {
        shown = f.pictureView->Picture();
        Stop(f, Via::ToolBar);
      }
    });
    QVERIFY(fx.Dialogs.Errors().empty());
    for (int k = 1; k <= kViewCount; ++k) {
      QCOMPARE(LoadBmp(ViewFile(f.Doc.WorkDir, k)).Format(), PixelFormat::Bit8);
      QCOMPARE(LoadBmp(ViewDisplayFile(f.Doc.WorkDir, k)).Format(), PixelFormat::Bit24);
    }
    QCOMPARE(shown, Shown(ViewDisplayFile(f.Doc.WorkDir, 1)));
  }
};

LENTORA_APP_TEST(PreviewTest)
#include "preview_test.moc"
