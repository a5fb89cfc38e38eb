// Closing the audio device a test program opened. The game never closes its device (the
// process ends with it), but a test program that starts many games in one process would
// otherwise keep every device, each with a mixer thread of its own, until those threads
// take the whole machine.
#pragma once

#include <AL/alc.h>

#include "audio/audio.h"

// Closes the context and the device (a wave-file backend finishes its file here) and
// leaves the object silent: every later call returns at once. Also right for a device
// that never opened.
inline void CloseAudioDevice(gxtkAudio* audio) {
  if (!audio) return;
  alcMakeContextCurrent(nullptr);
  if (audio->m_alcContext) alcDestroyContext(audio->m_alcContext);
  if (audio->m_alcDevice) alcCloseDevice(audio->m_alcDevice);
  audio->m_alcContext = nullptr;
  audio->m_alcDevice = nullptr;
}
