// The window's command table: every command once, with the menu item, the tool-bar button and the
// push button on a page that run it, its caption in both languages, shortcut, icon and hint, the
// handler each control runs, and the window events that switch the controls on and off. The
// menus, the tool bars, the page buttons, the bindings, the language switch and the enabling are
// built from this table.
//
// How to add a command, and which file holds which handlers: docs/DEVELOPING.md.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/icons.h"

class QAction;
class QPushButton;
class QToolButton;

namespace lentora {

class MainWindow;

// Things that happen to the window and switch commands on or off; a row lists the events after
// which its menu item or its button is enabled ("on") and those after which it is disabled
// ("off"). Neither: the event leaves the control as it is.
enum WindowEvent : uint32_t {
  kEventStart = 1u << 0,                 // the window as it is created
  kEventDocumentDropped = 1u << 1,       // no document: a failed import
  kEventImported = 1u << 2,              // a document was imported
  kEventProjectRead = 1u << 3,           // a project file was read
  kEventViewsOutdated = 1u << 4,         // a setting the views depend on changed; a preview starts
  kEventDepthChanged = 1u << 5,          // the depth changed (the menu's Export tiff stays)
  kEventPreviewComposing = 1u << 6,      // the preview composes its views
  kEventPreviewReady = 1u << 7,          // the views are composed; the animation runs
  kEventPreviewStopped = 1u << 8,        // Stop
  kEventTiffExported = 1u << 9,          // Export tiff wrote the views
  kEventGifReady = 1u << 10,             // an animation ended with views that can be exported
  kEventOneLayerShown = 1u << 11,        // the picture shows one layer alone
  kEventAllLayersShown = 1u << 12,       // the picture shows every layer
  kEventDrawLineEntered = 1u << 13,      // the DrawLine tab is shown
  kEventDrawLineLeft = 1u << 14,         // the DrawLine tab is left
  kEventLayerPreviewStarted = 1u << 15,  // the DrawLine tab's single-layer preview starts
  kEventLayerPreviewStopped = 1u << 16,  // ... and stops
  kEventPathsCopied = 1u << 17,          // paths were cut or copied: something to paste
  kEventLayerPreviewRunning = 1u << 18,  // the single-layer views are built; their animation runs
};

// The enabling of a control that needs a document: on once one is imported or read with a
// project, off at the start and after a failed import. A row takes both halves:
// .ActionOn = kDocumentLoaded.On, .ActionOff = kDocumentLoaded.Off.
struct EventPair {
  uint32_t On, Off;
};
inline constexpr EventPair kDocumentLoaded{kEventImported | kEventProjectRead,
                                           kEventStart | kEventDocumentDropped};

enum class MenuName : uint8_t { None, File, Edit, View, Help };
enum class BarName : uint8_t { None, Main, Path, Hidden };

// A command handler: a MainWindow member that takes nothing (see docs/DEVELOPING.md).
using Handler = void (MainWindow::*)();

struct Command {
  // The menu item: member, object name, menu (its items follow the table's order), whether it is
  // shown there (an item that is not shown still answers its shortcut), a separator before it.
  QAction* MainWindow::*Action = nullptr;
  const char* ActionName = nullptr;
  MenuName Menu = MenuName::None;
  bool Shown = true;
  bool SeparatorBefore = false;
  const char* English = nullptr;  // the caption of the item, or of the page button (see below)
  const char* Chinese = nullptr;  // the caption the language switch exchanges it with
  const char* Shortcut = nullptr;
  Handler OnMenu = nullptr;
  uint32_t ActionOn = 0, ActionOff = 0;  // WindowEvent bits

  // The tool-bar button: member, object name, bar, a separator before it, hint, icon.
  QToolButton* MainWindow::*Button = nullptr;
  const char* ButtonName = nullptr;
  BarName Bar = BarName::None;
  bool BarSeparatorBefore = false;
  const char* Hint = "";
  std::optional<ToolPicture> Icon = std::nullopt;
  Handler OnButton = nullptr;  // nullptr: the button runs nothing
  uint32_t ButtonOn = 0, ButtonOff = 0;

  // The push button on the DrawLine tab (the only page with command buttons): member, object
  // name, handler. A row with a page button has no menu item; English and Chinese are the
  // button's caption.
  QPushButton* MainWindow::*PageButton = nullptr;
  const char* PageButtonName = nullptr;
  Handler OnPageButton = nullptr;
  uint32_t PageButtonOn = 0, PageButtonOff = 0;
};

const std::vector<Command>& Commands();

// Controls that are not commands but have a caption the language switch exchanges: the menus,
// tabs and labels, by object name.
struct CaptionPair {
  const char* Control;
  const char* English;
  const char* Chinese;
};
const std::vector<CaptionPair>& ControlCaptions();
// The pair of a control; nullptr when it has none.
const CaptionPair* FindControlCaption(const QString& control);

}  // namespace lentora
