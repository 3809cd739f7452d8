// The DrawLine tab as the user works it: entering and leaving, paths drawn, moved, scaled and
// edited with the mouse on the picture, the Edit menu's commands, the single-layer preview.
#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>
#include <optional>
#include <utility>

#include "app/help_window.h"
#include "app/widgets.h"
#include "app_fixture.h"
#include "editor/path_model.h"
#include "platform/bmp.h"
#include "platform/rounding.h"
#include "shared/work_files.h"
#include "synthesis/depth_views.h"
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
  MainWindow& w = fx.MakeWindow();
  fx.ShowActive();
  w.resize(1200, 800);
  Import(fx, "im_five_layers_1600.psd");
  w.pictureView->setGeometry(0, 0, 600, 400);
  w.layerTable->SetCurrentCell(2, row);
  return w;
}

void EnterTab(MainWindow& w) {
  w.pageTabs->setCurrentWidget(w.drawLinePage);
}

// A click as the user makes it: the pointer comes to the point first.
void ClickPicture(MainWindow& w, QPoint at, Qt::MouseButton b = Qt::LeftButton,
                  Qt::KeyboardModifiers mods = {}) {
  QTest::mouseMove(w.pictureView, at);
  QTest::mouseClick(w.pictureView, b, mods, at);
}

void DragPicture(MainWindow& w, QPoint from, QPoint to) {
  QTest::mouseMove(w.pictureView, from);
  QTest::mousePress(w.pictureView, Qt::LeftButton, {}, from);
  QTest::mouseMove(w.pictureView, (from + to) / 2);
  QTest::mouseMove(w.pictureView, to);
  QTest::mouseRelease(w.pictureView, Qt::LeftButton, {}, to);
}

// Two left clicks and a right click: a path of three vertices.
void DrawTriangle(MainWindow& w, QPoint a, QPoint b, QPoint c) {
  BeginLine(w);  // Begin draw line
  ClickPicture(w, a);
  ClickPicture(w, b);
  ClickPicture(w, c, Qt::RightButton);
}

const LevelPaths& Level(MainWindow& w, int layer, int level) {
  return w.Doc.PathsByLayer.at(layer).at(level);
}

// Selects the table row of a layer in a camera group and returns the layer's index; -1 when the
// document has none.
int SelectCameraGroupMember(MainWindow& w) {
  int member = -1;
  for (int i = 0; i < w.Doc.LayerCount; ++i)
    if (IsGroupKind(w.Doc.Layers[i].Kind)) member = i;
  if (member >= 0) w.layerTable->SetCurrentCell(2, w.Doc.LayerCount - member);
  return member;
}

}  // namespace

class DrawLineTest : public QObject {
  Q_OBJECT

 private slots:
  void enteringAndLeavingTheTab() {
    AppFixture fx;
    MainWindow& w = Prepared(fx);
    w.Doc.Layers[kTreeLayer].Smooth = 3;
    w.Doc.Layers[kTreeLayer].Depth = 25000;
    EnterTab(w);
    QVERIFY(w.Editor.DrawMode);
    QVERIFY(w.pictureView->isEnabled());
    QVERIFY(w.pathToolBar->isVisible());
    QCOMPARE(w.Ctl.CurrentLayer, kTreeLayer);
    QCOMPARE(w.layerViewChoice->ItemIndex(), 1);
    for (QToolButton* on :
         {w.undoVertexButton, w.deleteLineButton, w.deleteLevelButton, w.deleteAllLinesButton})
      QVERIFY(on->isEnabled());
    QVERIFY(!w.beginLineButton->isEnabled());
    QCOMPARE(w.layerDepthField->text(), QString("2.5"));
    QCOMPARE(w.smoothSlider->value(), 3);
    QCOMPARE(w.baseLevelSlider->value(), 7);
    QCOMPARE(w.Zoom.ViewZoom, Fixed{20000});
    QCOMPARE(w.Zoom.ViewOffsetX, Fixed{0});
    QCOMPARE(w.Zoom.ViewOffsetY, Fixed{0});
    // A layer that never had paths gets 15 empty levels, and they are the layer's own entry.
    QCOMPARE(w.Doc.PathsByLayer.size(), size_t{5});
    QCOMPARE(w.EditPaths(), &w.Doc.PathsByLayer[kTreeLayer]);
    QCOMPARE(w.Doc.PathsByLayer[kTreeLayer].size(), size_t{15});
    QCOMPARE(w.pictureView->Picture().size(), QSize(1200, 800));

    w.pageTabs->setCurrentWidget(w.setLayerPage);
    QVERIFY(!w.Editor.DrawMode);
    QVERIFY(!w.pictureView->isEnabled());
    QVERIFY(!w.pathToolBar->isVisible());
    QVERIFY(w.beginLineButton->isEnabled());
    QVERIFY(!w.deleteAllLinesButton->isEnabled());
    QCOMPARE(w.EditPaths(), nullptr);
    QCOMPARE(w.Doc.PathsByLayer[kTreeLayer].size(), size_t{15});
  }

  void refusedWithoutADocumentAndForACameraGroupLayer() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    BeginLine(w);  // Begin draw line before any import
    QCOMPARE(w.pageTabs->currentWidget(), w.setLayerPage);
    QVERIFY(!w.Editor.DrawMode);
    QVERIFY(fx.Dialogs.Errors().empty());

    Import(fx, "agpsd_groups.psd");
    const int member = SelectCameraGroupMember(w);
    QVERIFY(member >= 0);
    EnterTab(w);
    QCOMPARE(w.pageTabs->currentWidget(), w.setLayerPage);
    QVERIFY(!w.Editor.DrawMode);
    QVERIFY(!w.pathToolBar->isVisible());
    QCOMPARE(w.EditPaths(), nullptr);
    QVERIFY(w.Doc.PathsByLayer.size() <= size_t(member) || w.Doc.PathsByLayer[member].empty());

    // Begin line on that layer: the tab is refused, the Draw Line tool is chosen all the same.
    w.Editor.PathTool = kToolMoveLine;
    w.moveLineTool->setChecked(true);
    w.Editor.SelPathIds = {{0, 0}};
    BeginLine(w);
    QCOMPARE(w.pageTabs->currentWidget(), w.setLayerPage);
    QCOMPARE(w.Editor.PathTool, uint8_t{kToolDrawLine});
    QVERIFY(w.drawLineTool->isChecked());
    QVERIFY(w.Editor.SelPathIds.empty());
  }

  // Begin line before any import shows no tab (there is no layer), and leaves the Begin Line
  // button off with every other command that needs a document. A group member refused with a
  // document loaded gives the button back, as leaving the tab does.
  void beginLineButtonStaysOffWithoutADocument() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    fx.ShowActive();
    QVERIFY(!w.beginLineButton->isEnabled());
    QTest::keyClick(&w, Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(w.pageTabs->currentWidget(), w.setLayerPage);
    QVERIFY(!w.beginLineButton->isEnabled());
    BeginLine(w);
    QVERIFY(!w.beginLineButton->isEnabled());
    QVERIFY(fx.Dialogs.Errors().empty());

    Import(fx, "agpsd_groups.psd");
    const int member = SelectCameraGroupMember(w);
    QVERIFY(member >= 0);
    BeginLine(w);
    QCOMPARE(w.pageTabs->currentWidget(), w.setLayerPage);
    QVERIFY(w.beginLineButton->isEnabled());
  }

  // An import that fails while the tab is shown leaves no document: the tab is left, and Begin
  // Line is off with every other document command.
  void beginLineButtonIsOffAfterAFailedImportFromTheTab() {
    AppFixture fx;
    MainWindow& w = Prepared(fx);
    EnterTab(w);
    QVERIFY(w.Editor.DrawMode);
    ImportPsd(fx, std::string(LENTORA_TEST_DATA) + "/broken_truncated.psd");
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{1});
    QVERIFY(!w.Doc.PsdLoaded);
    QCOMPARE(w.pageTabs->currentWidget(), w.setLayerPage);
    QVERIFY(!w.Editor.DrawMode);
    for (QToolButton* off :
         {w.beginLineButton, w.undoVertexButton, w.deleteLineButton, w.deleteLevelButton,
          w.deleteAllLinesButton, w.previewButton, w.zoomInButton, w.saveProjectButton})
      QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
    QVERIFY(!w.importSettingsAction->isEnabled());
    QVERIFY(w.importPsdButton->isEnabled());
  }

  // Begin line (Ctrl+B) during the tab's preview ends the animation and shows the tab afresh:
  // the drawing surface is back, with Begin Line off as entering the tab leaves it, and the
  // controls the preview took are back as its Stop gives them.
  void beginLineDuringTheSingleLayerPreviewShowsTheTabAgain() {
    AppFixture fx;
    MainWindow& w = Prepared(fx);
    EnterTab(w);
    DrawTriangle(w, {50, 50}, {150, 50}, {100, 150});
    int frames = 0;
    QObject watch;
    QObject::connect(w.frameTimer, &QTimer::timeout, &watch, [&] {
      ++frames;
      if (frames == 3) QTest::keyClick(&w, Qt::Key_B, Qt::ControlModifier);
      if (frames == 40 && w.layerStopButton->isEnabled())
        StopPreviewingLayer(w);  // never hang the test
    });
    PreviewLayer(w);
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(frames, 3);
    QCOMPARE(w.Anim.StopLayerPreview, 605);
    QCOMPARE(w.pageTabs->currentWidget(), w.drawLinePage);
    QVERIFY(w.Editor.DrawMode);
    QCOMPARE(w.Editor.PathTool, uint8_t{kToolDrawLine});
    QVERIFY(w.pictureView->isEnabled());
    QVERIFY(!w.beginLineButton->isEnabled());
    QVERIFY(!w.layerStopButton->isEnabled());
    for (QWidget* on : std::initializer_list<QWidget*>{
             w.undoVertexButton, w.deleteLineButton, w.deleteLevelButton, w.deleteAllLinesButton,
             w.layerPreviewButton, w.levelPanel, w.settingsTabs, w.layerDepthField, w.smoothSlider,
             w.importPsdButton, w.previewButton})
      QVERIFY2(on->isEnabled(), qPrintable(on->objectName()));
    // Leaving the tab gives Begin Line back.
    w.pageTabs->setCurrentWidget(w.setLayerPage);
    QVERIFY(w.beginLineButton->isEnabled());
  }

  // F9 leaves the tab and animates; Ctrl+B brings the tab back while the frames go on; F10: the
  // tab shows its layer again, as entering it does, not the last frame of all layers.
  void stoppingTheAnimationOverTheTabShowsTheTabsLayerAgain() {
    AppFixture fx;
    MainWindow& w = Prepared(fx);
    EnterTab(w);
    w.orderChoice->SetItemIndex(2);
    DrawTriangle(w, {50, 50}, {150, 50}, {100, 150});
    w.pageTabs->setCurrentWidget(w.setLayerPage);
    EnterTab(w);
    const QImage entered = w.pictureView->Picture().copy();
    const Bitmap layerAlone = w.Doc.ComposedBitmap;

    QImage during;
    int frames = 0;
    QObject watch;
    QObject::connect(w.frameTimer, &QTimer::timeout, &watch, [&] {
      ++frames;
      if (frames == 2) QTest::keyClick(&w, Qt::Key_B, Qt::ControlModifier);
      if (frames == 6) during = w.pictureView->Picture().copy();
      if (frames == 7) QTest::keyClick(&w, Qt::Key_F10);
      if (frames == 40 && w.stopButton->isEnabled()) Stop(w);  // never hang the test
    });
    QTest::keyClick(&w, Qt::Key_F9);
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(frames, 7);
    // During the animation its frames were drawn over the tab.
    QVERIFY(during != entered);
    QCOMPARE(w.pageTabs->currentWidget(), w.drawLinePage);
    QVERIFY(w.Editor.DrawMode);
    QCOMPARE(w.layerViewChoice->ItemIndex(), 1);
    QVERIFY(w.pictureView->Picture() == entered);
    QVERIFY(w.Doc.ComposedBitmap.ByteCount() == layerAlone.ByteCount() &&
            std::equal(layerAlone.Bits(), layerAlone.Bits() + layerAlone.ByteCount(),
                       w.Doc.ComposedBitmap.Bits()));

    // A path drawn now lands where the layer shows it: its vertices are where they were clicked.
    DrawTriangle(w, {400, 100}, {500, 100}, {450, 200});
    QCOMPARE(Level(w, kTreeLayer, 2).size(), size_t{2});
    QCOMPARE(Level(w, kTreeLayer, 2)[1], (DepthPath{{800, 200}, {1000, 200}, {900, 400}}));
    QVERIFY(fx.Dialogs.Errors().empty());
  }

  // Entering the tab by its tab, the pressed tool is the one that acts: Draw Line draws at
  // once, also when another document had another tool chosen before the import.
  void thePressedToolIsTheToolThatActs() {
    AppFixture fx;
    MainWindow& w = Prepared(fx);
    EnterTab(w);
    QVERIFY(w.drawLineTool->isChecked());
    QCOMPARE(w.Editor.PathTool, uint8_t{kToolDrawLine});
    ClickPicture(w, {50, 50});
    ClickPicture(w, {150, 50});
    ClickPicture(w, {100, 150}, Qt::RightButton);
    QCOMPARE(Level(w, kTreeLayer, 0), (LevelPaths{{{100, 100}, {300, 100}, {200, 300}}}));

    ChooseMovePoint(w);  // Move Point, then a new import presses Draw Line again
    Import(fx, "im_five_layers_1600.psd");
    w.pictureView->setGeometry(0, 0, 600, 400);
    w.layerTable->SetCurrentCell(2, kTreeRow);
    EnterTab(w);
    QVERIFY(w.drawLineTool->isChecked());
    QCOMPARE(w.Editor.PathTool, uint8_t{kToolDrawLine});
    ClickPicture(w, {60, 60});
    ClickPicture(w, {160, 60});
    ClickPicture(w, {110, 160}, Qt::RightButton);
    QCOMPARE(Level(w, kTreeLayer, 0), (LevelPaths{{{120, 120}, {320, 120}, {220, 320}}}));
  }

  void orderLevelAndItsMarker() {
    AppFixture fx;
    MainWindow& w = Prepared(fx);
    EnterTab(w);
    w.orderChoice->SetItemIndex(4);
    QCOMPARE(w.Editor.OrderLevel, uint8_t{4});
    QCOMPARE(w.orderMarker->y(), 22 * 4 + 44);
    w.orderChoice->SetItemIndex(15);  // the empty item below "15"
    QCOMPARE(w.Editor.OrderLevel, uint8_t{14});
    QCOMPARE(w.orderChoice->ItemIndex(), 14);
    QCOMPARE(w.orderMarker->y(), 352);
  }

  // The help's step on depth paths says how one is drawn: in the Draw Line tool a double click
  // is no end of the path, only clicks that place vertices; the right click places the last one
  // and closes the path.
  void theHelpSaysHowAPathIsDrawn() {
    const QStringList step = HelpText().filter(QRegularExpression("^3\\. "));
    QCOMPARE(step.size(), 1);
    QVERIFY2(step[0].contains("right click") && !step[0].contains("double click"),
             qPrintable(step[0]));
    AppFixture fx;
    MainWindow& w = Prepared(fx);
    EnterTab(w);
    w.orderChoice->SetItemIndex(2);
    BeginLine(w);
    ClickPicture(w, {50, 50});
    QTest::mouseMove(w.pictureView, {150, 50});
    // A double click as the user makes it: a click, the double-click press and its release.
    ClickPicture(w, {150, 50});
    QTest::mouseDClick(w.pictureView, Qt::LeftButton, {}, {150, 50});
    QTest::mouseRelease(w.pictureView, Qt::LeftButton, {}, {150, 50});
    QCOMPARE(w.Editor.PathTool, uint8_t{kToolDrawLine});
    QVERIFY(Level(w, kTreeLayer, 2).empty());
    ClickPicture(w, {100, 150}, Qt::RightButton);
    QCOMPARE(Level(w, kTreeLayer, 2).size(), size_t{1});
    QCOMPARE(Level(w, kTreeLayer, 2)[0].front(), (PicturePoint{100, 100}));
    QCOMPARE(Level(w, kTreeLayer, 2)[0].back(), (PicturePoint{200, 300}));
    QCOMPARE(w.Editor.DrawPointCount, 0);  // ended: the next click begins the next path
  }

  // Draw, move, scale, add and delete a vertex with the mouse; the stored coordinates are the
  // layer's own entry all along.
  void drawMoveScaleAndEditAPath() {
    AppFixture fx;
    MainWindow& w = Prepared(fx);
    EnterTab(w);
    w.orderChoice->SetItemIndex(2);
    DrawTriangle(w, {50, 50}, {150, 50}, {100, 150});
    QCOMPARE(Level(w, kTreeLayer, 2).size(), size_t{1});
    QCOMPARE(Level(w, kTreeLayer, 2)[0], (DepthPath{{100, 100}, {300, 100}, {200, 300}}));
    QCOMPARE(w.Editor.SelPathIds, (PathIds{{2, 0}}));
    // Tinted: inside the path red and green are scaled by (110 + 20) / 255.
    const QColor plain = QColor::fromRgb(w.Doc.ComposedBitmap.AsImage().pixel(200, 160));
    const QColor tinted = w.pictureView->Picture().pixelColor(200, 160);
    QCOMPARE(tinted.blue(), plain.blue());
    QCOMPARE(tinted.red(), int(RoundDiv(plain.red() * 130, 255)));

    // Move Line: the path follows the pointer by (5, 10) control pixels, (10, 20) preview pixels.
    ChooseMoveLine(w);
    QCOMPARE(w.Editor.PathTool, uint8_t{kToolMoveLine});
    QTest::mouseMove(w.pictureView, {10, 190});
    QCOMPARE(w.pictureView->cursor().shape(), Qt::ForbiddenCursor);
    QTest::mouseMove(w.pictureView, {100, 100});
    QCOMPARE(w.pictureView->cursor().shape(), Qt::SizeAllCursor);
    DragPicture(w, {100, 100}, {105, 110});
    QCOMPARE(Level(w, kTreeLayer, 2)[0], (DepthPath{{110, 120}, {310, 120}, {210, 320}}));
    QCOMPARE(w.orderChoice->ItemIndex(), 2);

    // Free transform: the right edge from x 310 to 410 doubles the width about x 210.
    FreeTransform(w);
    QCOMPARE(w.Editor.PathTool, uint8_t{kToolFreeTransform});
    QCOMPARE(w.Editor.Xform, (XformBox{110, 120, 310, 320, 210, 220}));
    QTest::mouseMove(w.pictureView, {155, 110});
    QCOMPARE(w.pictureView->cursor().shape(), Qt::SizeHorCursor);
    DragPicture(w, {155, 110}, {205, 110});
    QCOMPARE(Level(w, kTreeLayer, 2)[0], (DepthPath{{10, 120}, {410, 120}, {210, 320}}));
    // A double click is a click, the double-click press and its release.
    QTest::mouseClick(w.pictureView, Qt::LeftButton, {}, {105, 110});
    QTest::mouseDClick(w.pictureView, Qt::LeftButton, {}, {105, 110});
    QCOMPARE(w.Editor.PathTool, uint8_t{kToolNone});
    QTest::mouseRelease(w.pictureView, Qt::LeftButton, {}, {105, 110});
    QCOMPARE(w.Editor.PathTool, uint8_t{kToolMoveLine});  // the release after it

    // Add Point on the closing segment appends vertex 3; Delete Point takes vertex 1 out.
    ChooseAddPoint(w);
    ClickPicture(w, {55, 110});
    QCOMPARE(Level(w, kTreeLayer, 2)[0],
             (DepthPath{{10, 120}, {410, 120}, {210, 320}, {110, 220}}));
    ChooseDeletePoint(w);
    QTest::mouseMove(w.pictureView, {155, 60});
    QCOMPARE(w.pictureView->cursor().shape(), Qt::ForbiddenCursor);  // a segment
    ClickPicture(w, {205, 60});
    QCOMPARE(Level(w, kTreeLayer, 2)[0], (DepthPath{{10, 120}, {210, 320}, {110, 220}}));
    QCOMPARE(w.EditPaths(), &w.Doc.PathsByLayer[kTreeLayer]);
  }

  // A traced outline of 140 vertices: Move Point, Add Point and Delete Point act on the vertex
  // and the segment under the pointer, also past vertex 127.
  void verticesPastTheFirst128ActOnThemselves() {
    AppFixture fx;
    MainWindow& w = Prepared(fx);
    EnterTab(w);
    // Rows of 25 vertices 44 preview pixels apart, run left to right, then right to left.
    DepthPath outline;
    for (int k = 0; k < 140; ++k) {
      const int row = k / 25, column = row % 2 == 0 ? k % 25 : 24 - k % 25;
      outline.push_back({40 + 44 * column, 60 + 100 * row});
    }
    w.Doc.PathsByLayer[kTreeLayer][0] = {outline};
    DepthPath want = outline;

    ChooseMovePoint(w);                      // Move Point
    DragPicture(w, {460, 280}, {465, 290});  // vertex 129 at (920, 560)
    want[129] = {930, 580};
    QCOMPARE(Level(w, kTreeLayer, 0)[0], want);
    QCOMPARE(w.Editor.SelPointIds, (std::vector<uint16_t>{129}));

    ChooseAddPoint(w);            // Add Point
    ClickPicture(w, {449, 280});  // the segment from vertex 129 to vertex 130 at (876, 560)
    want.insert(want.begin() + 130, PicturePoint{898, 560});
    QCOMPARE(Level(w, kTreeLayer, 0)[0], want);

    ChooseDeletePoint(w);         // Delete Point
    ClickPicture(w, {328, 280});  // vertex 136 (135 before the insertion) at (656, 560)
    want.erase(want.begin() + 136);
    QCOMPARE(Level(w, kTreeLayer, 0)[0], want);
  }

  void enterKeyRedrawsTheTintDuringAFreeTransform() {
    AppFixture fx;
    MainWindow& w = Prepared(fx);
    EnterTab(w);
    DrawTriangle(w, {50, 50}, {150, 50}, {100, 150});
    const QImage tinted = w.pictureView->Picture().copy();
    FreeTransform(w);
    QVERIFY(w.pictureView->Picture().pixelColor(200, 160) != tinted.pixelColor(200, 160));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_Return);
    QCOMPARE(w.Editor.PathTool, uint8_t{kToolFreeTransform});
    QCOMPARE(w.pictureView->Picture().pixelColor(200, 160), tinted.pixelColor(200, 160));
    QTest::mouseMove(w.pictureView, {100, 80});
    QCOMPARE(w.pictureView->cursor().shape(), Qt::SizeAllCursor);  // the box's inside, not a path
  }

  void levelCommandsClipboardAndSelection() {
    AppFixture fx;
    MainWindow& w = Prepared(fx);
    EnterTab(w);
    w.orderChoice->SetItemIndex(14);
    DrawTriangle(w, {50, 50}, {150, 50}, {100, 150});
    const int beeps = fx.Dialogs.Beeps;
    MoveSelectionLevelDown(w);  // towards the back: refused at level 14
    QCOMPARE(fx.Dialogs.Beeps, beeps + 1);
    QCOMPARE(Level(w, kTreeLayer, 14).size(), size_t{1});
    MoveSelectionLevelUp(w);  // towards the front
    QCOMPARE(Level(w, kTreeLayer, 13).size(), size_t{1});
    QCOMPARE(w.Editor.SelPathIds, (PathIds{{13, 0}}));
    QCOMPARE(w.orderChoice->ItemIndex(), 13);
    QVERIFY(w.moveLineTool->isChecked());

    CopyPaths(w);
    QVERIFY(w.pasteButton->isEnabled());
    PastePaths(w);
    QCOMPARE(Level(w, kTreeLayer, 13).size(), size_t{2});
    QCOMPARE(w.Editor.SelPathIds, (PathIds{{13, 1}}));
    DeleteLine(w, Via::ToolBar);  // Delete line: the level's newest path, which was selected
    QCOMPARE(Level(w, kTreeLayer, 13).size(), size_t{1});
    QVERIFY(w.Editor.SelPathIds.empty());
    SelectAllPaths(w);
    QCOMPARE(w.Editor.SelPathIds, (PathIds{{13, 0}}));
    CutPaths(w);
    QCOMPARE(TotalPathCount(w.Doc.PathsByLayer[kTreeLayer]), 0);

    // The clipboard belongs to no layer: paste it on the sun (row 1).
    w.pageTabs->setCurrentWidget(w.setLayerPage);
    SelectAllPaths(w);  // off the tab: does nothing
    QVERIFY(w.Editor.SelPathIds.empty());
    w.layerTable->SetCurrentCell(2, 1);
    EnterTab(w);
    PastePaths(w);
    QCOMPARE(Level(w, 4, 13), (LevelPaths{{{100, 100}, {300, 100}, {200, 300}}}));
    DeleteLevel(w, Via::ToolBar);  // Delete level
    QVERIFY(Level(w, 4, 13).empty());
  }

  // A selection belongs to its layer: on another layer Delete Select finds nothing selected.
  void theSelectionStaysWithItsLayer() {
    AppFixture fx;
    MainWindow& w = Prepared(fx, 1);  // the sun
    EnterTab(w);
    DrawTriangle(w, {50, 50}, {150, 50}, {100, 150});
    w.layerTable->SetCurrentCell(2, kTreeRow);
    BeginLine(w);  // leaves and enters again, now with the tree
    DrawTriangle(w, {60, 60}, {160, 60}, {110, 160});
    QCOMPARE(w.Editor.SelPathIds, (PathIds{{0, 0}}));
    w.pageTabs->setCurrentWidget(w.setLayerPage);
    w.layerTable->SetCurrentCell(2, 1);
    EnterTab(w);
    ChooseMoveLine(w);
    DeleteSelectedPaths(w);
    QCOMPARE(Level(w, 4, 0).size(), size_t{1});
    QCOMPARE(Level(w, kTreeLayer, 0).size(), size_t{1});
  }

  // Back on the tab during a free transform, the handles answer again.
  void aFreeTransformGoesOnAfterTheTabComesBack() {
    AppFixture fx;
    MainWindow& w = Prepared(fx);
    EnterTab(w);
    DrawTriangle(w, {50, 50}, {150, 50}, {100, 150});
    FreeTransform(w);
    w.pageTabs->setCurrentWidget(w.setLayerPage);
    EnterTab(w);
    QCOMPARE(w.Editor.PathTool, uint8_t{kToolFreeTransform});
    QTest::mouseMove(w.pictureView, {100, 80});
    QCOMPARE(w.pictureView->cursor().shape(), Qt::SizeAllCursor);
    DragPicture(w, {100, 80}, {110, 80});
    QCOMPARE(Level(w, kTreeLayer, 0)[0], (DepthPath{{120, 100}, {320, 100}, {220, 300}}));
  }

  void hiddenLevelIsNotTintedButStillPicked() {
    AppFixture fx;
    MainWindow& w = Prepared(fx);
    EnterTab(w);
    DrawTriangle(w, {50, 50}, {150, 50}, {100, 150});
    w.levelViewBoxes[0]->click();
    QVERIFY(!w.levelViewBoxes[0]->isChecked());
    const QColor plain = QColor::fromRgb(w.Doc.ComposedBitmap.AsImage().pixel(200, 160));
    QCOMPARE(w.pictureView->Picture().pixelColor(200, 160), plain);
    ChooseMoveLine(w);
    QTest::mouseMove(w.pictureView, {100, 80});
    QCOMPARE(w.pictureView->cursor().shape(), Qt::SizeAllCursor);
  }

  // The tab's Preview renders the layer's views and animates them until Stop.
  void singleLayerPreviewAndStop() {
    AppFixture fx;
    MainWindow& w = Prepared(fx);
    EnterTab(w);
    DrawTriangle(w, {50, 50}, {150, 50}, {100, 150});
    int framesSeen = 0;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (w.layerStopButton->isEnabled()) ++framesSeen;
      if (framesSeen == 10) StopPreviewingLayer(w);
    });
    watch.start();
    PreviewLayer(w);  // returns when the animation has stopped
    watch.stop();
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(w.layerTable->Cells(1, kTreeRow), QString("+"));
    const Layer& l = w.Doc.Layers[kTreeLayer];
    QCOMPARE(l.Kind, uint8_t{kKindDrawnCurrent});
    QCOMPARE(l.Smooth, uint8_t{5});
    QCOMPARE(l.BaseLevel, uint8_t{7});
    QCOMPARE(l.Depth, Fixed{10000});
    for (int k = 1; k <= 7; ++k) {
      QVERIFY(FileExists(DepthViewFile(w.Doc.WorkDir, kTreeLayer + 1, k)));
      QVERIFY(FileExists(DepthPreviewFile(w.Doc.WorkDir, kTreeLayer + 1, k)));
    }
    // The last frame shown stays: one of the layer's preview views.
    bool isFrame = false;
    for (int k = 1; k <= 7; ++k) {
      Bitmap frame = LoadBmp(DepthPreviewFile(w.Doc.WorkDir, kTreeLayer + 1, k));
      QImage shown = frame.AsImage();
      if (shown == w.pictureView->Picture()) isFrame = true;
    }
    QVERIFY(isFrame);
    QVERIFY(!w.pictureView->isEnabled());
    QVERIFY(w.layerPreviewButton->isEnabled());
    QVERIFY(!w.layerStopButton->isEnabled());
    QVERIFY(w.beginLineButton->isEnabled());
    QVERIFY(w.previewButton->isEnabled());
    QVERIFY(w.levelPanel->isEnabled());
    QVERIFY(!w.exportTiffButton->isEnabled());
    QVERIFY(!w.deleteAllLinesButton->isEnabled());
    // The paths are the layer's, and Begin line brings the drawing surface back.
    BeginLine(w);
    QVERIFY(w.pictureView->isEnabled());
    QCOMPARE(Level(w, kTreeLayer, 0).size(), size_t{1});
    QCOMPARE(w.pictureView->Picture().size(), QSize(1200, 800));
  }

  // The tab's two buttons take turns: Preview until it is pressed, nothing while the views are
  // built, Stop while they animate, Preview again after Stop.
  void theTabsPreviewAndStopTakeTurns() {
    AppFixture fx;
    MainWindow& w = Prepared(fx);
    using States = std::pair<bool, bool>;  // Preview, Stop
    auto states = [&w] {
      return States{w.layerPreviewButton->isEnabled(), w.layerStopButton->isEnabled()};
    };
    QCOMPARE(states(), (States{true, false}));
    EnterTab(w);
    DrawTriangle(w, {50, 50}, {150, 50}, {100, 150});
    QCOMPARE(states(), (States{true, false}));
    std::vector<States> building;
    QObject watch;
    QObject::connect(w.progressBar, &QProgressBar::valueChanged, &watch, [&](int v) {
      if (v > 0 && v < 100) building.push_back(states());
    });
    std::optional<States> animating;
    QObject::connect(w.frameTimer, &QTimer::timeout, &watch, [&] {
      if (!animating) animating = states();
      StopPreviewingLayer(w);
    });
    PreviewLayer(w);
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
    MainWindow& w = Prepared(fx);
    EnterTab(w);
    DrawTriangle(w, {50, 50}, {150, 50}, {100, 150});
    const std::initializer_list<QWidget*> panel{
        w.orderChoice, w.levelViewBoxes[0], w.baseLevelSlider, w.layerDepthField, w.smoothSlider};
    std::vector<QString> liveDuring;
    const QString depthBefore = w.layerDepthField->text();
    const int smoothBefore = w.smoothSlider->value();
    QString depthText;
    int smooth = 0;
    QObject watch;
    QObject::connect(w.frameTimer, &QTimer::timeout, &watch, [&] {
      if (!w.layerStopButton->isEnabled()) return;
      for (QWidget* c : panel)
        if (c->isEnabled()) liveDuring.push_back(c->objectName());
      QTest::keyClicks(w.layerDepthField, "5");
      QTest::keyClick(w.smoothSlider, Qt::Key_Right);
      depthText = w.layerDepthField->text();
      smooth = w.smoothSlider->value();
      StopPreviewingLayer(w);
    });
    PreviewLayer(w);
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(liveDuring, std::vector<QString>{});
    QCOMPARE(depthText, depthBefore);
    QCOMPARE(smooth, smoothBefore);
    for (QWidget* c : panel) QVERIFY2(c->isEnabled(), qPrintable(c->objectName()));
  }

  // The layer's frames follow the view animation: files 1..7, 7..1, 1.., each a frame step after
  // the one before.
  void singleLayerFramesRockThroughTheFiles() {
    AppFixture fx;
    MainWindow& w = Prepared(fx);
    EnterTab(w);
    DrawTriangle(w, {50, 50}, {150, 50}, {100, 150});
    std::vector<QImage> files;
    std::vector<int> shown;
    QObject watch;
    QObject::connect(w.frameTimer, &QTimer::timeout, &watch, [&] {
      if (files.empty())
        for (int k = 1; k <= 7; ++k) {
          PictureView image;
          image.SetPicture(LoadBmp(DepthPreviewFile(w.Doc.WorkDir, kTreeLayer + 1, k)));
          files.push_back(image.Picture());
        }
      int file = 0;
      for (int k = 1; k <= 7; ++k)
        if (w.pictureView->Picture() == files[k - 1]) file = k;
      shown.push_back(file);
      if (shown.size() == 18) StopPreviewingLayer(w);
    });
    PreviewLayer(w);
    QVERIFY(fx.Dialogs.Errors().empty());
    for (int k = 1; k < 7; ++k) QVERIFY(files[k - 1] != files[k]);
    // The first tick comes before any frame is loaded.
    const std::vector<int> order = {0, 1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 4, 3, 2, 1, 1, 2, 3};
    QCOMPARE(shown, order);
    QCOMPARE(w.pictureView->Picture(), files[2]);  // stopped before another frame was loaded
  }

  void leavingTheTabStopsThePreview() {
    AppFixture fx;
    MainWindow& w = Prepared(fx);
    EnterTab(w);
    QTimer::singleShot(300, &w, [&] { w.pageTabs->setCurrentWidget(w.setLayerPage); });
    PreviewLayer(w);
    QCOMPARE(w.Anim.StopLayerPreview, 605);
    QVERIFY(!w.Editor.DrawMode);
    // The window is as the tab's Stop leaves it.
    QVERIFY(!w.layerStopButton->isEnabled());
    for (QWidget* on : std::initializer_list<QWidget*>{
             w.layerPreviewButton, w.levelPanel, w.settingsTabs, w.layerDepthField, w.smoothSlider,
             w.importPsdButton, w.previewButton, w.beginLineButton})
      QVERIFY2(on->isEnabled(), qPrintable(on->objectName()));
  }

  // Ctrl+I inside the tab's preview: that animation ends first, as its Stop ends it, and the
  // picture is the new document's.
  void importDuringTheSingleLayerPreviewEndsItFirst() {
    AppFixture fx;
    MainWindow& w = Prepared(fx);
    EnterTab(w);
    DrawTriangle(w, {50, 50}, {150, 50}, {100, 150});
    int frames = 0, framesAfter = 0;
    bool imported = false;
    QObject watch;
    QObject::connect(w.frameTimer, &QTimer::timeout, &watch, [&] {
      if (imported) ++framesAfter;
      if (++frames == 3) {
        imported = true;
        Import(fx, "gimp_rgb.psd");
      }
      if (frames == 40 && w.layerStopButton->isEnabled())
        StopPreviewingLayer(w);  // never hang the test
    });
    PreviewLayer(w);
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(framesAfter, 0);
    QCOMPARE(w.Anim.StopLayerPreview, 605);
    QVERIFY(w.windowTitle().endsWith("gimp_rgb.psd"));
    QCOMPARE(w.pictureView->Picture().size(), QSize(w.Doc.PreviewWidth, w.Doc.PreviewHeight));
    QCOMPARE(w.pageTabs->currentWidget(), w.setLayerPage);
    QVERIFY(!w.layerStopButton->isEnabled());
    for (QWidget* on :
         std::initializer_list<QWidget*>{w.layerPreviewButton, w.levelPanel, w.settingsTabs,
                                         w.importPsdButton, w.previewButton})
      QVERIFY2(on->isEnabled(), qPrintable(on->objectName()));
  }

  void closingTheWindowEndsThePreviewWithoutAnError() {
    AppFixture fx;
    MainWindow& w = Prepared(fx);
    EnterTab(w);
    DrawTriangle(w, {50, 50}, {150, 50}, {100, 150});
    QTimer::singleShot(300, &w, [&] { w.close(); });
    PreviewLayer(w);
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(w.Anim.StopLayerPreview, 605);
  }

  void aDepthThatIsNoNumberChangesNothing() {
    AppFixture fx;
    MainWindow& w = Prepared(fx);
    EnterTab(w);
    DrawTriangle(w, {50, 50}, {150, 50}, {100, 150});
    w.layerDepthField->setText("deep");
    PreviewLayer(w);
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{1});
    QCOMPARE(w.Doc.Layers[kTreeLayer].Kind, uint8_t{kKindOrdinary});
    QCOMPARE(w.layerTable->Cells(1, kTreeRow), QString());
    QVERIFY(w.layerPreviewButton->isEnabled());
    QVERIFY(w.pictureView->isEnabled());
    DeleteAllLines(w, Via::ToolBar);  // Delete all refuses the same text before deleting anything
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{2});
    QCOMPARE(Level(w, kTreeLayer, 0).size(), size_t{1});
  }

  // Another row chosen while the tab is shown: Delete all empties that layer, whose record it
  // writes, and the layer edited before keeps its paths.
  void deleteAllActsOnTheLayerWhoseRecordItWrites() {
    AppFixture fx;
    MainWindow& w = Prepared(fx);
    EnterTab(w);
    DrawTriangle(w, {50, 50}, {150, 50}, {100, 150});
    w.layerTable->SetCurrentCell(2, 1);  // the sun
    QCOMPARE(w.Ctl.CurrentLayer, 4);
    DeleteAllLines(w, Via::ToolBar);
    QCOMPARE(w.Doc.Layers[4].Kind, uint8_t{kKindOrdinary});
    QCOMPARE(w.Doc.PathsByLayer[4], LayerPaths(15));
    QCOMPARE(Level(w, kTreeLayer, 0).size(), size_t{1});
    QCOMPARE(w.EditPaths(), &w.Doc.PathsByLayer[4]);
    BeginLine(w);
    DrawTriangle(w, {60, 60}, {160, 60}, {110, 160});
    QCOMPARE(Level(w, 4, 0).size(), size_t{1});
    QCOMPARE(Level(w, kTreeLayer, 0).size(), size_t{1});
  }

  // Another row chosen while the tab is shown: the tab's Preview renders that layer's own paths
  // into the views of the layer whose record and mark it writes; the layer edited before keeps
  // its paths and stays ordinary.
  void singleLayerPreviewActsOnTheLayerWhoseRecordItWrites() {
    AppFixture fx;
    MainWindow& w = Prepared(fx);
    EnterTab(w);
    DrawTriangle(w, {2, 2}, {598, 2}, {300, 398});  // over the whole top of the picture
    w.Editor.SelPathIds = {{0, 0}};
    w.Editor.SelectionLayer = kTreeLayer;
    w.layerTable->SetCurrentCell(2, 1);  // the sun
    const int sun = 4;
    QCOMPARE(w.Ctl.CurrentLayer, sun);
    QTimer::singleShot(200, &w, [&] { StopPreviewingLayer(w); });
    PreviewLayer(w);
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(w.layerTable->Cells(1, 1), QString("+"));
    QCOMPARE(w.Doc.Layers[sun].Kind, uint8_t{kKindDrawnCurrent});
    QCOMPARE(w.layerTable->Cells(1, kTreeRow), QString());
    QCOMPARE(w.Doc.Layers[kTreeLayer].Kind, uint8_t{kKindOrdinary});
    QCOMPARE(Level(w, kTreeLayer, 0).size(), size_t{1});
    QCOMPARE(w.Doc.PathsByLayer[sun], LayerPaths(15));
    QCOMPARE(w.EditPaths(), &w.Doc.PathsByLayer[sun]);
    QVERIFY(w.Editor.SelPathIds.empty());  // the tree's selection names none of the sun's paths

    // The views written are the sun's without paths, not the sun moved by the tree's paths.
    const std::string file = DepthViewFile(w.Doc.WorkDir, sun + 1, 1);
    const auto written = [&] {
      Bitmap b = LoadBmp(file);
      return b.AsImage().copy();
    };
    const QImage rendered = written();
    const Layer& l = w.Doc.Layers[sun];
    BuildDepthLayerViews(w.Doc, l, LayerPaths(15), sun + 1, w.Params.GlobalDepth);
    QCOMPARE(written(), rendered);
    BuildDepthLayerViews(w.Doc, l, w.Doc.PathsByLayer[kTreeLayer], sun + 1, w.Params.GlobalDepth);
    QVERIFY(written() != rendered);
  }

  // A camera-group member chosen in the table while the tab is shown carries no paths: the tab's
  // Preview and Delete all leave its group and its letter alone.
  void commandsOnTheTabLeaveAGroupMemberAlone() {
    AppFixture fx;
    MainWindow& w = Prepared(fx);
    EnterTab(w);
    DrawTriangle(w, {50, 50}, {150, 50}, {100, 150});
    w.Doc.Layers[4].Kind = 1;
    w.layerTable->SetCells(1, 1, "A");
    w.layerTable->SetCurrentCell(2, 1);
    QTimer::singleShot(200, &w, [&] { StopPreviewingLayer(w); });
    PreviewLayer(w);
    DeleteAllLines(w, Via::ToolBar);
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(w.Doc.Layers[4].Kind, uint8_t{1});
    QCOMPARE(w.layerTable->Cells(1, 1), QString("A"));
    QVERIFY(w.layerPreviewButton->isEnabled());
    QVERIFY(!w.layerStopButton->isEnabled());
    QVERIFY(w.pictureView->isEnabled());
    QCOMPARE(Level(w, kTreeLayer, 0).size(), size_t{1});
    QCOMPARE(w.Doc.Layers[kTreeLayer].Kind, uint8_t{kKindOrdinary});
  }

  void deleteAllMakesTheLayerOrdinaryAgain() {
    AppFixture fx;
    MainWindow& w = Prepared(fx);
    EnterTab(w);
    DrawTriangle(w, {50, 50}, {150, 50}, {100, 150});
    QTimer::singleShot(200, &w, [&] { StopPreviewingLayer(w); });
    PreviewLayer(w);
    QCOMPARE(w.layerTable->Cells(1, kTreeRow), QString("+"));
    BeginLine(w);
    w.layerDepthField->setText("2.5");
    w.smoothSlider->setValue(3);
    w.baseLevelSlider->setValue(12);
    DeleteAllLines(w, Via::ToolBar);
    QCOMPARE(w.layerTable->Cells(1, kTreeRow), QString());
    const Layer& l = w.Doc.Layers[kTreeLayer];
    QCOMPARE(l.Kind, uint8_t{kKindOrdinary});
    QCOMPARE(l.Smooth, uint8_t{3});
    QCOMPARE(l.BaseLevel, uint8_t{12});
    QCOMPARE(l.Depth, Fixed{25000});
    QCOMPARE(w.Doc.PathsByLayer[kTreeLayer], LayerPaths(15));
    const QColor plain = QColor::fromRgb(w.Doc.ComposedBitmap.AsImage().pixel(200, 160));
    QCOMPARE(w.pictureView->Picture().pixelColor(200, 160), plain);
  }
};

LENTORA_APP_TEST(DrawLineTest)
#include "drawline_test.moc"
