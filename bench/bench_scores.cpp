// The score server under load: 32 concurrent HTTP/1.0 clients on the loopback, each
// sending one request per connection as the game does, for a bounded time. In turns:
// Debian's nginx answering a constant text of the answer's size from a file (the upper
// bound for this machine; started here with a configuration, pid file and logs in a
// scratch directory, as the current user, in the foreground), the real server on SQLite taking submissions of
// distinct players, then one and two servers on a private PostgreSQL (the two sharing
// one database, the clients split between them; then two on a database of their own
// behind Debian's haproxy with the shipped balancer configuration, the clients all
// sending to haproxy). Prints requests per second and
// p50/p99 latency of each, and checks that every answered submission was stored.
//
// Usage: bench_scores [SECONDS_PER_PHASE [WORKERS [PG_SYNC [PHASES]]]]
//   defaults 5, the server's 16, "sync" and "all"; PG_SYNC "nosync" runs PostgreSQL
//   without its commit syncs (fsync and synchronous_commit off), to show what they
//   cost; PHASES "sqlite" runs only the bound and SQLite (no PostgreSQL is started).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "exchange/score_keyword.h"
#include "server/postgres_store.h"
#include "server/protocol.h"
#include "server/score_server.h"
#include "server/sqlite_store.h"
#include "tests/support/closed_port.h"  // FreePort
#include "tests/support/haproxy.h"           // the shipped balancer in front of two servers
#include "tests/support/postgres_cluster.h"  // the private PostgreSQL

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kClients = 32;
constexpr long kMaxRequestsPerClient = 200000;  // per slice, a bound besides the time
constexpr int kSlices = 5;

struct Phase {
  long ok = 0;
  long failed = 0;
  double seconds = 0;
  double cpuSeconds = 0;  // of this process: the clients, the servers, SQLite (not the PostgreSQL server)
  std::vector<double> latenciesMs;
};

double ProcessCpuSeconds() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// One HTTP/1.0 GET on a fresh connection, read until the server closes; true for 200.
bool Exchange(int port, const std::string& request) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  bool ok = false;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
    std::string reply;
    char buf[8192];
    ssize_t n;
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) reply.append(buf, static_cast<std::size_t>(n));
    ok = reply.compare(0, 12, "HTTP/1.1 200") == 0 || reply.compare(0, 12, "HTTP/1.0 200") == 0;
  }
  ::close(fd);
  return ok;
}

// kClients threads, each sending makeRequest(client, i) to ports[client % size]
// until the time is up.
template <class MakeRequest>
Phase Run(const std::vector<int>& ports, double seconds, MakeRequest makeRequest) {
  std::vector<Phase> parts(kClients);
  std::vector<std::thread> threads;
  const double cpuStart = ProcessCpuSeconds();
  const auto start = Clock::now();
  const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  for (int c = 0; c < kClients; ++c) {
    threads.emplace_back([&, c] {
      Phase& p = parts[static_cast<std::size_t>(c)];
      for (long i = 0; i < kMaxRequestsPerClient && Clock::now() < end; ++i) {
        const std::string request = makeRequest(c, i);
        const auto t0 = Clock::now();
        const bool ok = Exchange(ports[static_cast<std::size_t>(c) % ports.size()], request);
        p.latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        ok ? ++p.ok : ++p.failed;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  Phase all;
  all.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  all.cpuSeconds = ProcessCpuSeconds() - cpuStart;
  for (Phase& p : parts) {
    all.ok += p.ok;
    all.failed += p.failed;
    all.latenciesMs.insert(all.latenciesMs.end(), p.latenciesMs.begin(), p.latenciesMs.end());
  }
  return all;
}

void Add(Phase* total, const Phase& part) {
  total->ok += part.ok;
  total->failed += part.failed;
  total->seconds += part.seconds;
  total->cpuSeconds += part.cpuSeconds;
  total->latenciesMs.insert(total->latenciesMs.end(), part.latenciesMs.begin(), part.latenciesMs.end());
}

double Percentile(const std::vector<double>& sorted, double q) {
  if (sorted.empty()) return 0;
  return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(q * static_cast<double>(sorted.size())))];
}

void Print(const char* what, const Phase& p) {
  std::printf("%-28s %8ld ok %6ld failed in %5.2f s: %8.0f req/s, p50 %6.2f ms, p99 %6.2f ms, CPU %5.0f us/req\n",
              what, p.ok, p.failed, p.seconds, static_cast<double>(p.ok) / p.seconds, Percentile(p.latenciesMs, 0.50),
              Percentile(p.latenciesMs, 0.99), p.ok ? 1e6 * p.cpuSeconds / static_cast<double>(p.ok) : 0);
}

// nginx in the foreground, with two workers (one per core of the machines this runs
// on), answering /Scores.php from a file; stopped by the destructor.
class Nginx {
 public:
  Nginx(const std::string& dir, const std::string& text, int backlog) : dir_(dir) {
    std::ofstream(dir + "/answer.txt", std::ios::binary) << text;
    for (int attempt = 0; attempt < 5 && pid_ < 0; ++attempt) {
      port_ = testsupport::FreePort();
      std::ofstream conf(dir + "/nginx.conf");
      conf << "daemon off;\nworker_processes 2;\npid " << dir << "/nginx.pid;\nerror_log " << dir << "/error.log;\n"
           << (::geteuid() == 0 ? "user root;\n" : "") << "events { worker_connections 1024; }\n"
           << "http {\n  access_log off;\n";
      for (const char* temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
        conf << "  " << temp << "_temp_path " << dir << "/" << temp << ";\n";
      }
      conf << "  server {\n    listen 127.0.0.1:" << port_ << " backlog=" << backlog << ";\n"
           << "    location = /Scores.php {\n      default_type \"text/plain; charset=us-ascii\";\n"
           << "      alias " << dir << "/answer.txt;\n    }\n  }\n}\n";
      conf.close();
      std::string program = "/usr/sbin/nginx", p = "-p", prefix = dir, c = "-c", file = dir + "/nginx.conf",
                  e = "-e", log = dir + "/error.log";
      char* argv[] = {program.data(), p.data(), prefix.data(), c.data(), file.data(), e.data(), log.data(), nullptr};
      pid_t pid = -1;
      if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) return;
      if (Answers()) {
        pid_ = pid;
      } else {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
      }
    }
  }
  ~Nginx() {
    if (pid_ < 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  int port() const { return pid_ > 0 ? port_ : -1; }

 private:
  // Waits until nginx answers on the port (it may have lost the port to another
  // program between FreePort and its bind).
  bool Answers() {
    for (int i = 0; i < 100; ++i) {
      if (Exchange(port_, "GET /Scores.php HTTP/1.0\r\n\r\n")) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  std::string dir_;
  int port_ = -1;
  pid_t pid_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace scores;
  const double seconds = argc > 1 ? std::max(0.5, std::min(60.0, std::atof(argv[1]))) : 5.0;
  ServerOptions defaults;
  if (argc > 2) defaults.workers = std::max(1, std::min(256, std::atoi(argv[2])));
  const bool pgSync = argc <= 3 || std::string(argv[3]) != "nosync";
  const bool withPostgres = argc <= 4 || std::string(argv[4]) != "sqlite";
  const ScrambleSteps steps = StepsFor(kDefaultScoreKeyword, kGameNumber);

  auto payloadOf = [&](int client, long i) {
    char identity[32];
    std::snprintf(identity, sizeof identity, "20240101%02d%07ld", client, i % 10000000);  // unique per request
    Submission s;
    s.identity = identity;
    s.name = "bench client ";
    s.game = kGameNumber;
    s.version = 1;
    s.scores[0] = {1000 + i, i % 50};
    s.scores[3 + client % 14] = {10 + i, 1};
    return Escape(Scramble(steps, BuildPayload(s)));
  };

  // Before any thread: the cluster's guardian is forked here.
  std::string error;
  pgtest::PostgresCluster cluster;
  if (withPostgres && !cluster.Prepare(&error)) {
    std::fprintf(stderr, "bench_scores: %s\n", error.c_str());
    return 1;
  }

  // The score servers: one on SQLite in a scratch directory, then one and two on a
  // private PostgreSQL (keeping its syncs unless told not to), each phase on a
  // database of its own.
  char pattern[] = "/tmp/skarnel-bench-scores-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string dir = pattern;

  // The upper bound: nginx answering a constant text of the answer's size.
  Boards empty;
  std::filesystem::create_directory(dir + "/nginx");
  auto nginx = std::make_unique<Nginx>(dir + "/nginx", FormatAnswer(empty), defaults.backlog);
  const int plainPort = nginx->port();
  if (plainPort < 0) {
    std::fprintf(stderr, "bench_scores: nginx did not start (see %s/nginx/error.log)\n", dir.c_str());
    return 1;
  }
  if (withPostgres && (!cluster.Create(&error, /*durable=*/pgSync) || !cluster.CreateDatabase("bench_one", &error) ||
                       !cluster.CreateDatabase("bench_two", &error) ||
                       !cluster.CreateDatabase("bench_balanced", &error))) {
    std::fprintf(stderr, "bench_scores: %s\n", error.c_str());
    return 1;
  }
  std::vector<std::unique_ptr<ScoreStore>> stores;
  stores.push_back(SqliteStore::Open(dir + "/scores.db", &error));
  if (withPostgres && stores.back()) {
    stores.push_back(PostgresStore::Open(cluster.Uri("bench_one"), defaults.workers, &error));
  }
  for (const char* database : {"bench_two", "bench_balanced"}) {
    for (int i = 0; withPostgres && i < 2 && stores.back(); ++i) {
      stores.push_back(PostgresStore::Open(cluster.Uri(database), defaults.workers, &error));
    }
  }
  if (!stores.back()) {
    std::fprintf(stderr, "bench_scores: %s\n", error.c_str());
    return 1;
  }
  SystemClock clock;
  ServerOptions options = defaults;
  options.port = 0;
  options.keyword = kDefaultScoreKeyword;
  options.rateLimitPerMinute = 0;  // every client is 127.0.0.1
  options.log = nullptr;
  std::vector<std::unique_ptr<ScoreServer>> servers;
  std::vector<std::thread> serverThreads;
  for (auto& store : stores) {
    servers.push_back(std::make_unique<ScoreServer>(*store, clock, options));
    if (!servers.back()->Bind(&error)) {
      std::fprintf(stderr, "bench_scores: %s\n", error.c_str());
      return 1;
    }
    ScoreServer* server = servers.back().get();
    serverThreads.emplace_back([server] { server->Run(); });
  }
  for (auto& server : servers) {
    while (!server->Running()) std::this_thread::yield();
  }
  // haproxy in front of the last two, once its health checks pass.
  std::unique_ptr<balancertest::Haproxy> balancer;
  const int balancerPort = withPostgres ? testsupport::FreePort() : -1;
  if (withPostgres) {
    const std::string config =
        balancertest::ShippedConfig(SKARNEL_BALANCER_CONFIG, balancerPort, {servers[4]->Port(), servers[5]->Port()});
    std::filesystem::create_directory(dir + "/haproxy");
    balancer = std::make_unique<balancertest::Haproxy>(dir + "/haproxy", config);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!Exchange(balancerPort, "GET /healthz HTTP/1.0\r\n\r\n") && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (config.empty() || !balancer->Running() || !Exchange(balancerPort, "GET /healthz HTTP/1.0\r\n\r\n")) {
      std::fprintf(stderr, "bench_scores: haproxy did not start: %s\n", balancer->Log().c_str());
      return 1;
    }
  }

  // The phases alternate in short slices, so that all see the same machine: a
  // loaded machine's swings hit the bound and the servers alike.
  struct Target {
    const char* what;
    std::vector<int> ports;
    std::vector<ScoreStore*> stores;  // the stores of the phase's database
    std::string database;             // PostgreSQL's, read back through a store of its own
    Phase phase;
  };
  std::vector<Target> targets = {
      {"nginx, constant text (bound)", {plainPort}, {}, "", {}},
      {"SQLite, one server", {servers[0]->Port()}, {stores[0].get()}, "", {}},
  };
  if (withPostgres) {
    targets.push_back({"PostgreSQL, one server", {servers[1]->Port()}, {stores[1].get()}, "bench_one", {}});
    targets.push_back({"PostgreSQL, two servers", {servers[2]->Port(), servers[3]->Port()},
                       {stores[2].get(), stores[3].get()}, "bench_two", {}});
    targets.push_back({"PostgreSQL, two via haproxy", {balancerPort}, {stores[4].get(), stores[5].get()},
                       "bench_balanced", {}});
  }
  long sequence = 0;  // distinct players across slices
  for (int slice = 0; slice < kSlices; ++slice) {
    for (Target& t : targets) {
      Add(&t.phase, Run(t.ports, seconds / kSlices, [&](int c, long i) {
            return "GET /Scores.php?Game=0518&Score=" + payloadOf(c, sequence + i) + " HTTP/1.0\r\n\r\n";
          }));
    }
    sequence += kMaxRequestsPerClient;
  }
  nginx.reset();
  balancer.reset();
  for (auto& server : servers) server->Stop();
  for (std::thread& t : serverThreads) t.join();
  servers.clear();

  std::printf("%d concurrent HTTP/1.0 clients on 127.0.0.1, %.1f s per phase in %d alternating slices, %d store threads\n",
              kClients, seconds, kSlices, defaults.workers);
  std::printf("SQLite in WAL mode, synchronous NORMAL; PostgreSQL with fsync and synchronous_commit %s\n",
              pgSync ? "on" : "off");
  bool allStored = true;
  const Phase& bound = targets[0].phase;
  const double boundRate = bound.ok ? static_cast<double>(bound.ok) / bound.seconds : 0;
  for (Target& t : targets) {
    std::sort(t.phase.latenciesMs.begin(), t.phase.latenciesMs.end());
    Print(t.what, t.phase);
    if (t.stores.empty()) continue;
    // An instance's boards show the other instance's last writes only after its
    // watcher's next look, so a shared database is counted by a store opened now,
    // whose first read goes to the database.
    std::unique_ptr<ScoreStore> fresh;
    if (!t.database.empty()) fresh = PostgresStore::Open(cluster.Uri(t.database), 1, &error);
    ScoreStore* reader = t.database.empty() ? t.stores[0] : fresh.get();
    long stored = -1;
    Boards boards;
    if (reader && reader->ReadBoards(kGameNumber, &boards)) stored = boards[0].players;
    const double rate = static_cast<double>(t.phase.ok) / t.phase.seconds;
    std::printf("%-28s at %.0f%% of the upper bound's rate; stored %ld of %ld answered submissions\n", "",
                boundRate > 0 ? 100 * rate / boundRate : 0, stored, t.phase.ok);
    allStored = allStored && stored == t.phase.ok;
  }
  stores.clear();
  if (withPostgres) cluster.Destroy();
  std::filesystem::remove_all(dir);
  return allStored ? 0 : 1;
}
