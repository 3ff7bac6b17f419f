// Start-up against a bare SDL + OpenGL program, measured in the same run: the time from
// launch until each program presents its first frame, and until the game is ready for a
// tap (the first level's stage on a first launch, the menu on a later one). Each time is
// when the program's "glacimel-mark <what>" line reaches us; medians of several rounds.
//
//   glacimel_startup_bench BARE GAME [ROUNDS]     (offscreen; GAME gets
//                                                  GLACIMEL_STARTUP_MARKS=1)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <sqlite3.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Runs args until it prints "glacimel-mark <until>" (or exits); answers the milliseconds
// from launch to each mark. The program is killed once the last wanted mark came.
std::map<std::string, double> Marks(const std::vector<std::string>& args, const std::string& until) {
    int out[2];
    if (::pipe(out) != 0) return {};
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        ::close(out[0]);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::setenv("GLACIMEL_STARTUP_MARKS", "1", 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    std::map<std::string, double> marks;
    std::string buffer;
    char chunk[512];
    for (;;) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 60000) <= 0) break;
        const ssize_t n = ::read(out[0], chunk, sizeof chunk);
        if (n <= 0) break;
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        buffer.append(chunk, static_cast<size_t>(n));
        for (size_t nl; (nl = buffer.find('\n')) != std::string::npos; buffer.erase(0, nl + 1)) {
            const std::string line = buffer.substr(0, nl);
            const std::string head = "glacimel-mark ";
            if (line.rfind(head, 0) == 0 && !marks.count(line.substr(head.size()))) marks[line.substr(head.size())] = ms;
        }
        if (marks.count(until)) break;
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(out[0]);
    return marks;
}

double Median(std::vector<double> v) {
    if (v.empty()) return -1.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int Run(const std::string& cmd) { return std::system(cmd.c_str()); }

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: glacimel_startup_bench BARE GAME [ROUNDS]\n");
        return 2;
    }
    const std::string bare = argv[1], game = argv[2];
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;
    const fs::path scratch = fs::temp_directory_path() / ("glacimel-startup-" + std::to_string(::getpid()));
    fs::remove_all(scratch);
    fs::create_directories(scratch);

    // An installation past its first level: one short drawn run (which also leaves the
    // program-binary cache a returning player has), then the first-run flag off.
    const fs::path installed = scratch / "installed";
    sqlite3* db = nullptr;
    const bool prepared = Run(game + " --offscreen --data-dir " + installed.string() + " --frames 30 >/dev/null 2>&1") == 0 &&
                          sqlite3_open((installed / "prefs.db").c_str(), &db) == SQLITE_OK &&
                          sqlite3_exec(db, "UPDATE prefs SET value=0 WHERE key='FirstRunFlag'", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    if (!prepared) {
        std::fprintf(stderr, "startup bench: cannot prepare an installation in %s\n", installed.c_str());
        return 1;
    }

    std::vector<double> bareFirst, freshFirst, freshReady, menuFirst, menuReady;
    for (int i = 0; i < rounds; ++i) {
        auto b = Marks({bare, "--offscreen"}, "first-frame");
        if (b.count("first-frame")) bareFirst.push_back(b["first-frame"]);

        const fs::path fresh = scratch / ("fresh" + std::to_string(i));
        auto f = Marks({game, "--offscreen", "--data-dir", fresh.string(), "--seed", "1"}, "ready");
        if (f.count("first-frame")) freshFirst.push_back(f["first-frame"]);
        if (f.count("ready")) freshReady.push_back(f["ready"]);

        const fs::path menu = scratch / ("menu" + std::to_string(i));
        fs::copy(installed, menu, fs::copy_options::recursive);
        fs::remove(menu / "prefs.lock");
        auto m = Marks({game, "--offscreen", "--data-dir", menu.string(), "--seed", "1"}, "ready");
        if (m.count("first-frame")) menuFirst.push_back(m["first-frame"]);
        if (m.count("ready")) menuReady.push_back(m["ready"]);
    }
    fs::remove_all(scratch);

    const double base = Median(bareFirst);
    auto row = [base](const char* what, const std::vector<double>& v) {
        const double m = Median(v);
        std::printf("%-34s %8.1f ms  %5.2fx  (%zu runs)\n", what, m, base > 0 && m >= 0 ? m / base : -1.0, v.size());
    };
    std::printf("startup, offscreen, medians of %d rounds; ratios to the bare program\n", rounds);
    row("bare SDL+GL: first frame", bareFirst);
    row("game, first launch: first frame", freshFirst);
    row("game, first launch: stage ready", freshReady);
    row("game, installed: first frame", menuFirst);
    row("game, installed: menu ready", menuReady);
    return 0;
}
