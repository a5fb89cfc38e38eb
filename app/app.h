// The application layer (module app): the application object c_App that the game
// subclasses, the delegate that turns host events into its calls around the devices'
// per-frame brackets, and the module functions for rate, clock, date, device size and
// state. Display modes are app/display_mode.h; the host object itself is host/game.h.
#pragma once

#include "app/display_mode.h"
#include "host/game.h"
#include "runtime/array.h"
#include "runtime/gc.h"
#include "runtime/object.h"
#include "runtime/string.h"

class gxtkGraphics;   // graphics/device.h
class gxtkAudio;      // audio/audio.h
class c_InputDevice;  // host/input.h

// The application. The four events do nothing here; the game overrides them. Exactly
// one instance may exist: m_new registers it and installs its delegate in the host.
class c_App : public Object {
 public:
  c_App* m_new();  // a second application object is the runtime error "App has already been created"

  virtual int p_OnCreate();  // once, after the devices and the display modes exist
  virtual int p_OnResume();
  virtual int p_OnUpdate();
  virtual int p_OnRender();

  int p_OnLoading();  // hooks without an override point: they do nothing
  int p_OnSuspend();
  int p_OnResize();
  int p_OnBack();   // end the program
  int p_OnClose();  // end the program
};

// Receives the host's events. An update, as the application sees it:
//
//   window events (input applied as it arrives) -> device size refresh ->
//   input p_BeginUpdate (joysticks, hits) -> p_OnUpdate -> input p_EndUpdate
//
// so a key hit or a character that arrives between two updates is seen by exactly one
// p_OnUpdate. A render: size refresh -> device BeginRender -> drawing API defaults ->
// p_OnRender -> drawing API closed -> device EndRender (the flush).
class c_GameDelegate : public VoGameDelegate {
 public:
  gc_ref<gxtkGraphics> m_graphics;  // null until StartGame, then never replaced
  gc_ref<gxtkAudio> m_audio;
  gc_ref<c_InputDevice> m_input;

  c_GameDelegate* m_new();

  void StartGame() override;
  void SuspendGame() override;
  void ResumeGame() override;
  void UpdateGame() override;
  void RenderGame() override;
  void KeyEvent(int event, int data) override;  // the back and close keys end the program
  void MouseEvent(int event, int data, float x, float y) override;
  void TouchEvent(int event, int data, float x, float y) override;
  void MotionEvent(int event, int data, float x, float y, float z) override;
  void DiscardGraphics() override;

  void mark() override;
};

// ---- module globals ----                              initial     meaning
extern gc_root<c_App> vo_app__app;                    // null        set once by c_App::m_new
extern gc_root<c_GameDelegate> vo_app__delegate;      // null        the delegate installed in the host
extern VoGame* vo_app__game;                          // the host    VoGame::_game at vo_app_Init
extern int vo_app__updateRate;                        // 0           last rate given to vo_app_SetUpdateRate
extern int vo_app__devWidth;                          // 0           device size as last validated
extern int vo_app__devHeight;                         // 0
extern gc_root<Array<c_DisplayMode*>> vo_app__displayModes;  // empty   filled once at start
extern gc_root<c_DisplayMode> vo_app__desktopMode;    // null        set with the display modes

// Sets the globals above to their initial values; the first step of voInit.
void vo_app_Init();

// ---- module functions ----
void vo_app_SetUpdateRate(int hz);  // 0: one update per rendered frame
int vo_app_Millisecs();             // the host's clock
void vo_app_GetDate(Array<int> date);  // year, month, day, hour, minute, second, 0: as many as fit
Array<int> vo_app_GetDate2();          // all seven in a new array
int vo_app_DeviceWidth();
int vo_app_DeviceHeight();
// Takes the host's device size when it changed. The flag has no effect: nothing
// listens for resizes.
void vo_app_ValidateDeviceWindow(bool notify);
void vo_app_SetDeviceWindow(int width, int height, int flags);  // then the size refresh
c_DisplayMode* vo_app_DesktopMode();
String vo_app_LoadState();
void vo_app_SaveState(const String& state);  // the host's result is dropped
[[noreturn]] void vo_app_EndApp();           // exit code 0 at once; nothing is saved here
