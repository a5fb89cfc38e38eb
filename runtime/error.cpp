// Console output, the runtime error with its debugger stop, and the fatal-signal
// handler. Every ending here is immediate (_Exit): no cleanup runs and nothing but the
// standard streams is flushed.
#include "runtime/error.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/gc.h"

const char* dbg_info = "";

namespace {

constexpr int kDebugLineMax = 256;  // a command line holds at most 255 bytes
constexpr size_t kSignalStackBytes = 256 * 1024;

std::string print_buffer;  // UTF-8 of the line being printed, reused by every call
alignas(16) char signal_stack[kSignalStackBytes];

[[noreturn]] void end_process(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}

// The debug text of the object at the address written after '@', or the empty text
// when no live collected object starts there. The address is only compared with the
// collector's lists, never dereferenced on its own.
String debug_text_at(const char* text) {
  char* end = nullptr;
  const unsigned long long addr = std::strtoull(text, &end, 16);
  if (end == text || addr == 0) return String();
  gc_object* o = gc_find_live(static_cast<uintptr_t>(addr));
  Object* obj = o ? dynamic_cast<Object*>(o) : nullptr;
  return obj ? obj->debug() : String();
}

extern "C" void on_fatal_signal(int sig) { dbg_error(vo_signal_message(sig)); }

}  // namespace

void voPrint(const String& text) {
  print_buffer.clear();
  text.AppendUtf8(print_buffer);
  print_buffer.push_back('\n');
  // Written as a zero-terminated text: a unit 0 ends the output there.
  std::fputs(print_buffer.c_str(), stdout);
  std::fflush(stdout);
}

int voDebugLog(const String& text) {
  voPrint(text);
  return 0;
}

void voError(const String& text) {
  if (text.Length() == 0) end_process(kExitQuit);
  const std::string message = text.ToNarrow();
  dbg_error(message.c_str());
}

void dbg_error(const char* message) {
  for (;;) {
    voPrint(String("Lumo Runtime Error : ") + String(message));
    voPrint(String(dbg_stacktrace()));
    dbg_stop();
  }
}

const char* dbg_stacktrace() {
  static std::string trace;
  trace.clear();
  if (dbg_info[0]) {
    trace = dbg_info;
    trace.push_back('\n');
  }
  return trace.c_str();
}

void dbg_print(const String& text) {
  std::string bytes = text.ToNarrow();
  bytes.push_back('\n');
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  std::fflush(stderr);
}

void dbg_stop() {
  std::fprintf(stderr, "{{~~%s~~}}\n", dbg_info);
  std::fflush(stderr);
  dbg_print(String());
  char line[kDebugLineMax];
  while (std::fgets(line, sizeof line, stdin)) {
    char* newline = std::strchr(line, '\n');
    if (!newline) break;  // end of input, or an over-long line
    *newline = 0;
    switch (line[0]) {
      case '?':
        continue;
      case '@':
        dbg_print(debug_text_at(line + 1));
        continue;
      case 'e':
      case 'l':
      case 'r':
      case 's':
        return;
      case 'q':
        end_process(kExitQuit);
      default:
        std::printf("????? %s ?????", line);
        std::fflush(stdout);
        end_process(kExitError);
    }
  }
  end_process(kExitError);
}

int voDebugStop() {
  dbg_stop();
  return 0;
}

const char* vo_signal_message(int sig) {
  switch (sig) {
    case SIGILL:
      return "Illegal instruction";
    case SIGFPE:
      return "Floating point exception";
    case SIGSEGV:
      return "Memory access violation";
    default:
      return "Unknown signal";
  }
}

void vo_install_signal_handlers() {
  stack_t ss{};
  ss.ss_sp = signal_stack;
  ss.ss_size = sizeof signal_stack;
  sigaltstack(&ss, nullptr);

  struct sigaction sa{};
  sa.sa_handler = on_fatal_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_ONSTACK;
  for (int sig : {SIGSEGV, SIGILL, SIGFPE}) sigaction(sig, &sa, nullptr);
}

void vo_die_uncaught() {
  voPrint(String("Lumo Runtime Error : Uncaught Lumo Exception"));
  end_process(kExitError);
}
