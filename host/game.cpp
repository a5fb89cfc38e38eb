// The host object's core: delegate registration, the event wrappers with their guards,
// exception guard and collection step, the neutral platform operations, the date, and
// the standard entry sequence. File operations live in host/file*.cpp.
#include "host/game.h"

#include "host/audio_data.h"  // VoAudioStream, complete for the null unique_ptr
#include "host/image_data.h"  // VoImageDecode::Done

#include <clocale>
#include <ctime>

#include "runtime/gc.h"

// Other code finds the host through this pointer, so an object must be constructed before anything
// uses it. Events then pass through the wrappers below, which test the started and suspended flags
// before Deliver calls the delegate.
VoGame* VoGame::_game = nullptr;

int argc = 0;
char** argv = nullptr;

VoGame::VoGame() { _game = this; }

// Clears the pointer only while it still names this object, so destroying an older host leaves a
// newer one registered.
VoGame::~VoGame() {
    if (_game == this) _game = nullptr;
}

// Stores the bare pointer; what keeps the delegate alive is the mark in gc_collect, so a replaced
// delegate is no longer marked from here.
void VoGame::SetDelegate(VoGameDelegate* delegate) { m_delegate = delegate; }
VoGameDelegate* VoGame::Delegate() { return m_delegate; }
void VoGame::SetKeyboardEnabled(bool enabled) { m_keyboardEnabled = enabled; }
bool VoGame::KeyboardEnabled() { return m_keyboardEnabled; }
void VoGame::SetUpdateRate(int hz) { m_updateRate = hz; }
int VoGame::UpdateRate() { return m_updateRate; }
bool VoGame::Started() { return m_started; }
bool VoGame::Suspended() { return m_suspended; }

int VoGame::Millisecs() { return 0; }

void VoGame::GetDate(Array<int> date) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become 2024 and 1.
    const int fields[7] = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                           local.tm_min,         local.tm_sec,     0};
    // A shorter array receives just the leading fields; in a longer one the elements past the
    // seventh are left alone.
    const int n = date.Length() < 7 ? date.Length() : 7;
    for (int i = 0; i < n; ++i) date[i] = fields[i];
}

int VoGame::CountJoysticks(bool) { return 0; }
bool VoGame::PollJoystick(int, Array<float>, Array<float>, Array<float>, Array<bool>) { return false; }
void VoGame::OpenUrl(const String&) {}
void VoGame::SetMouseVisible(bool) {}
int VoGame::GetDeviceWidth() { return 0; }
int VoGame::GetDeviceHeight() { return 0; }
void VoGame::SetDeviceWindow(int, int, int) {}
Array<VoDisplayMode*> VoGame::GetDisplayModes() { return Array<VoDisplayMode*>(); }
VoDisplayMode* VoGame::GetDesktopMode() { return nullptr; }
void VoGame::SetSwapInterval(int) {}
String VoGame::PathToFilePath(const String& path) { return path; }
unsigned char* VoGame::LoadImageData(const String&, int*, int*, int*) { return nullptr; }
unsigned char* VoGame::LoadAudioData(const String&, int*, int*, int*, int*) { return nullptr; }
std::unique_ptr<VoAudioStream> VoGame::OpenAudioStream(const String&) { return nullptr; }

// The job is dropped without being run; false tells the caller to do the work itself.
bool VoGame::PostGraphicsJob(std::function<void()>) { return false; }

// Runs entirely on the calling thread, and finish sees the pixels before Done receives them. After
// a failed load finish is skipped and Done is given the null data.
std::unique_ptr<VoImageDecode> VoGame::DecodeImage(const String& path, void (*finish)(unsigned char*, int, int, int)) {
    int width = 0, height = 0, depth = 0;
    unsigned char* data = LoadImageData(path, &width, &height, &depth);
    if (data && finish) finish(data, width, height, depth);
    return VoImageDecode::Done(data, width, height, depth);
}

// Does not return, so after an escaped exception Deliver never reaches its collection step.
void VoGame::Die(ThrowableObject*) { vo_die_uncaught(); }

// The inner call needs its leading :: because the plain name would find this method again and
// recurse without end.
void VoGame::gc_collect() {
    // The delegate is held only here, outside every collected object and global, so it
    // is marked at each collection point before the step runs.
    gc_mark(m_delegate);
    ::gc_collect();
}

// The flag is set before delivery, so events raised while the delegate is still starting already
// pass their guards. A second call does nothing.
void VoGame::StartGame() {
    if (m_started) return;
    m_started = true;
    Deliver([](VoGameDelegate* d) { d->StartGame(); });
}

// Suspending stops UpdateGame alone; rendering and input test only the started flag and still
// reach the delegate.
void VoGame::SuspendGame() {
    if (!m_started || m_suspended) return;
    m_suspended = true;
    Deliver([](VoGameDelegate* d) { d->SuspendGame(); });
}

// The flag is cleared first, so an update requested from inside the delegate's ResumeGame is
// delivered.
void VoGame::ResumeGame() {
    if (!m_started || !m_suspended) return;
    m_suspended = false;
    Deliver([](VoGameDelegate* d) { d->ResumeGame(); });
}

void VoGame::UpdateGame() {
    if (!m_started || m_suspended) return;
    Deliver([](VoGameDelegate* d) { d->UpdateGame(); });
}

void VoGame::RenderGame() {
    if (!m_started) return;
    Deliver([](VoGameDelegate* d) { d->RenderGame(); });
}

void VoGame::KeyEvent(int event, int data) {
    if (!m_started) return;
    Deliver([=](VoGameDelegate* d) { d->KeyEvent(event, data); });
}

void VoGame::MouseEvent(int event, int data, float x, float y) {
    if (!m_started) return;
    Deliver([=](VoGameDelegate* d) { d->MouseEvent(event, data, x, y); });
}

void VoGame::TouchEvent(int event, int data, float x, float y) {
    if (!m_started) return;
    Deliver([=](VoGameDelegate* d) { d->TouchEvent(event, data, x, y); });
}

void VoGame::MotionEvent(int event, int data, float x, float y, float z) {
    if (!m_started) return;
    Deliver([=](VoGameDelegate* d) { d->MotionEvent(event, data, x, y, z); });
}

void VoGame::DiscardGraphics() {
    if (!m_started) return;
    Deliver([](VoGameDelegate* d) { d->DiscardGraphics(); });
}

// The order matters: voInit sets the module globals between the two collector stages, and voMain
// needs them ready when it creates the application. The results of both calls are ignored.
int vo_std_main(int count, char** args) {
    argc = count;
    argv = args;
    vo_install_signal_handlers();
    // Only the character type category changes, so number formatting keeps the decimal point of
    // the C locale. If the named locale is not installed, the one from the environment is tried.
    if (!std::setlocale(LC_CTYPE, "en_US.UTF-8")) std::setlocale(LC_CTYPE, "");
    gc_init1();
    voInit();
    gc_init2();
    voMain();
    return 0;
}
