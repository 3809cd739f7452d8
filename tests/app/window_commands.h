// The window's commands as the tests run them: each helper reaches its command through the
// control a user does, the menu item (which carries the shortcut) unless Via::ToolBar asks for the
// tool-bar button. The helpers are named for the handlers they end in.
//
// A command that asks for a file takes its answer from the fixture's scripted dialogs: push the
// answer (fx.Dialogs.FileAnswers) before running it, or use ImportPsd, which does both.
#pragma once

#include <QAction>
#include <QPushButton>
#include <QToolButton>
#include <string>

#include "app/export/dot_mask_window_ui.h"
#include "app/main_window.h"
#include "app_fixture.h"

namespace lentora::test {

enum class Via { Menu, ToolBar };

// Import *.psd with the open dialog answered by path.
inline void ImportPsd(AppFixture& fx, const std::string& path) {
  fx.Dialogs.FileAnswers.push_back(path);
  fx.Window().importPsdAction->trigger();
}
// Import *.psd through its menu item or its tool-bar button, the dialog answered from the script.
inline void ImportPsd(MainWindow& w, Via via = Via::Menu) {
  via == Via::Menu ? w.importPsdAction->trigger() : w.importPsdButton->click();
}
inline void OpenProject(MainWindow& w, Via via = Via::Menu) {
  via == Via::Menu ? w.openProjectAction->trigger() : w.openProjectButton->click();
}
inline void SaveProject(MainWindow& w, Via via = Via::Menu) {
  via == Via::Menu ? w.saveProjectAction->trigger() : w.saveProjectButton->click();
}
inline void ImportDefaultSettings(MainWindow& w) {
  w.importDefaultSettingsAction->trigger();
}
inline void ImportSettings(MainWindow& w) {
  w.importSettingsAction->trigger();
}
inline void ExportSettings(MainWindow& w) {
  w.exportSettingsAction->trigger();
}
inline void Preview(MainWindow& w, Via via = Via::Menu) {
  via == Via::Menu ? w.previewAction->trigger() : w.previewButton->click();
}
inline void Stop(MainWindow& w, Via via = Via::Menu) {
  via == Via::Menu ? w.stopPreviewAction->trigger() : w.stopButton->click();
}
inline void GlassesPreview(MainWindow& w, Via via = Via::Menu) {
  via == Via::Menu ? w.glassesPreviewAction->trigger() : w.glassesButton->click();
}
inline void ExportTiff(MainWindow& w, Via via = Via::Menu) {
  via == Via::Menu ? w.exportTiffAction->trigger() : w.exportTiffButton->click();
}
inline void ExportPsd(MainWindow& w) {
  w.exportPsdAction->trigger();
}
inline void ExportGif(MainWindow& w) {
  w.exportGifAction->trigger();
}
inline void ExportLinesPsd(MainWindow& w) {
  w.exportLinesPsdAction->trigger();
}
inline void Quit(MainWindow& w) {
  w.quitAction->trigger();
}
inline void BeginLine(MainWindow& w, Via via = Via::Menu) {
  via == Via::Menu ? w.beginLineAction->trigger() : w.beginLineButton->click();
}
inline void UndoVertex(MainWindow& w, Via via = Via::Menu) {
  via == Via::Menu ? w.undoVertexAction->trigger() : w.undoVertexButton->click();
}
inline void DeleteLine(MainWindow& w, Via via = Via::Menu) {
  via == Via::Menu ? w.deleteLineAction->trigger() : w.deleteLineButton->click();
}
inline void DeleteLevel(MainWindow& w, Via via = Via::Menu) {
  via == Via::Menu ? w.deleteLevelAction->trigger() : w.deleteLevelButton->click();
}
inline void DeleteAllLines(MainWindow& w, Via via = Via::Menu) {
  via == Via::Menu ? w.deleteAllLinesAction->trigger() : w.deleteAllLinesButton->click();
}
inline void DeleteSelectedPaths(MainWindow& w) {
  w.deleteSelectionAction->trigger();
}
inline void SelectAllPaths(MainWindow& w) {
  w.selectAllAction->trigger();
}
inline void FreeTransform(MainWindow& w) {
  w.freeTransformAction->trigger();
}
inline void CutPaths(MainWindow& w, Via via = Via::Menu) {
  via == Via::Menu ? w.cutAction->trigger() : w.cutButton->click();
}
inline void CopyPaths(MainWindow& w, Via via = Via::Menu) {
  via == Via::Menu ? w.copyAction->trigger() : w.copyButton->click();
}
inline void PastePaths(MainWindow& w, Via via = Via::Menu) {
  via == Via::Menu ? w.pasteAction->trigger() : w.pasteButton->click();
}
inline void ZoomIn(MainWindow& w, Via via = Via::Menu) {
  via == Via::Menu ? w.zoomInAction->trigger() : w.zoomInButton->click();
}
inline void ZoomOut(MainWindow& w, Via via = Via::Menu) {
  via == Via::Menu ? w.zoomOutAction->trigger() : w.zoomOutButton->click();
}
inline void ShowWorkFolder(MainWindow& w) {
  w.showWorkFolderAction->trigger();
}
inline void ShowHelp(MainWindow& w) {
  w.helpAction->trigger();
}
inline void ShowAbout(MainWindow& w) {
  w.aboutAction->trigger();
}
inline void OpenWebPage(MainWindow& w) {
  w.webPageAction->trigger();
}
inline void SwitchLanguage(MainWindow& w) {
  w.switchLanguageAction->trigger();
}
// Commands that only a button reaches.
inline void ExportStereoPair(MainWindow& w) {
  w.stereoPairButton->click();
}
inline void ChooseDrawLine(MainWindow& w) {
  w.drawLineTool->click();
}
inline void ChooseAddPoint(MainWindow& w) {
  w.addPointTool->click();
}
inline void ChooseDeletePoint(MainWindow& w) {
  w.deletePointTool->click();
}
inline void ChooseMoveLine(MainWindow& w) {
  w.moveLineTool->click();
}
inline void ChooseMovePoint(MainWindow& w) {
  w.movePointTool->click();
}
inline void MoveSelectionLevelUp(MainWindow& w) {
  w.levelUpButton->click();
}
inline void MoveSelectionLevelDown(MainWindow& w) {
  w.levelDownButton->click();
}
inline void PreviewLayer(MainWindow& w) {
  w.layerPreviewButton->click();
}
inline void StopPreviewingLayer(MainWindow& w) {
  w.layerStopButton->click();
}

// The dot-mask window's buttons.
inline void CreateBlackMask(DotMaskWindow& w) {
  w.createBlackMaskButton->click();
}
inline void CloseWindow(DotMaskWindow& w) {
  w.closeButton->click();
}

}  // namespace lentora::test
