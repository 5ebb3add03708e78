/*
 * Describes the main window as constant data: each row ties an id from ControlId to a name, a kind
 * that picks the control to build, a place in client coordinates, a caption and a font role. A
 * second table lists the tray menu's items. Nothing here creates a window. The ids rise from
 * kSeparatorH in the same order as the rows.
 */
#pragma once
// The main window's controls: names, kinds, places, texts and fonts, in
// one table; the window creates them from it in this order (the bars
// first: the panel and the memo are drawn over their ends).
#include <array>

#include "win32ui/control.h"

namespace qx::win32ui {

enum class ControlKind { Separator, Banner, Button, WrappedButton, Memo, ProgressBar, StatusBar };
enum class FontRole { Window, Banner, BigButton, Button, Progress };

// One row per control. Text is empty where the control shows no caption of its own.
struct ControlRow {
  int id;
  const char* name;
  ControlKind kind;
  Place place;  // client coordinates; HELP's are its panel's
  const char* text;
  FontRole font;
};

// The banner, progress bar and status bar span this full width. The bottom two are placed from the
// height: the status bar at 670 - 21 = 649, and the progress bar 30 above it at 619.
inline constexpr int kClientWidth = 667;
inline constexpr int kClientHeight = 670;

// Consecutive values from 1001, one per row of kMainControls, so kStat is 1014.
enum ControlId : int {
  kSeparatorH = 1001,
  kSeparatorV,
  kCurPnl,
  kButton1,
  kButton2,
  kRelHistBut,
  kCheckBut,
  kPatchBut,
  kSettingBut,
  kPrintBut,
  kCloseBut,
  kRelnote,
  kPbar,
  kStat,
};

// The memo's left edge, 667 - 554 = 113, falls on the vertical bar's second column. Its top, 41,
// is the banner's height, and its bottom, 41 + 578 = 619, meets the progress bar's top.
inline constexpr std::array<ControlRow, 14> kMainControls{{
    {kSeparatorH, "separator_h", ControlKind::Separator, {0, 180, 113, 2}, "", FontRole::Window},
    {kSeparatorV, "separator_v", ControlKind::Separator, {112, 0, 2, 641}, "", FontRole::Window},
    {kCurPnl, "cur_pnl", ControlKind::Banner, {0, 0, kClientWidth, 41}, "", FontRole::Banner},
    {kButton1, "Button1", ControlKind::Button, {588, 4, 75, 33}, "HELP", FontRole::BigButton},
    {kButton2, "Button2", ControlKind::Button, {8, 213, 99, 33}, "Tutorial", FontRole::BigButton},
    {kRelHistBut, "rel_hist_but", ControlKind::WrappedButton, {9, 252, 98, 124},
     "For a complete History of release notes click here", FontRole::Button},
    {kCheckBut, "check_but", ControlKind::Button, {8, 378, 100, 47}, "&Check Only",
     FontRole::Button},
    {kPatchBut, "patch_but", ControlKind::Button, {8, 426, 100, 47}, "Apply &Patch",
     FontRole::Button},
    {kSettingBut, "setting_but", ControlKind::Button, {8, 474, 100, 47}, "&Settings",
     FontRole::Button},
    {kPrintBut, "print_but", ControlKind::Button, {8, 522, 100, 48}, "&Print", FontRole::Button},
    {kCloseBut, "close_but", ControlKind::Button, {8, 571, 100, 47}, "&Quit", FontRole::Button},
    {kRelnote, "relnote", ControlKind::Memo, {kClientWidth - 554, 41, 554, 578}, "",
     FontRole::Window},
    {kPbar, "pbar", ControlKind::ProgressBar, {0, kClientHeight - 21 - 30, kClientWidth, 30}, "",
     FontRole::Progress},
    {kStat, "stat", ControlKind::StatusBar, {0, kClientHeight - 21, kClientWidth, 21}, "",
     FontRole::Window},
}};

// Tray menu items, in their order; 0 is a separator.
enum TrayMenuId : int { kRestore1 = 2001, kCheckAll1, kSettings1, kQuit1 };

struct MenuRow {
  int id;
  const char* name;
  const char* text;
};

// Four commands, with a separator after the first and after the second; the last two commands are
// adjacent.
inline constexpr std::array<MenuRow, 6> kTrayMenu{{
    {kRestore1, "Restore1", "&Restore"},
    {0, "", ""},
    {kCheckAll1, "CheckAll1", "&Check Only"},
    {0, "", ""},
    {kSettings1, "Settings1", "Se&ttings"},
    {kQuit1, "Quit1", "&Quit"},
}};

}  // namespace qx::win32ui
