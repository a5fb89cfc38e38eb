// The host at process level: programs started as children with a chosen environment,
// their standard output and exit code checked. Covers the window system failing to
// start, and exceptions escaping an event or the program entry.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// X11 last: its headers define macros (None, Bool, Status) that collide with C++ code.
#include <X11/Xlib.h>

extern char** environ;

namespace {

struct ChildResult {
    int exitCode = -1;
    std::string out;
};

// How a child runs: its environment is this process's without the variables named in
// `unset` and with those in `set`; standard output is captured, standard error too with
// `errorsToo` (else it passes through). `whileRunning` is called with the child's id
// once it has started, before its output is read to the end.
struct ChildOptions {
    std::vector<std::string> unset;
    std::vector<std::string> set;  // "NAME=value"
    bool errorsToo = false;
    std::string cwd;
    std::function<void(pid_t)> whileRunning;
};

ChildResult RunChild(const std::string& path, const std::vector<std::string>& args, const ChildOptions& options) {
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        bool keep = true;
        auto named = [&](const std::string& name) {
            return std::strncmp(*e, name.c_str(), name.size()) == 0 && (*e)[name.size()] == '=';
        };
        for (const std::string& name : options.unset) keep = keep && !named(name);
        for (const std::string& pair : options.set) keep = keep && !named(pair.substr(0, pair.find('=')));
        if (keep) env.push_back(*e);
    }
    std::vector<std::string> setStore = options.set;
    for (std::string& pair : setStore) env.push_back(pair.data());
    env.push_back(nullptr);
    std::vector<std::string> argStore{path};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    if (options.errorsToo) posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", 0, 0);  // no debugger
    if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    ChildResult result;
    if (rc != 0) {
        close(fds[0]);
        ADD_FAILURE() << "cannot start " << path;
        return result;
    }
    if (options.whileRunning) options.whileRunning(pid);
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) result.out.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

ChildResult RunChild(const std::string& path, const std::vector<std::string>& args,
                     const std::vector<std::string>& unset = {}) {
    ChildOptions options;
    options.unset = unset;
    return RunChild(path, args, options);
}

TEST(HostProcess, WithoutADisplayTheGameReportsGlfwInitFailure) {
    const ChildResult r = RunChild(SKARNEL_PATH, {}, {"DISPLAY", "WAYLAND_DISPLAY"});
    EXPECT_EQ(r.exitCode, 255);
    // The window system's own error line comes first, through the error callback.
    EXPECT_EQ(r.out.rfind("GLFW Error: err=", 0), 0u) << r.out;
    const std::string tail = "\nglfwInit failed\n";
    ASSERT_GE(r.out.size(), tail.size()) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail) << r.out;
}

struct ProbeCase {
    const char* mode;
    int exitCode;
    const char* out;
};

TEST(HostProcess, UncaughtExceptionsEndTheProgram) {
    const ProbeCase cases[] = {
        // The first update throws: the message, and nothing runs after it.
        {"throw-update", 255, "main done\nstart\nrender\nupdate\nLumo Runtime Error : Uncaught Lumo Exception\n"},
        // An exception out of the program entry ends it the same way, before any window.
        {"throw-main", 255, "Lumo Runtime Error : Uncaught Lumo Exception\n"},
        // No application: Main returns to the program's main.
        {"no-delegate", 0, "main done\nreturned\n"},
    };
    for (const ProbeCase& c : cases) {
        const ChildResult r = RunChild(HOST_PROBE_PATH, {c.mode});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.mode;
        EXPECT_EQ(r.out, c.out) << c.mode;
    }
}

// Waits for the visible window of process `pid`, then asks it to close as a window
// manager's close button would; the game answers by ending with exit code 0. Without a
// window in time the process is killed, so the test fails instead of hanging.
void CloseWindowOf(pid_t pid) {
    constexpr const char* kWindowWaitSeconds = "90";  // generous: a loaded sanitizer build
    std::string window;
    {
        std::string pidText = std::to_string(pid);
        std::vector<std::string> args{"timeout", kWindowWaitSeconds, "xdotool", "search", "--sync",
                                      "--onlyvisible", "--pid", pidText};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        pid_t tool = 0;
        const int rc = posix_spawnp(&tool, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        char buffer[256];
        for (ssize_t n; rc == 0 && (n = read(fds[0], buffer, sizeof buffer)) > 0;) window.append(buffer, static_cast<size_t>(n));
        close(fds[0]);
        if (rc == 0) waitpid(tool, nullptr, 0);
    }
    const unsigned long id = std::strtoul(window.c_str(), nullptr, 10);
    Display* display = id ? XOpenDisplay(nullptr) : nullptr;
    if (!display) {
        kill(pid, SIGKILL);
        FAIL() << "no window of the game appeared";
    }
    XClientMessageEvent e{};
    e.type = ClientMessage;
    e.display = display;
    e.window = static_cast<Window>(id);
    e.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.format = 32;
    e.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.data.l[1] = CurrentTime;
    XSendEvent(display, e.window, False, NoEventMask, reinterpret_cast<XEvent*>(&e));
    XSync(display, False);
    XCloseDisplay(display);
}

// A loopback port that refuses every connection: bound, never listening, for as long
// as the object lives. The game's score server, so that nothing leaves the test.
class RefusingPort {
 public:
    RefusingPort() : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&a), size) == 0 &&
            getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size) == 0) {
            port_ = ntohs(a.sin_port);
        }
    }
    ~RefusingPort() {
        if (fd_ >= 0) close(fd_);
    }
    int port() const { return port_; }

 private:
    int fd_;
    int port_ = 0;
};

// The whole output of the game, standard output and standard error together, from
// start to a close of its window: one line when no sound device opens, none when one
// does. The ALSA configuration names an output that does not exist, so the ALSA
// library has an error of its own to report on any machine, sound card or not.
TEST(HostProcess, TheGameSaysOnceThatItRunsWithoutSoundAndOtherwiseNothing) {
    std::string pattern = (std::filesystem::temp_directory_path() / "skarnel-process-XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    ASSERT_NE(made, nullptr);
    const std::filesystem::path dir = made;
    const std::string alsaConfig = (dir / "asound.conf").string();
    std::ofstream(alsaConfig) << "pcm.!default { type plug slave.pcm \"no-such-output\" }\n";
    RefusingPort scores;
    ASSERT_GT(scores.port(), 0);

    struct Case {
        const char* drivers;
        const char* out;
    };
    const Case cases[] = {
        {"alsa", "no audio device: running without sound\n"},
        {"null", ""},
    };
    for (const Case& c : cases) {
        ChildOptions options;
        options.unset = {"ALSOFT_LOGLEVEL", "ALSOFT_CONF", "SKARNEL_SCORE_KEYWORD"};
        options.set = {std::string("ALSOFT_DRIVERS=") + c.drivers, "ALSA_CONFIG_PATH=" + alsaConfig,
                       "SKARNEL_SCORE_SERVER=127.0.0.1:" + std::to_string(scores.port())};
        options.errorsToo = true;
        options.cwd = dir.string();
        options.whileRunning = CloseWindowOf;
        const ChildResult r = RunChild(SKARNEL_PATH, {}, options);
        EXPECT_EQ(r.exitCode, 0) << c.drivers;
        EXPECT_EQ(r.out, c.out) << c.drivers;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
