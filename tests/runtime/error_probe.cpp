// A small program the runtime tests start as a child process: the first argument picks
// a runtime error, a signal or an output to produce, so exit codes and the exact
// bytes on standard output and error can be checked from outside.
#include <csignal>
#include <cstdio>
#include <cstring>

#include "runtime/error.h"
#include "runtime/gc.h"
#include "runtime/object.h"

namespace {

class Probe : public Object {
 public:
  String debug() override { return String("+Probe\n"); }
};

gc_root<Probe> live_probe;

// Runs away on the stack until the guard page is hit.
volatile int keep_going = 1;
int recurse(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  return keep_going ? recurse(depth + 1) + frame[0] : frame[0];
}

// An address no mapping covers (the first page is never mapped).
volatile uintptr_t bad_address = 16;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const char* mode = argv[1];
  gc_init1();
  vo_install_signal_handlers();
  gc_init2();

  if (!std::strcmp(mode, "quit")) voError(String());
  if (!std::strcmp(mode, "error")) voError(String("x"));
  if (!std::strcmp(mode, "debug")) {
    // Tell the test the address of a live object, then stop in the debugger.
    live_probe = new Probe();
    std::printf("%p\n", static_cast<void*>(live_probe.get()));
    std::fflush(stdout);
    voError(String("debug"));
  }
  if (!std::strcmp(mode, "print")) {
    voPrint(String(u"\u20ac"));
    const Char cut[] = {u'a', 0, u'b'};
    voPrint(String(cut, 3));  // stops at the unit 0, line feed included
    voDebugLog(String("log"));
    return 0;
  }
  if (!std::strcmp(mode, "die")) vo_die_uncaught();
  if (!std::strcmp(mode, "segv")) std::raise(SIGSEGV);
  if (!std::strcmp(mode, "segv-write")) *reinterpret_cast<volatile int*>(bad_address) = 1;
  if (!std::strcmp(mode, "overflow")) return recurse(0);
  if (!std::strcmp(mode, "fpe")) std::raise(SIGFPE);
  if (!std::strcmp(mode, "ill")) std::raise(SIGILL);
  return 3;
}
