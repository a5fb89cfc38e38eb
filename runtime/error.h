// Runtime errors and console output: voPrint, voError and the line-based debugger stop,
// the fatal-signal handler, and ThrowableObject, the base of thrown application objects.
// A runtime error never returns; an empty message is the normal quit (exit code 0).
#pragma once

#include "runtime/object.h"
#include "runtime/string.h"

class ThrowableObject : public Object {};

inline constexpr int kExitQuit = 0;
inline constexpr int kExitError = -1;  // seen by the parent as 255

// Writes text as UTF-8 plus a line feed to standard output and flushes; stops at a unit 0.
void voPrint(const String& text);
int voDebugLog(const String& text);  // voPrint; returns 0
// Empty text: ends the process at once with code 0. Otherwise the runtime error.
[[noreturn]] void voError(const String& text);

// "Lumo Runtime Error : " + message, the stack trace and the debugger stop, until the
// process ends.
[[noreturn]] void dbg_error(const char* message);
const char* dbg_stacktrace();  // the recorded location and a line feed; always empty here
void dbg_stop();               // the debugger stop: reads commands from standard input
int voDebugStop();             // dbg_stop; 0 if it returns
void dbg_print(const String& text);  // low bytes plus a line feed to standard error
extern const char* dbg_info;   // the recorded source location (never set: empty)

// Text for a fatal signal: 4, 8, 11, anything else.
const char* vo_signal_message(int sig);
// Installs the handler for signals 11, 4 and 8, on an alternate stack so a stack
// overflow is still reported. Called once by the host at start-up.
void vo_install_signal_handlers();

// What the host does with an exception that escaped an event: prints
// "Lumo Runtime Error : Uncaught Lumo Exception" and ends with code -1.
[[noreturn]] void vo_die_uncaught();
