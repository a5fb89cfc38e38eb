// The framework's menu widgets: the option row (a toggle, an eleven-notch slider or a
// plain button bound to one settings slot, drawn and run in one immediate-mode call),
// an image button, and the game-mode switch. The screens built from them are elsewhere
// (framework/options.cpp); the rows keep no state of their own beyond the shared slots.
#pragma once

#include "runtime/string.h"

// ---- shared menu state: vo_kelp_KELP_MenuPos ---------------------------------------
inline constexpr int kMenuScrollVelocity = 46;  // pixels per frame added to the target
inline constexpr int kMenuScrollTarget = 47;    // the offset the list moves towards
inline constexpr int kMenuScrollPos = 48;       // the offset the list is drawn at
inline constexpr int kMenuSelected = 49;        // item number of the highlighted row

// ---- latches: vo_kelp_kdis ----------------------------------------------------------
inline constexpr int kLatchRowButtons = 30;   // buttons 1 and 2
inline constexpr int kLatchRowSides = 31;     // left / right
inline constexpr int kLatchRowUpDown = 32;    // up / down
inline constexpr int kLatchRowPick = 33;      // a press already changed a value or a selection
inline constexpr int kLatchRowPointer = 34;   // what the press is doing, values below
inline constexpr int kLatchRowBack = 38;      // button 3 and the menu button
inline constexpr int kLatchRowDragged = 47;   // set: the selection no longer pulls the list

// Values of vo_kelp_kdis[kLatchRowPointer].
inline constexpr int kPressFree = 0;
inline constexpr int kPressUsed = 1;
inline constexpr int kPressDragging = -1;
inline constexpr int kPressOnNotch = -2;

// ---- pictures and sounds -------------------------------------------------------------
inline constexpr int kImgOptions = 81;        // 68 x 68 cells: 0..47 row icons, 48 the backdrop tile
inline constexpr int kOptionsTileFrame = 48;
inline constexpr int kSfxMenuMove = 98;
inline constexpr int kSfxMenuConfirm = 99;

// ---- option-row geometry (virtual units) ------------------------------------------------
inline constexpr int kRowHalfWidth = 210;     // the box spans the screen centre +- 210
inline constexpr int kRowHeight = 68;
inline constexpr int kRowEdge = 63;           // a selected row this close to an edge pulls the list
inline constexpr int kRowPull = 16;           // by this much per frame
inline constexpr int kRowCullMargin = 96;     // rows this far off screen are skipped
inline constexpr int kSliderNotches = 11;     // values 0..10
inline constexpr int kSliderPitch = 22;
inline constexpr int kSliderFirstNotch = -88;  // from the screen centre

// Toggle captions: style 0 "Off" / "On", style 2 "Standard" / "Inverted"; any other
// style shows no value.
inline constexpr int kToggleOnOff = 0;
inline constexpr int kToggleInverted = 2;

// One option row centred on the screen with its vertical centre at y, editing settings
// slot `setting`. Its kind follows the range: 0..1 a toggle, 0..10 a slider, anything
// else a plain button. `item` is its place in the selection order (MenuPos slot 49),
// `icon` a frame of the options sheet. Returns 1 when activated this frame: button 1 or
// 2 on the selected row (which also jumps the value to the other end of its range), or
// a pointer press on the selected row numbered 0. Rows outside the screen widened by 96
// draw nothing and return 0.
int vo_kelp_Option(int y, int setting, int item, int icon, const String& label, int minValue, int maxValue,
                   int style);

// Draws a frame of an image (slots 1..99) and reports whether a pressed pointer is on
// it: a box centred on (x, y), the image's width times the draw scale on each axis.
// Other slots: nothing drawn, 0.
int vo_kelp_Button(int image, float x, float y, int frame);

// Switches the game mode; a game type of 0 or more is stored too. Always 0.
int vo_kelp_Goto(int mode, int gameType);
