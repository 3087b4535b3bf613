// The key a pause waits for on POSIX: read in raw mode, the terminal's usual mode
// given back however the wait ends (a key, Ctrl-Z, an ending signal).
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iostream>
#include <iterator>
#include <string>

#include "posix.h"
#include "terminal_parts.h"

namespace platform {

namespace {

// The terminal's usual mode, and the one a pause reads a key in.
termios savedMode, rawMode;

// A signal that ends the program during the pause: give the terminal its mode
// back, then die of the same signal (SA_RESETHAND made its action the default).
extern "C" void restoreModeAndDie(int signal) {
    tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
    raise(signal);
}

// Ctrl-Z during the pause: the shell gets its terminal back as it was, and
// once continued (fg) the pause takes its key again, as less and vim do.
extern "C" void stopAndResume(int signal) {
    const int savedErrno = errno;
    tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
    struct sigaction stopping {};
    struct sigaction previous;
    stopping.sa_handler = SIG_DFL;
    sigemptyset(&stopping.sa_mask);
    sigaction(signal, &stopping, &previous);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);  // stops here until continued
    sigaction(signal, &previous, nullptr);
    tcsetattr(STDIN_FILENO, TCSANOW, &rawMode);
    errno = savedErrno;
}

// Raw mode for one read, its end guaranteed also by the ending signals and
// Ctrl-Z (unless the program ignores them).
class RawMode {
public:
    RawMode() {
        for (size_t i = 0; i < std::size(endingSignals); ++i)
            handle(endingSignals[i], restoreModeAndDie, SA_RESETHAND, previous_[i]);
        handle(SIGTSTP, stopAndResume, 0, previous_[std::size(endingSignals)]);
        rawMode = savedMode;
        rawMode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        rawMode.c_cc[VMIN] = 1;
        rawMode.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &rawMode);
    }
    ~RawMode() {
        tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
        for (size_t i = 0; i < std::size(endingSignals); ++i) sigaction(endingSignals[i], &previous_[i], nullptr);
        sigaction(SIGTSTP, &previous_[std::size(endingSignals)], nullptr);
    }
    RawMode(const RawMode&) = delete;
    RawMode& operator=(const RawMode&) = delete;

private:
    // Takes over a signal the program leaves at its default action.
    static void handle(int signal, void (*handler)(int), int flags, struct sigaction& previous) {
        struct sigaction action {};
        action.sa_handler = handler;
        action.sa_flags = flags;
        sigemptyset(&action.sa_mask);
        sigaction(signal, nullptr, &previous);
        if (previous.sa_handler == SIG_DFL) sigaction(signal, &action, nullptr);
    }

    struct sigaction previous_[std::size(endingSignals) + 1];
};

// What the terminal has now, at least one byte; nothing at its end.
std::string readRaw() {
    char bytes[64];
    ssize_t got;
    do got = read(STDIN_FILENO, bytes, sizeof bytes);
    while (got < 0 && errno == EINTR);
    return got > 0 ? std::string(bytes, static_cast<size_t>(got)) : std::string();
}

}  // namespace

// One key, not echoed, no Enter needed. Keys typed ahead of it come with the
// same read; they go back to standard input for the next prompt.
void waitForKey() {
    if (tcgetattr(STDIN_FILENO, &savedMode) != 0) return;
    std::string typed;
    {
        RawMode raw;
        typed = readRaw();
    }
    handBackAfterKey(typed);
}

}  // namespace platform
