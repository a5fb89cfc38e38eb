// skarnel-scores: parses the command line, opens the store, serves until SIGINT or
// SIGTERM, then finishes the requests in flight and closes the database.
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "server/log.h"
#include "server/options.h"
#include "server/score_server.h"
#include "server/postgres_store.h"
#include "server/sqlite_store.h"

int main(int argc, char** argv) {
  using namespace scores;
  CommandLine cl;
  std::string error;
  if (!ParseCommandLine(argc, argv, &cl, &error)) {
    std::fprintf(stderr, "skarnel-scores: %s\n%s", error.c_str(), Usage().c_str());
    return 2;
  }
  if (cl.help) {
    std::fputs(Usage().c_str(), stdout);
    return 0;
  }
  if (cl.version) {
    std::printf("skarnel-scores %s\n", kServerVersion);
    return 0;
  }

  // The stop signals go to one waiting thread only; every thread made from here on
  // inherits the blocked mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // A client that goes away mid-answer must not end the server.
  signal(SIGPIPE, SIG_IGN);

  // A URI selects PostgreSQL, with one connection per worker; anything else is the
  // path of an SQLite file. The URI may hold a password: only its redacted form is
  // ever printed.
  const bool postgres = IsPostgresUri(cl.database);
  const std::string shownDatabase = postgres ? RedactUri(cl.database) : cl.database;
  std::unique_ptr<ScoreStore> store;
  if (postgres) {
    store = PostgresStore::Open(cl.database, cl.server.workers, &error);
  } else {
    store = SqliteStore::Open(cl.database, &error);
  }
  if (!store) {
    std::fprintf(stderr, "skarnel-scores: cannot open the database %s: %s\n", shownDatabase.c_str(), error.c_str());
    return 1;
  }
  // journald stamps each line itself.
  cl.server.logTimestamps = !StderrIsJournal();
  const auto say = [&](const std::string& text) { WriteLogLine(stderr, cl.server.logTimestamps, "skarnel-scores: " + text); };
  SystemClock clock;
  ScoreServer server(*store, clock, cl.server);
  if (!server.Bind(&error)) {
    say(error);
    return 1;
  }
  say("listening on " + cl.server.host + ":" + std::to_string(server.Port()) + ", database " + shownDatabase);

  std::atomic<bool> done{false};
  std::thread stopper([&] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    if (done) return;
    say(sig == SIGINT ? "SIGINT, stopping" : "SIGTERM, stopping");
    // The server may not be running yet when the signal comes early.
    while (!server.Stop() && !done) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  });
  // A listener that failed for good ends the program with an error, so that a
  // service manager restarts it.
  const bool served = server.Run();
  done = true;
  // Wakes the waiting thread when the server ended for another reason.
  pthread_kill(stopper.native_handle(), SIGTERM);
  stopper.join();
  store.reset();
  say(served ? "stopped" : "stopped after the listener failed");
  return served ? 0 : 1;
}
