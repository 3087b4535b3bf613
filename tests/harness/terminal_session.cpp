/*
 * Drives a child process interactively, over a pseudo-terminal or a pair of pipes, while the test
 * types and waits for answers. Output enters through readMore, which appends to output_ and sets
 * closed_ at the end; waitFor, waitForMode and finish all read through it. waitFor searches from
 * found_, so successive waits move forward through the output. finish reaps the child and clears
 * pid_, so signal and hasEnded belong before it; a session that is never finished is killed by the
 * destructor.
 */
#include "terminal_session.h"

#include <poll.h>
// forkpty: <pty.h> on glibc, <util.h> on macOS and the BSDs.
#if __has_include(<pty.h>)
#include <pty.h>
#else
#include <util.h>
#endif
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "run_program.h"

namespace testing_support {

using Clock = std::chrono::steady_clock;

// Each "\n" gains a CR even if one is already there: "a\nb" becomes "a\r\nb", but "\r\n" becomes
// "\r\r\n".
std::string onTerminal(const std::string& text) {
    std::string shown;
    for (char c : text) {
        if (c == '\n') shown += '\r';
        shown += c;
    }
    return shown;
}

std::string asUtf8(const std::string& gbk) {
    if (auto utf8 = recode(gbk, "GBK", "UTF-8")) return *utf8;
    throw std::runtime_error("not GBK: " + gbk);
}

std::string asUtf8Screen(const std::string& gbk) {
    const std::string utf8 = asUtf8(gbk), dash = u8"—";
    std::string shown;
    for (size_t at = 0; at < utf8.size();) {
        // Other characters are copied byte by byte. That cannot mistake the inside of one for a
        // dash, because a UTF-8 lead byte never occurs within another character. A dash of three
        // bytes comes out as six.
        const bool isDash = utf8.compare(at, dash.size(), dash) == 0;
        shown += isDash ? dash + dash : utf8.substr(at, 1);
        at += isDash ? dash.size() : 1;
    }
    return shown;
}

namespace {

// In the child: the program in dir under the locale.
[[noreturn]] void start(const std::string& exe, const std::filesystem::path& dir, const std::string& locale,
                        const std::vector<std::string>& arguments) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    setenv("LANG", locale.c_str(), 1);
    // The pointers refer to the callers' strings, which live until execv replaces the process;
    // execv needs the closing null pointer.
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(127);
}

}  // namespace

TerminalSession::TerminalSession(const std::string& exe, const std::filesystem::path& dir, const std::string& locale,
                                 const std::vector<std::string>& arguments) {
    // A fixed size, so a program that asks for it gets 50 by 200 wherever the tests run.
    winsize size{};
    size.ws_row = 50;
    size.ws_col = 200;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    if (pid_ == 0) start(exe, dir, locale, arguments);
    // One descriptor serves both directions here, which is why the destructor compares the two
    // before closing.
    input_ = master_;
}

TerminalSession TerminalSession::throughPipes(const std::string& exe, const std::filesystem::path& dir,
                                              const std::string& locale) {
    ::signal(SIGPIPE, SIG_IGN);  // typing to a program that has ended is no failure of the test
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
    TerminalSession session;
    session.pid_ = fork();
    if (session.pid_ < 0) throw std::runtime_error("fork failed");
    if (session.pid_ == 0) {
        if (dup2(in[0], STDIN_FILENO) < 0 || dup2(out[1], STDOUT_FILENO) < 0 || dup2(out[1], STDERR_FILENO) < 0)
            _exit(126);
        // A copy of in[1] left open in the child would keep its own standard input from ever
        // reaching the end.
        for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
        start(exe, dir, locale, {});
    }
    // The parent drops the child's ends: with out[1] still open here, reading would never reach
    // the end, and with in[0] open, typing to an ended program would not give EPIPE.
    close(in[0]);
    close(out[1]);
    session.input_ = in[1];
    session.master_ = out[0];
    return session;
}

TerminalSession::TerminalSession(TerminalSession&& other) noexcept
    : master_(other.master_),
      input_(other.input_),
      pid_(other.pid_),
      closed_(other.closed_),
      output_(std::move(other.output_)),
      found_(other.found_) {
    // The emptied source then neither kills the program nor closes the descriptors when it is
    // destroyed.
    other.master_ = other.input_ = other.pid_ = -1;
}

TerminalSession::~TerminalSession() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (input_ != master_ && input_ >= 0) close(input_);
    if (master_ >= 0) close(master_);
}

void TerminalSession::type(const std::string& bytes) {
    size_t sent = 0;
    // write may take only part of the bytes, so the loop sends the rest; an interrupted write is
    // tried again.
    while (sent < bytes.size()) {
        const ssize_t n = write(input_, bytes.data() + sent, bytes.size() - sent);
        if (n < 0 && errno == EPIPE) return;  // the program has ended and closed its input
        if (n < 0 && errno != EINTR) throw std::runtime_error("cannot type at the terminal");
        if (n > 0) sent += static_cast<size_t>(n);
    }
}

void TerminalSession::signal(int number) { kill(pid_, number); }

bool TerminalSession::readMore(Clock::time_point deadline) {
    if (closed_) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd ready{master_, POLLIN, 0};
    // Less than a whole millisecond counts as no time left and gives false without a read.
    if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0) return false;
    char bytes[4096];
    const ssize_t n = read(master_, bytes, sizeof bytes);
    if (n <= 0) {  // EIO: every process has closed the terminal
        // Only a real end sets closed_. An interrupted read also gives false, so callers check
        // closed_ and the clock before giving up.
        closed_ = !(n < 0 && errno == EINTR);
        return false;
    }
    output_.append(bytes, static_cast<size_t>(n));
    return true;
}

// Text that has already arrived matches without a read. In "a> b> " a first wait for "> " sets
// found_ to 3 and a second sets it to 6. A failed wait leaves found_ where it was.
bool TerminalSession::waitFor(const std::string& text, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    size_t at;
    while ((at = output_.find(text, found_)) == std::string::npos)
        if (!readMore(deadline) && (closed_ || Clock::now() >= deadline)) return false;
    found_ = at + text.size();
    return true;
}

tcflag_t TerminalSession::localModes() const {
    termios mode{};
    tcgetattr(master_, &mode);
    return mode.c_lflag;
}

// set must lie within mask, or the two can never be equal. Mask ECHO with set 0, for instance,
// waits for echo to go off.
bool TerminalSession::waitForMode(tcflag_t mask, tcflag_t set, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while ((localModes() & mask) != set) {
        if (Clock::now() >= deadline) return false;
        // The short read paces the loop and keeps collecting output, so the program does not stall
        // on a full terminal meanwhile.
        readMore(Clock::now() + std::chrono::milliseconds(2));
    }
    return true;
}

bool TerminalSession::hasEnded() const {
    siginfo_t info{};
    // WNOWAIT leaves the child to be reaped later. While it still runs, waitid also returns 0 but
    // si_pid stays 0, so the comparison tells the cases apart.
    return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_;
}

int TerminalSession::finish(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!closed_ && Clock::now() < deadline) readMore(deadline);
    int status = 0;
    // Output that has not ended by the deadline means the program is killed, and the result is
    // -SIGKILL.
    if (!closed_) kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    // Keeps the destructor from killing a process that may since have been given the same number.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

}  // namespace testing_support
