// The DrawLine tab as the user works it: entering and leaving, paths drawn, moved, scaled and
// edited with the mouse on the picture, the Edit menu's commands, the single-layer preview.
#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>
#include <optional>
#include <utility>

#include "app/widgets.h"
#include "app_fixture.h"
#include "editor/path_model.h"
#include "platform/bmp.h"
#include "platform/rounding.h"
#include "shared/work_files.h"
#include "synthesis/depth_map.h"
#include "window_commands.h"

using namespace lentora;
using namespace lentora::test;

namespace {

constexpr int kTreeRow = 3;    // row 3 of the five-layer document: the tree
constexpr int kTreeLayer = 2;  // its layer index

void Import(AppFixture& fx, const char* file) {
  ImportPsd(fx, std::string(LENTORA_TEST_DATA) + "/" + file);
  QVERIFY(fx.Dialogs.Errors().empty());
}

// The five-layer document (previewed 1200 x 800) in a picture control of 600 x 400, so one
// control pixel is two preview pixels; the tree's row selected.
MainWindow& Prepared(AppFixture& fx, int row = kTreeRow) {
  MainWindow& f = fx.MakeForm();
  fx.ShowActive();
  f.resize(1200, 800);
  Import(fx, "im_five_layers_1600.psd");
  f.pictureView->setGeometry(0, 0, 600, 400);
  f.layerTable->SetCurrentCell(2, row);
  return f;
}

void EnterTab(MainWindow& f) {
  f.pageTabs->setCurrentWidget(f.drawLinePage);
}

// A click as the user makes it: the pointer comes to the point first.
void ClickPicture(MainWindow& f, QPoint at, Qt::MouseButton b = Qt::LeftButton,
                  Qt::KeyboardModifiers mods = {}) {
  QTest::mouseMove(f.pictureView, at);
  QTest::mouseClick(f.pictureView, b, mods, at);
}

void DragPicture(MainWindow& f, QPoint from, QPoint to) {
  QTest::mouseMove(f.pictureView, from);
  QTest::mousePress(f.pictureView, Qt::LeftButton, {}, from);
  QTest::mouseMove(f.pictureView, (from + to) / 2);
  QTest::mouseMove(f.pictureView, to);
  QTest::mouseRelease(f.pictureView, Qt::LeftButton, {}, to);
}

// Two left clicks and a right click: a path of three vertices.
void DrawTriangle(MainWindow& f, QPoint a, QPoint b, QPoint c) {
  BeginLine(f);  // Begin draw line
  ClickPicture(f, a);
  ClickPicture(f, b);
  ClickPicture(f, c, Qt::RightButton);
}

const LevelPaths& Level(MainWindow& f, int layer, int level) {
  return f.Doc.PathsByLayer.at(layer).at(level);
}

}  // namespace

class DrawLineTest : public QObject {
  Q_OBJECT

 private slots:
  void enteringAndLeavingTheTab() {
    AppFixture fx;
    MainWindow& f = Prepared(fx);
    f.Doc.Layers[kTreeLayer].Smooth = 3;
    f.Doc.Layers[kTreeLayer].Depth = 25000;
    EnterTab(f);
    QCOMPARE(f.Editor.DrawMode, uint8_t{1});
    QVERIFY(f.pictureView->isEnabled());
    QVERIFY(f.pathToolBar->isVisible());
    QCOMPARE(f.Ctl.CurrentLayer, kTreeLayer);
    QCOMPARE(f.layerViewChoice->ItemIndex(), 1);
    for (QToolButton* on :
         {f.undoVertexButton, f.deleteLineButton, f.deleteLevelButton, f.deleteAllLinesButton})
      QVERIFY(on->isEnabled());
    QVERIFY(!f.beginLineButton->isEnabled());
    QCOMPARE(f.layerDepthField->text(), QString("2.5"));
    QCOMPARE(f.smoothSlider->value(), 3);
    QCOMPARE(f.baseLevelSlider->value(), 7);
    QCOMPARE(f.Zoom.ViewZoom, Fixed{20000});
    QCOMPARE(f.Zoom.ViewOffsetX, Fixed{0});
    QCOMPARE(f.Zoom.ViewOffsetY, Fixed{0});
    // A layer that never had paths gets 15 empty levels, and they are the layer's own entry.
    QCOMPARE(f.Doc.PathsByLayer.size(), size_t{5});
    QCOMPARE(f.EditPaths(), &f.Doc.PathsByLayer[kTreeLayer]);
    QCOMPARE(f.Doc.PathsByLayer[kTreeLayer].size(), size_t{15});
    QCOMPARE(f.pictureView->Picture().size(), QSize(1200, 800));

    f.pageTabs->setCurrentWidget(f.setLayerPage);
    QCOMPARE(f.Editor.DrawMode, uint8_t{0});
    QVERIFY(!f.pictureView->isEnabled());
    QVERIFY(!f.pathToolBar->isVisible());
    QVERIFY(f.beginLineButton->isEnabled());
    QVERIFY(!f.deleteAllLinesButton->isEnabled());
    QCOMPARE(f.EditPaths(), nullptr);
    QCOMPARE(f.Doc.PathsByLayer[kTreeLayer].size(), size_t{15});
  }

  void refusedWithoutADocumentAndForACameraGroupLayer() {
    AppFixture fx;
    MainWindow& f = fx.MakeForm();
    BeginLine(f);  // Begin draw line before any import
    QCOMPARE(f.pageTabs->currentWidget(), f.setLayerPage);
    QCOMPARE(f.Editor.DrawMode, uint8_t{0});
    QVERIFY(fx.Dialogs.Errors().empty());

    Import(fx, "agpsd_groups.psd");
    int member = -1;
    for (int i = 0; i < f.Doc.LayerCount; ++i)
      if (IsGroupKind(f.Doc.Layers[i].Kind)) member = i;
    QVERIFY(member >= 0);
    f.layerTable->SetCurrentCell(2, f.Doc.LayerCount - member);
    EnterTab(f);
    QCOMPARE(f.pageTabs->currentWidget(), f.setLayerPage);
    QCOMPARE(f.Editor.DrawMode, uint8_t{0});
    QVERIFY(!f.pathToolBar->isVisible());
    QCOMPARE(f.EditPaths(), nullptr);
    QVERIFY(f.Doc.PathsByLayer.size() <= size_t(member) || f.Doc.PathsByLayer[member].empty());

    // Begin line on that layer: the tab is refused, the Draw Line tool is chosen all the same.
    f.Editor.PathTool = kToolMoveLine;
    f.moveLineTool->setChecked(true);
    f.Editor.SelPathIds = {{0, 0}};
    BeginLine(f);
    QCOMPARE(f.pageTabs->currentWidget(), f.setLayerPage);
    QCOMPARE(f.Editor.PathTool, uint8_t{kToolDrawLine});
    QVERIFY(f.drawLineTool->isChecked());
    QVERIFY(f.Editor.SelPathIds.empty());
  }

  // Entering the tab by its tab, the pressed tool is the one that acts: Draw Line draws at
  // once, also when another document had another tool chosen before the import.
  void thePressedToolIsTheToolThatActs() {
    AppFixture fx;
    MainWindow& f = Prepared(fx);
    EnterTab(f);
    QVERIFY(f.drawLineTool->isChecked());
    QCOMPARE(f.Editor.PathTool, uint8_t{kToolDrawLine});
    ClickPicture(f, {50, 50});
    ClickPicture(f, {150, 50});
    ClickPicture(f, {100, 150}, Qt::RightButton);
    QCOMPARE(Level(f, kTreeLayer, 0), (LevelPaths{{{100, 100}, {300, 100}, {200, 300}}}));

    ChooseMovePoint(f);  // Move Point, then a new import presses Draw Line again
    Import(fx, "im_five_layers_1600.psd");
    f.pictureView->setGeometry(0, 0, 600, 400);
    f.layerTable->SetCurrentCell(2, kTreeRow);
    EnterTab(f);
    QVERIFY(f.drawLineTool->isChecked());
    QCOMPARE(f.Editor.PathTool, uint8_t{kToolDrawLine});
    ClickPicture(f, {60, 60});
    ClickPicture(f, {160, 60});
    ClickPicture(f, {110, 160}, Qt::RightButton);
    QCOMPARE(Level(f, kTreeLayer, 0), (LevelPaths{{{120, 120}, {320, 120}, {220, 320}}}));
  }

  void orderLevelAndItsMarker() {
    AppFixture fx;
    MainWindow& f = Prepared(fx);
    EnterTab(f);
    f.orderChoice->SetItemIndex(4);
    QCOMPARE(f.Editor.OrderLevel, uint8_t{4});
    QCOMPARE(f.orderMarker->y(), 22 * 4 + 44);
    f.orderChoice->SetItemIndex(15);  // the empty item below "15"
    QCOMPARE(f.Editor.OrderLevel, uint8_t{14});
    QCOMPARE(f.orderChoice->ItemIndex(), 14);
    QCOMPARE(f.orderMarker->y(), 352);
  }

  // Draw, move, scale, add and delete a vertex with the mouse; the stored coordinates are the
  // layer's own entry all along.
  void drawMoveScaleAndEditAPath() {
    AppFixture fx;
    MainWindow& f = Prepared(fx);
    EnterTab(f);
    f.orderChoice->SetItemIndex(2);
    DrawTriangle(f, {50, 50}, {150, 50}, {100, 150});
    QCOMPARE(Level(f, kTreeLayer, 2).size(), size_t{1});
    QCOMPARE(Level(f, kTreeLayer, 2)[0], (DepthPath{{100, 100}, {300, 100}, {200, 300}}));
    QCOMPARE(f.Editor.SelPathIds, (PathIds{{2, 0}}));
    // Tinted: inside the path red and green are scaled by (110 + 20) / 255.
    const QColor plain = QColor::fromRgb(f.Doc.ComposedBitmap.AsImage().pixel(200, 160));
    const QColor tinted = f.pictureView->Picture().pixelColor(200, 160);
    QCOMPARE(tinted.blue(), plain.blue());
    QCOMPARE(tinted.red(), int(RoundDiv(plain.red() * 130, 255)));

    // Move Line: the path follows the pointer by (5, 10) control pixels, (10, 20) preview pixels.
    ChooseMoveLine(f);
    QCOMPARE(f.Editor.PathTool, uint8_t{kToolMoveLine});
    QTest::mouseMove(f.pictureView, {10, 190});
    QCOMPARE(f.pictureView->cursor().shape(), Qt::ForbiddenCursor);
    QTest::mouseMove(f.pictureView, {100, 100});
    QCOMPARE(f.pictureView->cursor().shape(), Qt::SizeAllCursor);
    DragPicture(f, {100, 100}, {105, 110});
    QCOMPARE(Level(f, kTreeLayer, 2)[0], (DepthPath{{110, 120}, {310, 120}, {210, 320}}));
    QCOMPARE(f.orderChoice->ItemIndex(), 2);

    // Free transform: the right edge from x 310 to 410 doubles the width about x 210.
    FreeTransform(f);
    QCOMPARE(f.Editor.PathTool, uint8_t{kToolFreeTransform});
    QCOMPARE(f.Editor.Xform, (XformBox{110, 120, 310, 320, 210, 220}));
    QTest::mouseMove(f.pictureView, {155, 110});
    QCOMPARE(f.pictureView->cursor().shape(), Qt::SizeHorCursor);
    DragPicture(f, {155, 110}, {205, 110});
    QCOMPARE(Level(f, kTreeLayer, 2)[0], (DepthPath{{10, 120}, {410, 120}, {210, 320}}));
    // A double click is a click, the double-click press and its release.
    QTest::mouseClick(f.pictureView, Qt::LeftButton, {}, {105, 110});
    QTest::mouseDClick(f.pictureView, Qt::LeftButton, {}, {105, 110});
    QCOMPARE(f.Editor.PathTool, uint8_t{kToolNone});
    QTest::mouseRelease(f.pictureView, Qt::LeftButton, {}, {105, 110});
    QCOMPARE(f.Editor.PathTool, uint8_t{kToolMoveLine});  // the release after it

    // Add Point on the closing segment appends vertex 3; Delete Point takes vertex 1 out.
    ChooseAddPoint(f);
    ClickPicture(f, {55, 110});
    QCOMPARE(Level(f, kTreeLayer, 2)[0],
             (DepthPath{{10, 120}, {410, 120}, {210, 320}, {110, 220}}));
    ChooseDeletePoint(f);
    QTest::mouseMove(f.pictureView, {155, 60});
    QCOMPARE(f.pictureView->cursor().shape(), Qt::ForbiddenCursor);  // a segment
    ClickPicture(f, {205, 60});
    QCOMPARE(Level(f, kTreeLayer, 2)[0], (DepthPath{{10, 120}, {210, 320}, {110, 220}}));
    QCOMPARE(f.EditPaths(), &f.Doc.PathsByLayer[kTreeLayer]);
  }

  // A traced outline of 140 vertices: Move Point, Add Point and Delete Point act on the vertex
  // and the segment under the pointer, also past vertex 127.
  void verticesPastTheFirst128ActOnThemselves() {
    AppFixture fx;
    MainWindow& f = Prepared(fx);
    EnterTab(f);
    // Rows of 25 vertices 44 preview pixels apart, run left to right, then right to left.
    DepthPath outline;
    for (int k = 0; k < 140; ++k) {
      const int row = k / 25, column = row % 2 == 0 ? k % 25 : 24 - k % 25;
      outline.push_back({40 + 44 * column, 60 + 100 * row});
    }
    f.Doc.PathsByLayer[kTreeLayer][0] = {outline};
    DepthPath want = outline;

    ChooseMovePoint(f);                      // Move Point
    DragPicture(f, {460, 280}, {465, 290});  // vertex 129 at (920, 560)
    want[129] = {930, 580};
    QCOMPARE(Level(f, kTreeLayer, 0)[0], want);
    QCOMPARE(f.Editor.SelPointIds, (std::vector<uint16_t>{129}));

    ChooseAddPoint(f);            // Add Point
    ClickPicture(f, {449, 280});  // the segment from vertex 129 to vertex 130 at (876, 560)
    want.insert(want.begin() + 130, PicturePoint{898, 560});
    QCOMPARE(Level(f, kTreeLayer, 0)[0], want);

    ChooseDeletePoint(f);         // Delete Point
    ClickPicture(f, {328, 280});  // vertex 136 (135 before the insertion) at (656, 560)
    want.erase(want.begin() + 136);
    QCOMPARE(Level(f, kTreeLayer, 0)[0], want);
  }

  void enterKeyRedrawsTheTintDuringAFreeTransform() {
    AppFixture fx;
    MainWindow& f = Prepared(fx);
    EnterTab(f);
    DrawTriangle(f, {50, 50}, {150, 50}, {100, 150});
    const QImage tinted = f.pictureView->Picture().copy();
    FreeTransform(f);
    QVERIFY(f.pictureView->Picture().pixelColor(200, 160) != tinted.pixelColor(200, 160));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &f, Qt::Key_Return);
    QCOMPARE(f.Editor.PathTool, uint8_t{kToolFreeTransform});
    QCOMPARE(f.pictureView->Picture().pixelColor(200, 160), tinted.pixelColor(200, 160));
    QTest::mouseMove(f.pictureView, {100, 80});
    QCOMPARE(f.pictureView->cursor().shape(), Qt::SizeAllCursor);  // the box's inside, not a path
  }

  void levelCommandsClipboardAndSelection() {
    AppFixture fx;
    MainWindow& f = Prepared(fx);
    EnterTab(f);
    f.orderChoice->SetItemIndex(14);
    DrawTriangle(f, {50, 50}, {150, 50}, {100, 150});
    const int beeps = fx.Dialogs.Beeps;
    MoveSelectionLevelDown(f);  // towards the back: refused at level 14
    QCOMPARE(fx.Dialogs.Beeps, beeps + 1);
    QCOMPARE(Level(f, kTreeLayer, 14).size(), size_t{1});
    MoveSelectionLevelUp(f);  // towards the front
    QCOMPARE(Level(f, kTreeLayer, 13).size(), size_t{1});
    QCOMPARE(f.Editor.SelPathIds, (PathIds{{13, 0}}));
    QCOMPARE(f.orderChoice->ItemIndex(), 13);
    QVERIFY(f.moveLineTool->isChecked());

    CopyPaths(f);
    QVERIFY(f.pasteButton->isEnabled());
    PastePaths(f);
    QCOMPARE(Level(f, kTreeLayer, 13).size(), size_t{2});
    QCOMPARE(f.Editor.SelPathIds, (PathIds{{13, 1}}));
    DeleteLine(f, Via::ToolBar);  // Delete line: the level's newest path, which was selected
    QCOMPARE(Level(f, kTreeLayer, 13).size(), size_t{1});
    QVERIFY(f.Editor.SelPathIds.empty());
    SelectAllPaths(f);
    QCOMPARE(f.Editor.SelPathIds, (PathIds{{13, 0}}));
    CutPaths(f);
    QCOMPARE(TotalPathCount(f.Doc.PathsByLayer[kTreeLayer]), 0);

    // The clipboard belongs to no layer: paste it on the sun (row 1).
    f.pageTabs->setCurrentWidget(f.setLayerPage);
    SelectAllPaths(f);  // off the tab: does nothing
    QVERIFY(f.Editor.SelPathIds.empty());
    f.layerTable->SetCurrentCell(2, 1);
    EnterTab(f);
    PastePaths(f);
    QCOMPARE(Level(f, 4, 13), (LevelPaths{{{100, 100}, {300, 100}, {200, 300}}}));
    DeleteLevel(f, Via::ToolBar);  // Delete level
    QVERIFY(Level(f, 4, 13).empty());
  }

  // A selection belongs to its layer: on another layer Delete Select finds nothing selected.
  void theSelectionStaysWithItsLayer() {
    AppFixture fx;
    MainWindow& f = Prepared(fx, 1);  // the sun
    EnterTab(f);
    DrawTriangle(f, {50, 50}, {150, 50}, {100, 150});
    f.layerTable->SetCurrentCell(2, kTreeRow);
    BeginLine(f);  // leaves and enters again, now with the tree
    DrawTriangle(f, {60, 60}, {160, 60}, {110, 160});
    QCOMPARE(f.Editor.SelPathIds, (PathIds{{0, 0}}));
    f.pageTabs->setCurrentWidget(f.setLayerPage);
    f.layerTable->SetCurrentCell(2, 1);
    EnterTab(f);
    ChooseMoveLine(f);
    DeleteSelectedPaths(f);
    QCOMPARE(Level(f, 4, 0).size(), size_t{1});
    QCOMPARE(Level(f, kTreeLayer, 0).size(), size_t{1});
  }

  // Back on the tab during a free transform, the handles answer again.
  void aFreeTransformGoesOnAfterTheTabComesBack() {
    AppFixture fx;
    MainWindow& f = Prepared(fx);
    EnterTab(f);
    DrawTriangle(f, {50, 50}, {150, 50}, {100, 150});
    FreeTransform(f);
    f.pageTabs->setCurrentWidget(f.setLayerPage);
    EnterTab(f);
    QCOMPARE(f.Editor.PathTool, uint8_t{kToolFreeTransform});
    QTest::mouseMove(f.pictureView, {100, 80});
    QCOMPARE(f.pictureView->cursor().shape(), Qt::SizeAllCursor);
    DragPicture(f, {100, 80}, {110, 80});
    QCOMPARE(Level(f, kTreeLayer, 0)[0], (DepthPath{{120, 100}, {320, 100}, {220, 300}}));
  }

  void hiddenLevelIsNotTintedButStillPicked() {
    AppFixture fx;
    MainWindow& f = Prepared(fx);
    EnterTab(f);
    DrawTriangle(f, {50, 50}, {150, 50}, {100, 150});
    f.levelViewBoxes[0]->click();
    QVERIFY(!f.levelViewBoxes[0]->isChecked());
    const QColor plain = QColor::fromRgb(f.Doc.ComposedBitmap.AsImage().pixel(200, 160));
    QCOMPARE(f.pictureView->Picture().pixelColor(200, 160), plain);
    ChooseMoveLine(f);
    QTest::mouseMove(f.pictureView, {100, 80});
    QCOMPARE(f.pictureView->cursor().shape(), Qt::SizeAllCursor);
  }

  // The tab's Preview renders the layer's views and animates them until Stop.
  void singleLayerPreviewAndStop() {
    AppFixture fx;
    MainWindow& f = Prepared(fx);
    EnterTab(f);
    DrawTriangle(f, {50, 50}, {150, 50}, {100, 150});
    int framesSeen = 0;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (f.layerStopButton->isEnabled()) ++framesSeen;
      if (framesSeen == 10) StopPreviewingLayer(f);
    });
    watch.start();
    PreviewLayer(f);  // returns when the animation has stopped
    watch.stop();
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(f.layerTable->Cells(1, kTreeRow), QString("+"));
    const Layer& l = f.Doc.Layers[kTreeLayer];
    QCOMPARE(l.Kind, uint8_t{kKindDrawnCurrent});
    QCOMPARE(l.Smooth, uint8_t{5});
    QCOMPARE(l.BaseLevel, uint8_t{7});
    QCOMPARE(l.Depth, Fixed{10000});
    for (int k = 1; k <= 7; ++k) {
      QVERIFY(FileExists(DepthViewFile(f.Doc.WorkDir, kTreeLayer + 1, k)));
      QVERIFY(FileExists(DepthPreviewFile(f.Doc.WorkDir, kTreeLayer + 1, k)));
    }
    // The last frame shown stays: one of the layer's preview views.
    bool isFrame = false;
    for (int k = 1; k <= 7; ++k) {
      Bitmap frame = LoadBmp(DepthPreviewFile(f.Doc.WorkDir, kTreeLayer + 1, k));
      QImage shown = frame.AsImage();
      if (shown == f.pictureView->Picture()) isFrame = true;
    }
    QVERIFY(isFrame);
    QVERIFY(!f.pictureView->isEnabled());
    QVERIFY(f.layerPreviewButton->isEnabled());
    QVERIFY(!f.layerStopButton->isEnabled());
    QVERIFY(f.beginLineButton->isEnabled());
    QVERIFY(f.previewButton->isEnabled());
    QVERIFY(f.levelPanel->isEnabled());
    QVERIFY(!f.exportTiffButton->isEnabled());
    QVERIFY(!f.deleteAllLinesButton->isEnabled());
    // The paths are the layer's, and Begin line brings the drawing surface back.
    BeginLine(f);
    QVERIFY(f.pictureView->isEnabled());
    QCOMPARE(Level(f, kTreeLayer, 0).size(), size_t{1});
    QCOMPARE(f.pictureView->Picture().size(), QSize(1200, 800));
  }

  // The tab's two buttons take turns: Preview until it is pressed, nothing while the views are
  // built, Stop while they animate, Preview again after Stop.
  void theTabsPreviewAndStopTakeTurns() {
    AppFixture fx;
    MainWindow& f = Prepared(fx);
    using States = std::pair<bool, bool>;  // Preview, Stop
    auto states = [&f] {
      return States{f.layerPreviewButton->isEnabled(), f.layerStopButton->isEnabled()};
    };
    QCOMPARE(states(), (States{true, false}));
    EnterTab(f);
    DrawTriangle(f, {50, 50}, {150, 50}, {100, 150});
    QCOMPARE(states(), (States{true, false}));
    std::vector<States> building;
    QObject watch;
    QObject::connect(f.progressBar, &QProgressBar::valueChanged, &watch, [&](int v) {
      if (v > 0 && v < 100) building.push_back(states());
    });
    std::optional<States> animating;
    QObject::connect(f.frameTimer, &QTimer::timeout, &watch, [&] {
      if (!animating) animating = states();
      StopPreviewingLayer(f);
    });
    PreviewLayer(f);
    QVERIFY(fx.Dialogs.Errors().empty());
    QVERIFY(!building.empty());
    for (const States& s : building) QCOMPARE(s, (States{false, false}));
    QCOMPARE(animating, (std::optional<States>{{false, true}}));
    QCOMPARE(states(), (States{true, false}));
  }

  // While the tab's preview animates, the whole panel is off: levels, base level, View boxes,
  // depth and smoothness take no input until Stop.
  void thePanelIsOffDuringTheSingleLayerPreview() {
    AppFixture fx;
    MainWindow& f = Prepared(fx);
    EnterTab(f);
    DrawTriangle(f, {50, 50}, {150, 50}, {100, 150});
    const std::initializer_list<QWidget*> panel{
        f.orderChoice, f.levelViewBoxes[0], f.baseLevelSlider, f.layerDepthField, f.smoothSlider};
    std::vector<QString> liveDuring;
    const QString depthBefore = f.layerDepthField->text();
    const int smoothBefore = f.smoothSlider->value();
    QString depthText;
    int smooth = 0;
    QObject watch;
    QObject::connect(f.frameTimer, &QTimer::timeout, &watch, [&] {
      if (!f.layerStopButton->isEnabled()) return;
      for (QWidget* w : panel)
        if (w->isEnabled()) liveDuring.push_back(w->objectName());
      QTest::keyClicks(f.layerDepthField, "5");
      QTest::keyClick(f.smoothSlider, Qt::Key_Right);
      depthText = f.layerDepthField->text();
      smooth = f.smoothSlider->value();
      StopPreviewingLayer(f);
    });
    PreviewLayer(f);
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(liveDuring, std::vector<QString>{});
    QCOMPARE(depthText, depthBefore);
    QCOMPARE(smooth, smoothBefore);
    for (QWidget* w : panel) QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
  }

  // The layer's frames follow the view animation: files 1..7, 7..1, 1.., each a frame step after
  // the one before.
  void singleLayerFramesRockThroughTheFiles() {
    AppFixture fx;
    MainWindow& f = Prepared(fx);
    EnterTab(f);
    DrawTriangle(f, {50, 50}, {150, 50}, {100, 150});
    std::vector<QImage> files;
    std::vector<int> shown;
    QObject watch;
    QObject::connect(f.frameTimer, &QTimer::timeout, &watch, [&] {
      if (files.empty())
        for (int k = 1; k <= 7; ++k) {
          PictureView image;
          image.SetPicture(LoadBmp(DepthPreviewFile(f.Doc.WorkDir, kTreeLayer + 1, k)));
          files.push_back(image.Picture());
        }
      int file = 0;
      for (int k = 1; k <= 7; ++k)
        if (f.pictureView->Picture() == files[k - 1]) file = k;
      shown.push_back(file);
      if (shown.size() == 18) StopPreviewingLayer(f);
    });
    PreviewLayer(f);
    QVERIFY(fx.Dialogs.Errors().empty());
    for (int k = 1; k < 7; ++k) QVERIFY(files[k - 1] != files[k]);
    // The first tick comes before any frame is loaded.
    const std::vector<int> order = {0, 1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 4, 3, 2, 1, 1, 2, 3};
    QCOMPARE(shown, order);
    QCOMPARE(f.pictureView->Picture(), files[2]);  // stopped before another frame was loaded
  }

  void leavingTheTabStopsThePreview() {
    AppFixture fx;
    MainWindow& f = Prepared(fx);
    EnterTab(f);
    QTimer::singleShot(300, &f, [&] { f.pageTabs->setCurrentWidget(f.setLayerPage); });
    PreviewLayer(f);
    QCOMPARE(f.Anim.StopLayerPreview, 605);
    QCOMPARE(f.Editor.DrawMode, uint8_t{0});
    // The window is as the tab's Stop leaves it.
    QVERIFY(!f.layerStopButton->isEnabled());
    for (QWidget* on : std::initializer_list<QWidget*>{
             f.layerPreviewButton, f.levelPanel, f.settingsTabs, f.layerDepthField, f.smoothSlider,
             f.importPsdButton, f.previewButton, f.beginLineButton})
      QVERIFY2(on->isEnabled(), qPrintable(on->objectName()));
  }

  // Ctrl+I inside the tab's preview: that animation ends first, as its Stop ends it, and the
  // picture is the new document's.
  void importDuringTheSingleLayerPreviewEndsItFirst() {
    AppFixture fx;
    MainWindow& f = Prepared(fx);
    EnterTab(f);
    DrawTriangle(f, {50, 50}, {150, 50}, {100, 150});
    int frames = 0, framesAfter = 0;
    bool imported = false;
    QObject watch;
    QObject::connect(f.frameTimer, &QTimer::timeout, &watch, [&] {
      if (imported) ++framesAfter;
      if (++frames == 3) {
        imported = true;
        Import(fx, "gimp_rgb.psd");
      }
      if (frames == 40 && f.layerStopButton->isEnabled())
        StopPreviewingLayer(f);  // never hang the test
    });
    PreviewLayer(f);
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(framesAfter, 0);
    QCOMPARE(f.Anim.StopLayerPreview, 605);
    QVERIFY(f.windowTitle().endsWith("gimp_rgb.psd"));
    QCOMPARE(f.pictureView->Picture().size(), QSize(f.Doc.PreviewWidth, f.Doc.PreviewHeight));
    QCOMPARE(f.pageTabs->currentWidget(), f.setLayerPage);
    QVERIFY(!f.layerStopButton->isEnabled());
    for (QWidget* on :
         std::initializer_list<QWidget*>{f.layerPreviewButton, f.levelPanel, f.settingsTabs,
                                         f.importPsdButton, f.previewButton})
      QVERIFY2(on->isEnabled(), qPrintable(on->objectName()));
  }

  void closingTheWindowEndsThePreviewWithoutAnError() {
    AppFixture fx;
    MainWindow& f = Prepared(fx);
    EnterTab(f);
    DrawTriangle(f, {50, 50}, {150, 50}, {100, 150});
    QTimer::singleShot(300, &f, [&] { f.close(); });
    PreviewLayer(f);
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(f.Anim.StopLayerPreview, 605);
  }

  void aDepthThatIsNoNumberChangesNothing() {
    AppFixture fx;
    MainWindow& f = Prepared(fx);
    EnterTab(f);
    DrawTriangle(f, {50, 50}, {150, 50}, {100, 150});
    f.layerDepthField->setText("deep");
    PreviewLayer(f);
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{1});
    QCOMPARE(f.Doc.Layers[kTreeLayer].Kind, uint8_t{kKindOrdinary});
    QCOMPARE(f.layerTable->Cells(1, kTreeRow), QString());
    QVERIFY(f.layerPreviewButton->isEnabled());
    QVERIFY(f.pictureView->isEnabled());
    DeleteAllLines(f, Via::ToolBar);  // Delete all refuses the same text before deleting anything
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{2});
    QCOMPARE(Level(f, kTreeLayer, 0).size(), size_t{1});
  }

  // Another row chosen while the tab is shown: Delete all empties that layer, whose record it
  // writes, and the layer edited before keeps its paths.
  void deleteAllActsOnTheLayerWhoseRecordItWrites() {
    AppFixture fx;
    MainWindow& f = Prepared(fx);
    EnterTab(f);
    DrawTriangle(f, {50, 50}, {150, 50}, {100, 150});
    f.layerTable->SetCurrentCell(2, 1);  // the sun
    QCOMPARE(f.Ctl.CurrentLayer, 4);
    DeleteAllLines(f, Via::ToolBar);
    QCOMPARE(f.Doc.Layers[4].Kind, uint8_t{kKindOrdinary});
    QCOMPARE(f.Doc.PathsByLayer[4], LayerPaths(15));
    QCOMPARE(Level(f, kTreeLayer, 0).size(), size_t{1});
    QCOMPARE(f.EditPaths(), &f.Doc.PathsByLayer[4]);
    BeginLine(f);
    DrawTriangle(f, {60, 60}, {160, 60}, {110, 160});
    QCOMPARE(Level(f, 4, 0).size(), size_t{1});
    QCOMPARE(Level(f, kTreeLayer, 0).size(), size_t{1});
  }

  // Another row chosen while the tab is shown: the tab's Preview renders that layer's own paths
  // into the views of the layer whose record and mark it writes; the layer edited before keeps
  // its paths and stays ordinary.
  void singleLayerPreviewActsOnTheLayerWhoseRecordItWrites() {
    AppFixture fx;
    MainWindow& f = Prepared(fx);
    EnterTab(f);
    DrawTriangle(f, {2, 2}, {598, 2}, {300, 398});  // over the whole top of the picture
    f.Editor.SelPathIds = {{0, 0}};
    f.Editor.SelectionLayer = kTreeLayer;
    f.layerTable->SetCurrentCell(2, 1);  // the sun
    const int sun = 4;
    QCOMPARE(f.Ctl.CurrentLayer, sun);
    QTimer::singleShot(200, &f, [&] { StopPreviewingLayer(f); });
    PreviewLayer(f);
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(f.layerTable->Cells(1, 1), QString("+"));
    QCOMPARE(f.Doc.Layers[sun].Kind, uint8_t{kKindDrawnCurrent});
    QCOMPARE(f.layerTable->Cells(1, kTreeRow), QString());
    QCOMPARE(f.Doc.Layers[kTreeLayer].Kind, uint8_t{kKindOrdinary});
    QCOMPARE(Level(f, kTreeLayer, 0).size(), size_t{1});
    QCOMPARE(f.Doc.PathsByLayer[sun], LayerPaths(15));
    QCOMPARE(f.EditPaths(), &f.Doc.PathsByLayer[sun]);
    QVERIFY(f.Editor.SelPathIds.empty());  // the tree's selection names none of the sun's paths

    // The views written are the sun's without paths, not the sun moved by the tree's paths.
    const std::string file = DepthViewFile(f.Doc.WorkDir, sun + 1, 1);
    const auto written = [&] {
      Bitmap b = LoadBmp(file);
      return b.AsImage().copy();
    };
    const QImage rendered = written();
    const Layer& l = f.Doc.Layers[sun];
    BuildDepthLayerViews(f.Doc, l, LayerPaths(15), sun + 1, f.Params.GlobalDepth);
    QCOMPARE(written(), rendered);
    BuildDepthLayerViews(f.Doc, l, f.Doc.PathsByLayer[kTreeLayer], sun + 1, f.Params.GlobalDepth);
    QVERIFY(written() != rendered);
  }

  // A camera-group member chosen in the table while the tab is shown carries no paths: the tab's
  // Preview and Delete all leave its group and its letter alone.
  void commandsOnTheTabLeaveAGroupMemberAlone() {
    AppFixture fx;
    MainWindow& f = Prepared(fx);
    EnterTab(f);
    DrawTriangle(f, {50, 50}, {150, 50}, {100, 150});
    f.Doc.Layers[4].Kind = 1;
    f.layerTable->SetCells(1, 1, "A");
    f.layerTable->SetCurrentCell(2, 1);
    QTimer::singleShot(200, &f, [&] { StopPreviewingLayer(f); });
    PreviewLayer(f);
    DeleteAllLines(f, Via::ToolBar);
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(f.Doc.Layers[4].Kind, uint8_t{1});
    QCOMPARE(f.layerTable->Cells(1, 1), QString("A"));
    QVERIFY(f.layerPreviewButton->isEnabled());
    QVERIFY(!f.layerStopButton->isEnabled());
    QVERIFY(f.pictureView->isEnabled());
    QCOMPARE(Level(f, kTreeLayer, 0).size(), size_t{1});
    QCOMPARE(f.Doc.Layers[kTreeLayer].Kind, uint8_t{kKindOrdinary});
  }

  void deleteAllMakesTheLayerOrdinaryAgain() {
    AppFixture fx;
    MainWindow& f = Prepared(fx);
    EnterTab(f);
    DrawTriangle(f, {50, 50}, {150, 50}, {100, 150});
    QTimer::singleShot(200, &f, [&] { StopPreviewingLayer(f); });
    PreviewLayer(f);
    QCOMPARE(f.layerTable->Cells(1, kTreeRow), QString("+"));
    BeginLine(f);
    f.layerDepthField->setText("2.5");
    f.smoothSlider->setValue(3);
    f.baseLevelSlider->setValue(12);
    DeleteAllLines(f, Via::ToolBar);
    QCOMPARE(f.layerTable->Cells(1, kTreeRow), QString());
    const Layer& l = f.Doc.Layers[kTreeLayer];
    QCOMPARE(l.Kind, uint8_t{kKindOrdinary});
    QCOMPARE(l.Smooth, uint8_t{3});
    QCOMPARE(l.BaseLevel, uint8_t{12});
    QCOMPARE(l.Depth, Fixed{25000});
    QCOMPARE(f.Doc.PathsByLayer[kTreeLayer], LayerPaths(15));
    const QColor plain = QColor::fromRgb(f.Doc.ComposedBitmap.AsImage().pixel(200, 160));
    QCOMPARE(f.pictureView->Picture().pixelColor(200, 160), plain);
  }
};

LENTORA_APP_TEST(DrawLineTest)
#include "drawline_test.moc"
