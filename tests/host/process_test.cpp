// The host at process level: programs started as children with a chosen environment,
// their standard output and exit code checked. Covers the window system failing to
// start, and exceptions escaping an event or the program entry.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct ChildResult {
    int exitCode = -1;
    std::string out;
};

// Runs path with args; the environment is this process's without the variables named
// in `unset`. Standard output is captured, standard error passes through.
ChildResult RunChild(const std::string& path, const std::vector<std::string>& args,
                     const std::vector<std::string>& unset = {}) {
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        bool keep = true;
        for (const std::string& name : unset) {
            if (std::strncmp(*e, name.c_str(), name.size()) == 0 && (*e)[name.size()] == '=') keep = false;
        }
        if (keep) env.push_back(*e);
    }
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
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", 0, 0);  // no debugger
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
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) result.out.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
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

}  // namespace
