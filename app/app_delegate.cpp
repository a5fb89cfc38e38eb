// The application object and its delegate: registering the one c_App, creating the
// graphics, audio and input devices at start, and bracketing every update and render
// with the devices' per-frame work. The module functions are app/app.cpp.
#include "app/app.h"

#include "audio/sound.h"        // gxtkAudio, vo_audio_SetAudioDevice
#include "graphics/context.h"   // vo_graphics_BeginRender, vo_graphics_SetFont, the device global
#include "graphics/device.h"    // gxtkGraphics
#include "host/input.h"         // c_InputDevice, vo_input_SetInputDevice
#include "host/key_codes.h"

namespace {
constexpr int kBuiltInFontFirstChar = 32;
// Other BeginRender results, 1 for example, take the ordinary path through p_OnRender.
constexpr int kRenderSkipped = 0;  // device BeginRender results
constexpr int kRenderLoading = 2;
}  // namespace

// ---- c_App ----------------------------------------------------------------------------

c_App* c_App::m_new() {
  if (vo_app__app) voError(String("App has already been created"));
  // vo_app_Init must already have run: it supplies the host pointer used below, and running it
  // later would clear this registration.
  vo_app__app = this;
  vo_app__delegate = (new c_GameDelegate())->m_new();
  vo_app__game->SetDelegate(vo_app__delegate);
  return this;
}

int c_App::p_OnCreate() { return 0; }
int c_App::p_OnResume() { return 0; }
int c_App::p_OnUpdate() { return 0; }
int c_App::p_OnRender() { return 0; }
int c_App::p_OnLoading() { return 0; }
int c_App::p_OnSuspend() { return 0; }
int c_App::p_OnResize() { return 0; }
// No return statement is needed, since vo_app_EndApp is declared noreturn.
int c_App::p_OnBack() { vo_app_EndApp(); }
int c_App::p_OnClose() { vo_app_EndApp(); }

// ---- c_GameDelegate -------------------------------------------------------------------

c_GameDelegate* c_GameDelegate::m_new() { return this; }

void c_GameDelegate::StartGame() {
  m_graphics = new gxtkGraphics();
  vo_graphics_SetGraphicsDevice(m_graphics);
  vo_graphics_SetFont(nullptr, kBuiltInFontFirstChar);
  m_audio = new gxtkAudio();
  vo_audio_SetAudioDevice(m_audio);
  m_input = (new c_InputDevice())->m_new();
  vo_input_SetInputDevice(m_input);
  // Must precede the mode enumeration, which falls back on this size when the host has no desktop
  // mode; before the first refresh it is still 0 by 0.
  vo_app_ValidateDeviceWindow(false);
  vo_app_EnumDisplayModes();
  // Comes last so that the game's own start code can already load sounds, read input and ask for
  // the device size.
  vo_app__app->p_OnCreate();
}

void c_GameDelegate::SuspendGame() {
  // Channel states stay at playing while the sources pause, which lets Resume tell these channels
  // from ones the game paused itself.
  m_audio->Suspend();
  vo_app__app->p_OnSuspend();
}

void c_GameDelegate::ResumeGame() {
  m_audio->Resume();
  vo_app__app->p_OnResume();
}

void c_GameDelegate::UpdateGame() {
  vo_app_ValidateDeviceWindow(true);
  m_input->p_BeginUpdate();
  vo_app__app->p_OnUpdate();
  m_input->p_EndUpdate();
}

void c_GameDelegate::RenderGame() {
  vo_app_ValidateDeviceWindow(true);
  const int mode = m_graphics->BeginRender();
  // Result 0 leaves out just the drawing API's begin and end: p_OnRender and the device's
  // EndRender still run. Result 2 keeps both brackets but calls p_OnLoading instead.
  if (mode != kRenderSkipped) vo_graphics_BeginRender();
  if (mode == kRenderLoading) {
    vo_app__app->p_OnLoading();
  } else {
    vo_app__app->p_OnRender();
  }
  if (mode != kRenderSkipped) vo_graphics_EndRender();
  m_graphics->EndRender();
}

void c_GameDelegate::KeyEvent(int event, int data) {
  // Every key event reaches the input device first, so StartGame must have created it.
  m_input->p_KeyEvent(event, data);
  // Key releases and characters stop here; only a press can end the program.
  if (event != c_VoGameEvent::KeyDown) return;
  if (data == VoKey::Back) {
    vo_app__app->p_OnBack();
  } else if (data == VoKey::Close) {
    vo_app__app->p_OnClose();
  }
}

void c_GameDelegate::MouseEvent(int event, int data, float x, float y) { m_input->p_MouseEvent(event, data, x, y); }

void c_GameDelegate::TouchEvent(int event, int data, float x, float y) { m_input->p_TouchEvent(event, data, x, y); }

void c_GameDelegate::MotionEvent(int event, int data, float x, float y, float z) {
  m_input->p_MotionEvent(event, data, x, y, z);
}

void c_GameDelegate::DiscardGraphics() { m_graphics->DiscardGraphics(); }

// Keeps the three devices reachable for the collector; a new gc_ref field has to be added to this
// list.
void c_GameDelegate::mark() {
  VoGameDelegate::mark();
  gc_mark_fields(m_graphics, m_audio, m_input);
}
