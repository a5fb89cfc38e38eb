// The application layer's module globals and functions: update rate, clock, date, device
// size, device window, desktop mode, state and ending the program. They reach the
// platform only through the host object. c_App and the delegate are app_delegate.cpp.
#include "app/app.h"

gc_root<c_App> vo_app__app;
gc_root<c_GameDelegate> vo_app__delegate;
VoGame* vo_app__game = nullptr;
int vo_app__updateRate = 0;
int vo_app__devWidth = 0;
int vo_app__devHeight = 0;
gc_root<Array<c_DisplayMode*>> vo_app__displayModes;
gc_root<c_DisplayMode> vo_app__desktopMode;

namespace {
constexpr int kDateFields = 7;  // year, month, day, hour, minute, second, milliseconds (0)
}  // namespace

void vo_app_Init() {
  vo_app__app = nullptr;
  vo_app__delegate = nullptr;
  vo_app__game = VoGame::_game;
  vo_app__updateRate = 0;
  vo_app__devWidth = 0;
  vo_app__devHeight = 0;
  vo_app__displayModes = Array<c_DisplayMode*>();
  vo_app__desktopMode = nullptr;
}

void vo_app_SetUpdateRate(int hz) {
  vo_app__updateRate = hz;
  vo_app__game->SetUpdateRate(hz);
}

int vo_app_Millisecs() { return vo_app__game->Millisecs(); }

void vo_app_GetDate(Array<int> date) { vo_app__game->GetDate(date); }

Array<int> vo_app_GetDate2() {
  Array<int> date(kDateFields);
  vo_app__game->GetDate(date);
  return date;
}

int vo_app_DeviceWidth() { return vo_app__devWidth; }
int vo_app_DeviceHeight() { return vo_app__devHeight; }

void vo_app_ValidateDeviceWindow(bool notify) {
  (void)notify;
  const int width = vo_app__game->GetDeviceWidth();
  const int height = vo_app__game->GetDeviceHeight();
  if (width != vo_app__devWidth || height != vo_app__devHeight) {
    vo_app__devWidth = width;
    vo_app__devHeight = height;
  }
}

void vo_app_SetDeviceWindow(int width, int height, int flags) {
  vo_app__game->SetDeviceWindow(width, height, flags);
  vo_app_ValidateDeviceWindow(false);
}

c_DisplayMode* vo_app_DesktopMode() { return vo_app__desktopMode; }

String vo_app_LoadState() { return vo_app__game->LoadState(); }

void vo_app_SaveState(const String& state) { vo_app__game->SaveState(state); }

void vo_app_EndApp() { voError(String()); }
