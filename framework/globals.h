// The state of the framework module `kelp`: every global of the module in one table
// (name, type, initial value set by vo_kelp_Init, one-line meaning), plus the named slots
// of its numbered arrays. Behaviour lives in the other framework files, not here.
#pragma once

#include "runtime/array.h"
#include "runtime/gc.h"
#include "runtime/string.h"

class c_Image;  // graphics/image.h
class c_Sound;  // audio/sound.h

// ---- draw style: vo_kelp_KELP_DrawStyle (50 floats) ----------------------------------
// Elements 0..8 are copied into every draw record; 11..17 are the background colour.
inline constexpr int kStyleAlpha = 0;   // 0..1
inline constexpr int kStyleRed = 1;     // 1, 2, 3: colour 0..255
inline constexpr int kStyleGreen = 2;
inline constexpr int kStyleBlue = 3;
inline constexpr int kStyleSizeX = 4;   // image and text scale
inline constexpr int kStyleSizeY = 5;
inline constexpr int kStyleRot = 6;     // degrees
inline constexpr int kStyleSkewX = 7;
inline constexpr int kStyleSkewY = 8;
inline constexpr int kStyleCopied = 9;  // elements 0..8 go into each record
inline constexpr int kStyleBgRed = 11;  // 11, 12, 13: background shown now
inline constexpr int kStyleBgGreen = 12;
inline constexpr int kStyleBgBlue = 13;
inline constexpr int kStyleBgAlpha = 14;
inline constexpr int kStyleBgTargetRed = 15;  // 15, 16, 17: background eased towards
inline constexpr int kStyleBgTargetGreen = 16;
inline constexpr int kStyleBgTargetBlue = 17;
inline constexpr int kStyleSize = 50;

// ---- draw records: vo_kelp_KELP_Draw and vo_kelp_KELP_Buffer ----------------------------
inline constexpr int kRecordFloats = 20;      // record n is elements 20n .. 20n+19
inline constexpr int kRecCommand = 9;
inline constexpr int kRecSlot = 10;           // command 1: image slot
inline constexpr int kRecX = 11;              // 11, 12: position / top-left / first point
inline constexpr int kRecY = 12;              //   (command 102: element 11 is the blend selector)
inline constexpr int kRecFrame = 13;          // command 1: frame; 2, 3: width; 4, 5: second point x
inline constexpr int kRecH = 14;              // 2, 3: height; 4, 5: second point y
inline constexpr int kRecX3 = 15;             // 15, 16: third point (command 4)
inline constexpr int kRecY3 = 16;
inline constexpr int kQueueFloats = 150000;   // room for 7500 records; only 5001 are used

inline constexpr int kCmdImage = 1;
inline constexpr int kCmdRect = 2;
inline constexpr int kCmdOval = 3;
inline constexpr int kCmdTriangle = 4;
inline constexpr int kCmdLine = 5;
inline constexpr int kCmdSkew = 101;   // shear matrix from elements 7, 8
inline constexpr int kCmdBlend = 102;  // blend mode from element 11 (3 = additive)

// A record is appended while vo_kelp_Sprtup <= 5000 (so at most 5001 are queued), the
// replay draws at most 4999, and an update with 15 records or fewer keeps the old picture.
inline constexpr int kQueueLastIndex = 5000;
inline constexpr int kReplayMax = 4999;
inline constexpr int kBufferMinRecords = 15;

// ---- statistics: vo_kelp_KELP_Data (50 floats) ----------------------------------------
inline constexpr int kDataUpdatesPerSecond = 1;
inline constexpr int kDataRendersPerSecond = 2;
inline constexpr int kDataRecordsReplayed = 3;
inline constexpr int kDataUpdateSampleMs = 6;
inline constexpr int kDataRenderSampleMs = 7;
inline constexpr int kDataUpdatesThisSecond = 8;
inline constexpr int kDataRendersThisSecond = 9;
inline constexpr int kDataTotalUpdates = 48;
inline constexpr int kDataTotalRenders = 49;

// ---- settings: vo_kelp_KELP_Set (256 ints) --------------------------------------------
inline constexpr int kSetMusicVolume = 0;    // 0..10
inline constexpr int kSetSfxVolume = 1;      // 0..10
inline constexpr int kSetFinishedGames = 5;
inline constexpr int kSetGameNumber = 6;     // written by the save
inline constexpr int kSetPractice = 7;       // practice selection kept across runs
inline constexpr int kSetInvertLeftY = 11;
inline constexpr int kSetInvertRightY = 12;
inline constexpr int kSetOverscan = 21;      // 0..10
inline constexpr int kSetFrameRate = 22;     // frame-rate display
inline constexpr int kSetScreenshot = 23;    // screenshot mode
inline constexpr int kSetLoaded = 100;       // set at the first loading step
inline constexpr int kSetWritable = 250;     // vo_kelp_SetSet accepts indexes 0..249
inline constexpr int kSetSize = 256;

// ---- slots and sentinels ------------------------------------------------------------
inline constexpr int kImgSlots = 150;
inline constexpr int kDrawableSlotMax = 99;  // slots 1..99 can be drawn
inline constexpr int kCommonSlotMin = 70;    // 70 and above load from "common/"
inline constexpr int kFontFrames = 128;      // 64x64 glyphs, frame n = character n + 32
inline constexpr int kFontFrameSize = 64;
inline constexpr int kFixedWidthFont = 65;   // this font slot lays text out at a fixed pitch
inline constexpr int kSfxSlots = 100;
inline constexpr int kFontKernFirst = 32;    // vo_kelp_KELP_FontKern[ch - 32], ch 32..143
inline constexpr int kFontKernSize = 112;

inline constexpr int kReadOnly = -3717;      // vo_kelp_SetSet: read the slot only; Gimme: no particle
inline constexpr int kSameAsX = -37171;      // vo_kelp_SetSize: y equals x
inline constexpr int kKeepAlpha = -100;      // vo_kelp_SetCol: leave the alpha
inline constexpr int kClockSeed = -37171650; // vo_kelp_SeedRnd: seed from the clock

// ---- the globals --------------------------------------------------------------------
//                                                    initial   meaning
// draw style and queue
extern gc_root<Array<float>> vo_kelp_KELP_DrawStyle;  // (50)     style and background, above
extern gc_root<Array<float>> vo_kelp_KELP_Draw;       // (150000) records queued by this update
extern gc_root<Array<float>> vo_kelp_KELP_Buffer;     // (150000) records replayed by the render
extern int vo_kelp_Sprtup;                            // 0        records in KELP_Draw
extern int vo_kelp_Bufferup;                          // 0        records in KELP_Buffer
// image slots
extern gc_root<Array<c_Image*>> vo_kelp_KELP_Img;     // (150)    pictures; null when not loaded
extern gc_root<Array<float>> vo_kelp_KELP_ImgW;       // (150)    frame width given at load
extern gc_root<Array<float>> vo_kelp_KELP_ImgH;       // (150)    frame height given at load
extern gc_root<Array<int>> vo_kelp_KELP_ImgD;         // (150)    frame count
extern int vo_kelp_KELP_Font;                         // 0        current font slot; 0 = no text
extern gc_root<Array<int>> vo_kelp_KELP_FontKern;     // (112)    glyph advances, table in globals.cpp
// virtual screen
extern int vo_kelp_KELP_TargetSize;                   // 800      longer side of the virtual screen
extern float vo_kelp_KELP_Scale;                      // 0        device pixels per virtual unit
extern int vo_kelp_jscrw;                             // 800      virtual screen width
extern int vo_kelp_jscrh;                             // 600      virtual screen height
extern int vo_kelp_RealW;                             // 0        device width
extern int vo_kelp_RealH;                             // 0        device height
extern int vo_kelp_WRealW;                            // 0        device width (same value)
extern int vo_kelp_WRealH;                            // 0        device height (same value)
extern int vo_kelp_KELP_Orientation;                  // 0        1 when taller than wide
extern int vo_kelp_overscan;                          // 0        extra text culling margin; never changed
extern float vo_kelp_scrx;                            // 0        scroll position
extern float vo_kelp_scry;                            // 0
extern float vo_kelp_aimx;                            // 0        scroll target
extern float vo_kelp_aimy;                            // 0
extern float vo_kelp_KELP_ScrollSpeedX;               // 8        scroll easing divisor
extern float vo_kelp_KELP_ScrollSpeedY;               // 8
extern float vo_kelp_KELP_ScrollX;                    // 0        scroll step of the last render
extern float vo_kelp_KELP_ScrollY;                    // 0
extern int vo_kelp_KELP_Fullscreen;                   // 0        1 while full screen
extern int vo_kelp_KELP_Paused;                       // 0        1 while paused (black background)
extern gc_root<Array<float>> vo_kelp_KELP_Data;       // (50)     frame statistics, slots above
// settings
extern gc_root<Array<int>> vo_kelp_KELP_Set;          // (256)    settings, slots above
// controls and pointer
extern gc_root<Array<float>> vo_kelp_KELP_Control;    // (500)    five control blocks of 100
extern gc_root<Array<float>> vo_kelp_KELP_Touch;      // (128)    touch entries and the primary pointer
extern gc_root<Array<int>> vo_kelp_kdis;              // (50)     key latches
extern gc_root<Array<int>> vo_kelp_mdis;              // (50)     pointer latches
extern gc_root<Array<int>> vo_kelp_Joy_Disable;       // (10)     1 empties that pad's block
extern int vo_kelp_mx;                                // 0        primary pointer position
extern int vo_kelp_my;                                // 0
extern int vo_kelp_msx;                               // 0        pointer movement since the last update
extern int vo_kelp_msy;                               // 0
extern int vo_kelp_mwx;                               // 0        pointer position at the last update
extern int vo_kelp_mwy;                               // 0
extern int vo_kelp_mPadcx;                            // 0        pointer-stick centre
extern int vo_kelp_mPadcy;                            // 0
extern float vo_kelp_mPadx;                           // 0        pointer stick -1..1
extern float vo_kelp_mPady;                           // 0
extern int vo_kelp_mdAll;                             // 0        primary pointer down
extern int vo_kelp_KeyPadMouse;                       // 0        last control method: 0 keys, 1 pad, 2 pointer
extern int vo_kelp_KELP_MixControls;                  // 1        keyboard merged into pad 0
extern int vo_kelp_KELP_AllowMouseControl;            // 1        the pointer may act as a stick
extern int vo_kelp_isOuya;                            // 0        console mode
extern int vo_kelp_HasQuit;                           // 0        the main menu offers "Quit"
extern int vo_kelp_KELP_AllowName;                    // 0        the game uses a player name
// world: particles, stars, pools
extern gc_root<Array<float>> vo_kelp_part;            // (2600)   particles, 10 floats each
extern int vo_kelp_KELP_Partto;                       // 0        last particle slot used
extern gc_root<Array<float>> vo_kelp_astar;           // (2600)   star field, 10 floats each
extern gc_root<Array<float>> vo_kelp_obj;             // (10240)  object pool
extern gc_root<Array<float>> vo_kelp_plr;             // (1024)   player records, 100 floats each
extern gc_root<Array<float>> vo_kelp_grid;            // (5500000) play-field grid
extern int vo_kelp_KELP_Seed;                         // 123456   seed of the last vo_kelp_SeedRnd
// sound
extern gc_root<Array<c_Sound*>> vo_kelp_KELP_SFX;     // (100)    sound-effect slots
extern int vo_kelp_KELP_LChan;                        // 0        last sound-effect channel
extern String vo_kelp_KELP_LastTune;                  // ""       last tune name
extern int vo_kelp_KELP_MusicPlaying;                 // 0        0 none, 1 playing, 2 paused
// game flow
extern int vo_kelp_KELP_GameMode;                     // 0        0 menu, 1 to menu, 10 play, 11 start
extern int vo_kelp_KELP_Loader;                       // 1        loading step; 0 when done
extern int vo_kelp_KELP_GameNum;                      // 0        names the data folder
extern int vo_kelp_KELP_GameType;                     // 0        chosen game type
extern int vo_kelp_KELP_EndofGame;                    // 0        game-over counter
extern int vo_kelp_KELP_EndReason;                    // 0        game-over message
extern gc_root<Array<int>> vo_kelp_KELP_MenuPos;      // (50)     menu cursors and state
extern int vo_kelp_KELP_OptCred;                      // 0        overlay: 1 options, 2 credits, 3 name
extern gc_root<Array<float>> vo_kelp_paused;          // (5200)   pause-screen state
extern int vo_kelp_KELP_DebugMode;                    // 0        frame-rate display (F1)
extern int vo_kelp_KELP_ScreenshotMode;               // 0        screenshot mode (F2)
// scores
extern gc_root<Array<int>> vo_kelp_KELP_Score;        // (10000)  local score tables
extern gc_root<Array<int>> vo_kelp_KELP_OnScore;      // (10000)  online scores
extern gc_root<Array<String>> vo_kelp_KELP_OnName;    // (10000)  online names
extern int vo_kelp_KELP_OnlineBoard;                  // 0        score-table display state
extern int vo_kelp_KELP_LastRank;                     // 0
extern int vo_kelp_KELP_LastPlay;                     // 0
extern int vo_kelp_KELP_CanSend;                      // 1        score upload allowed
extern int vo_kelp_KELP_ForceSend;                    // 0        submit on the next update
extern int vo_kelp_KELP_WebQueue;                     // 0
extern String vo_kelp_KELP_WebReceived;               // ""       last scoreboard text
extern int vo_kelp_KELP_GameVersion;                  // 1        sent with scores
// player identity and save scrambling
extern gc_root<Array<int>> vo_kelp_KELP_Username;     // (16)     player name as character codes
extern int vo_kelp_KELP_UserIDA;                      // 0        identity numbers
extern int vo_kelp_KELP_UserIDB;                      // 0
extern gc_root<Array<int>> vo_kelp_KELP_Scramble;     // (64)     scrambler state
extern String vo_kelp_KELP_Keyword;                   // "kelp"   scrambler keyword (a placeholder)
// credits
extern gc_root<Array<String>> vo_kelp_KELP_Cred;      // (1024)   credit lines
extern int vo_kelp_KELP_Creds;                        // 0        their count
extern int vo_kelp_KELP_CredTickA;                    // 0        scroll timers
extern int vo_kelp_KELP_CredTickB;                    // 0
// module-private
extern gc_root<Array<float>> vo_kelp__triangle;       // (6)      point list reused by the replay

// Sets every global above to its initial value. Arrays are allocated on the first call
// and cleared in place afterwards, so they are never replaced. Called by voInit.
void vo_kelp_Init();
