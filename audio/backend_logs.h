// Quiet sound backends: OpenAL Soft and the ALSA library each write their own
// diagnostics to standard error when no output device opens. The game reports that
// itself, in one line, so theirs are turned off before the device is opened.
#pragma once

// Turns off OpenAL Soft's log (unless ALSOFT_LOGLEVEL is set already, so a developer
// can still ask for it) and the ALSA library's error messages. Call before the first
// OpenAL call; calling it again does nothing more.
void vo_audio__QuietBackendLogs();
