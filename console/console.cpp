#include "console.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "recoding.h"
#include "terminal.h"

namespace console {

namespace {

Charset terminal = Charset::gbk;

// A stream whose buffer init replaced, with the buffer it had.
template <typename Buffer>
struct Replaced {
    std::optional<Buffer> buffer;
    std::streambuf* original = nullptr;
};

Replaced<RecodingOutput> out, err;
Replaced<TerminalInput> in;

void recodeOutput(std::ostream& stream, Replaced<RecodingOutput>& replaced) {
    replaced.original = stream.rdbuf();
    stream.rdbuf(&replaced.buffer.emplace(replaced.original));
}

void restoreOutput(std::ostream& stream, Replaced<RecodingOutput>& replaced) {
    if (!replaced.buffer) return;
    replaced.buffer->close();
    stream.rdbuf(replaced.original);
}

// Runs at std::exit before anything static is torn down: what the converting
// buffers hold goes out, and the streams get their own buffers back for the
// library's last flush.
void restoreStreams() {
    restoreOutput(std::cout, out);
    restoreOutput(std::cerr, err);
    if (in.buffer) std::cin.rdbuf(in.original);
}

}  // namespace

void init() {
    terminal = Recoder::available() ? terminalCharset(localeName()) : Charset::gbk;
    if (terminal == Charset::utf8 && isatty(STDOUT_FILENO)) recodeOutput(std::cout, out);
    if (terminal == Charset::utf8 && isatty(STDERR_FILENO)) recodeOutput(std::cerr, err);
    // Any terminal's input goes through our buffer, so that what the pause
    // reads beyond its key can be handed back in order.
    if (isatty(STDIN_FILENO)) {
        in.original = std::cin.rdbuf();
        std::cin.rdbuf(&in.buffer.emplace(STDIN_FILENO, terminal));
    }
    std::atexit(restoreStreams);
}

void clearScreen() {
    if (isatty(STDOUT_FILENO))
        std::cout << "\x1b[H\x1b[2J\x1b[3J";
    else
        std::cout << '\f';
    std::cout.flush();
}

namespace {

const int endingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The terminal's mode while a pause holds it raw.
termios savedMode;

// A signal that ends the program during the pause: give the terminal its mode
// back, then die of the same signal (SA_RESETHAND made its action the default).
extern "C" void restoreModeAndDie(int signal) {
    tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
    raise(signal);
}

// Raw mode for one read, its end guaranteed also by the ending signals
// (unless the program ignores them).
class RawMode {
public:
    RawMode() {
        struct sigaction restoring {};
        restoring.sa_handler = restoreModeAndDie;
        restoring.sa_flags = SA_RESETHAND;
        sigemptyset(&restoring.sa_mask);
        for (size_t i = 0; i < std::size(endingSignals); ++i) {
            sigaction(endingSignals[i], nullptr, &previous_[i]);
            if (previous_[i].sa_handler == SIG_DFL) sigaction(endingSignals[i], &restoring, nullptr);
        }
        termios raw = savedMode;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    ~RawMode() {
        tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
        for (size_t i = 0; i < std::size(endingSignals); ++i) sigaction(endingSignals[i], &previous_[i], nullptr);
    }
    RawMode(const RawMode&) = delete;
    RawMode& operator=(const RawMode&) = delete;

private:
    struct sigaction previous_[std::size(endingSignals)];
};

// What the terminal has now, at least one byte; nothing at its end.
std::string readRaw() {
    char bytes[64];
    ssize_t got;
    do got = read(STDIN_FILENO, bytes, sizeof bytes);
    while (got < 0 && errno == EINTR);
    return got > 0 ? std::string(bytes, static_cast<size_t>(got)) : std::string();
}

// One key, not echoed, no Enter needed. Keys typed ahead of it come with the
// same read; they go back to standard input for the next prompt.
void waitForKey() {
    if (tcgetattr(STDIN_FILENO, &savedMode) != 0) return;
    std::string typed;
    {
        RawMode raw;
        typed = readRaw();
    }
    if (in.buffer) in.buffer->append(std::string_view(typed).substr(keyLength(typed, terminal)));
}

}  // namespace

void pause() {
    std::cout << "请按任意键继续. . ." << std::flush;
    if (isatty(STDIN_FILENO)) waitForKey();
    std::cout << std::endl;
}

}  // namespace console
