// Runs the game binary as a child process, for tests of the command line and of whole runs.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

struct ProcessResult {
    int exitCode = -1;   // -1 when killed by a signal
    int signal = 0;
    std::string out;
    std::string err;
};

inline std::string ReadAll(int fd) {
    std::string s;
    char buf[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
    return s;
}

class Child {
public:
    explicit Child(const std::vector<std::string>& args) {
        int out[2], err[2];
        if (::pipe(out) != 0 || ::pipe(err) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::dup2(err[1], 2);
            ::close(out[0]);
            ::close(err[0]);
            std::vector<char*> argv;
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }
    pid_t pid() const { return pid_; }
    void Signal(int sig) { ::kill(pid_, sig); }
    // What the child wrote to standard error so far (read along with its lines).
    const std::string& ErrSoFar() const { return pendingErr_; }
    // The next line the child writes to its standard output, without the newline; false once
    // it closed it. What it writes to standard error meanwhile is kept for Wait().
    bool ReadLine(std::string& line) {
        for (;;) {
            if (const auto nl = pendingOut_.find('\n'); nl != std::string::npos) {
                line = pendingOut_.substr(0, nl);
                pendingOut_.erase(0, nl + 1);
                return true;
            }
            if (outClosed_) return false;
            pollfd fds[2] = {{out_, POLLIN, 0}, {errClosed_ ? -1 : err_, POLLIN, 0}};
            if (::poll(fds, 2, -1) <= 0) return false;
            char buf[4096];
            if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::read(err_, buf, sizeof buf);
                if (n > 0) pendingErr_.append(buf, static_cast<size_t>(n));
                else errClosed_ = true;
            }
            if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::read(out_, buf, sizeof buf);
                if (n > 0) pendingOut_.append(buf, static_cast<size_t>(n));
                else outClosed_ = true;
            }
        }
    }
    ProcessResult Wait() {
        ProcessResult r;
        r.out = std::exchange(pendingOut_, {});
        r.err = std::exchange(pendingErr_, {});
        if (outClosed_) {
            ::close(out_);
            out_ = ::open("/dev/null", O_RDONLY);
        }
        if (errClosed_) {
            ::close(err_);
            err_ = ::open("/dev/null", O_RDONLY);
        }
        // Both pipes at once: a child filling one while we block on the other would hang.
        pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        std::string* sinks[2] = {&r.out, &r.err};
        int open = 2;
        while (open > 0 && ::poll(fds, 2, -1) > 0) {
            for (int i = 0; i < 2; ++i) {
                if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                char buf[4096];
                const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
                if (n > 0) {
                    sinks[i]->append(buf, static_cast<size_t>(n));
                } else {
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
        ::close(out_);
        ::close(err_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
        return r;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string pendingOut_, pendingErr_;
    bool outClosed_ = false, errClosed_ = false;
};

inline ProcessResult RunGame(std::vector<std::string> args) {
    args.insert(args.begin(), GLACIMEL_BINARY);
    Child c(args);
    return c.Wait();
}

} // namespace testing_support
