#include "tests/support/supervisor.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

namespace {

pid_t supervised = 0;

void forward(int signal) {
    if (supervised > 0) ::kill(supervised, signal);
}

int threadCount() {
    int n = 0;
    if (DIR *tasks = ::opendir("/proc/self/task")) {
        while (const dirent *e = ::readdir(tasks))
            n += e->d_name[0] != '.';
        ::closedir(tasks);
    }
    return n;
}

// The parent of each process, read from /proc/<pid>/stat.
std::map<pid_t, pid_t> parents() {
    std::map<pid_t, pid_t> out;
    DIR *proc = ::opendir("/proc");
    if (!proc) return out;
    while (const dirent *e = ::readdir(proc)) {
        char *end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        if (pid <= 0 || *end) continue;
        char path[64], buffer[512];
        std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
        ::close(fd);
        if (n <= 0) continue;
        buffer[n] = 0;
        // "pid (name) state ppid ...": the name may hold blanks and brackets.
        const char *close = std::strrchr(buffer, ')');
        char state = 0;
        long ppid = 0;
        if (close && std::sscanf(close + 1, " %c %ld", &state, &ppid) == 2 && state != 'Z')
            out[pid_t(pid)] = pid_t(ppid);
    }
    ::closedir(proc);
    return out;
}

std::vector<pid_t> descendants() {
    const auto all = parents();
    std::vector<pid_t> out{::getpid()};
    for (size_t i = 0; i < out.size(); ++i)
        for (const auto &[pid, ppid] : all)
            if (ppid == out[i]) out.push_back(pid);
    out.erase(out.begin());
    return out;
}

void reap() {
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

void pause(long milliseconds) {
    timespec t{milliseconds / 1000, (milliseconds % 1000) * 1000000};
    while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

// Asks what find() lists to end, then kills what did not within waitRounds
// looks, each stopped first so that none forks again meanwhile. settle runs
// before every look (the supervisor reaps its children there).
template <class Find, class Settle> void endAll(Find find, Settle settle, int waitRounds) {
    for (pid_t pid : find())
        ::kill(pid, SIGTERM);
    for (int round = 0; round < waitRounds; ++round) {
        settle();
        if (find().empty()) return;
        pause(50);
    }
    for (int round = 0; round < 20; ++round) {
        const auto left = find();
        if (left.empty()) return;
        for (pid_t pid : left)
            ::kill(pid, SIGSTOP);
        for (pid_t pid : left)
            ::kill(pid, SIGKILL);
        pause(20);
        settle();
    }
}

void endDescendants() { endAll(descendants, reap, 60); }

// Waits for the child, reaping the orphans that come meanwhile, and returns
// its wait status.
int waitForChild(pid_t child) {
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(-1, &status, 0);
        if (ended == child) return status;
        if (ended < 0 && errno == ECHILD) return 0;
    }
}

[[noreturn]] void exitAs(int status) {
    std::fflush(nullptr);
    if (WIFSIGNALED(status)) {
        // Ends the same way, so that ctest reports the crash as one; without
        // a core file, which the child already had the chance to write.
        const int signal = WTERMSIG(status);
        std::signal(signal, SIG_DFL);
        ::prctl(PR_SET_DUMPABLE, 0);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, signal);
        ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
        ::raise(signal);
        std::_Exit(128 + signal);
    }
    std::_Exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

constexpr char markName[] = "VELMARO_SUPERVISED";

// The processes whose environment holds the mark, but for this one.
std::vector<pid_t> marked(const std::string &mark) {
    std::vector<pid_t> out;
    DIR *proc = ::opendir("/proc");
    if (!proc) return out;
    while (const dirent *e = ::readdir(proc)) {
        char *end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        if (pid <= 0 || *end || pid == ::getpid()) continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%ld/environ", pid);
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        std::string block;
        char buffer[4096];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            block.append(buffer, size_t(n));
        ::close(fd);
        for (size_t at = 0; at < block.size();) {
            const size_t stop = block.find('\0', at);
            if (block.compare(at, (stop == std::string::npos ? block.size() : stop) - at, mark) ==
                0) {
                out.push_back(pid_t(pid));
                break;
            }
            if (stop == std::string::npos) break;
            at = stop + 1;
        }
    }
    ::closedir(proc);
    return out;
}

// A supervisor killed outright (SIGKILL, as a harsh time-out or the OOM
// killer ends it) can end nothing: its orphans go to init. So every process
// below it carries a mark in its environment, and a watchdog that outlives it
// ends whatever carries the mark once the supervisor is gone (after a normal
// end, nothing). It learns of that end from a pipe only the supervisor holds.
void startWatchdog() {
    char mark[96];
    std::snprintf(mark, sizeof mark, "%s=%ld-%lld", markName, long(::getpid()),
                  static_cast<long long>(::time(nullptr)));
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    // Forked twice, before the supervisor becomes a subreaper, so that it is
    // no process of the supervisor's: a kill of the supervisor's whole tree
    // does not reach it.
    const pid_t between = ::fork();
    if (between < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return;
    }
    if (between > 0) {
        ::close(ends[0]);
        ::waitpid(between, nullptr, 0);
        // Held open, never written: it closes when the supervisor ends.
        ::putenv(::strdup(mark));
        return;
    }
    if (::fork() != 0) std::_Exit(0);
    ::close(ends[1]);
    ::setsid(); // a stop sent to the supervisor's group is not for the watchdog
    char byte;
    while (::read(ends[0], &byte, 1) < 0 && errno == EINTR) {
    }
    endAll([&] { return marked(mark); }, [] {}, 40);
    std::_Exit(0);
}

// Returns 0 in the child; in the parent, the child's pid, or -1 when the
// supervisor could not be set up and the program runs on unsupervised.
pid_t forkSupervised() {
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) return -1;
    startWatchdog();
    const pid_t supervisor = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != supervisor) std::_Exit(1); // the supervisor is already gone
        return 0;
    }
    supervised = child;
    struct sigaction a {};
    a.sa_handler = forward;
    sigemptyset(&a.sa_mask);
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
        ::sigaction(s, &a, nullptr);
    return child;
}

} // namespace

void superviseTestProgram(int &argc, char **argv, void (*atEnd)()) {
    bool asked = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--supervised") != 0) continue;
        asked = true;
        for (int j = i; j < argc; ++j)
            argv[j] = argv[j + 1];
        --argc;
        break;
    }
    if (!asked) return;
    // A fork copies only the calling thread: the tests must start from a
    // process that has no other.
    if (threadCount() != 1) return;
    const pid_t child = forkSupervised();
    if (child <= 0) return;
    const int status = waitForChild(child);
    supervised = 0;
    endDescendants();
    if (atEnd) atEnd();
    exitAs(status);
}

void runSupervised(char **command) {
    const pid_t child = forkSupervised();
    if (child <= 0) {
        ::execvp(command[0], command);
        std::fprintf(stderr, "cannot run %s: %s\n", command[0], std::strerror(errno));
        std::_Exit(127);
    }
    const int status = waitForChild(child);
    supervised = 0;
    endDescendants();
    exitAs(status);
}

} // namespace testsupport
