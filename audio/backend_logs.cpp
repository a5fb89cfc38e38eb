// Quiet sound backends. The ALSA library is not linked: OpenAL Soft loads it when it
// uses it, and its error handler is set through the dynamic loader on that same
// instance of the library (or on a fresh load of it, which the dynamic loader then
// hands OpenAL Soft). Without the library there is nothing to silence.
#include "audio/backend_logs.h"

#include <dlfcn.h>

#include <cstdlib>

namespace {

constexpr const char* kAlsaLibrary = "libasound.so.2";
constexpr const char* kAlsaSetHandler = "snd_lib_error_set_handler";
constexpr const char* kOpenAlLogLevel = "ALSOFT_LOGLEVEL";
constexpr const char* kOpenAlLogNone = "0";

// The ALSA library's error handler type: file, line, function, error number, format.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using AlsaSetHandler = int (*)(AlsaErrorHandler);

void DropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa() {
    // Kept loaded for good: the library holds a pointer to the handler from now on.
    void* alsa = dlopen(kAlsaLibrary, RTLD_LAZY | RTLD_NOLOAD);
    if (!alsa) alsa = dlopen(kAlsaLibrary, RTLD_LAZY);
    if (!alsa) return;
    auto set = reinterpret_cast<AlsaSetHandler>(dlsym(alsa, kAlsaSetHandler));
    if (set) set(DropAlsaMessage);
}

}  // namespace

void vo_audio__QuietBackendLogs() {
    static const bool done = [] {
        setenv(kOpenAlLogLevel, kOpenAlLogNone, 0);
        QuietAlsa();
        return true;
    }();
    (void)done;
}
