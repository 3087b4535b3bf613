// The terminal side of the console module on POSIX: termios, signals and
// the locale variables.
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cwchar>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "console.h"
#include "posix.h"
#include "recoding.h"

namespace console {

namespace {

// The charset of the user's locale: the terminal's and the file names'.
Charset user = Charset::gbk;  // bytes unchanged until init has read the locale
// What the terminal gets: the user's charset where the C library can convert.
Charset terminal = Charset::gbk;

// Character widths come from the C library's locale; a locale taken for
// UTF-8 without being one (none, "C") borrows C.UTF-8's.
void useCharacterLocale() {
    std::setlocale(LC_CTYPE, "");
    if (user == Charset::utf8 && MB_CUR_MAX == 1) std::setlocale(LC_CTYPE, "C.UTF-8");
}

int terminalColumns(char32_t c) { return wcwidth(static_cast<wchar_t>(c)); }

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
    stream.rdbuf(&replaced.buffer.emplace(replaced.original, terminalColumns));
}

void restoreOutput(std::ostream& stream, Replaced<RecodingOutput>& replaced) {
    if (!replaced.buffer) return;
    replaced.buffer->close();
    stream.rdbuf(replaced.original);
}

// Runs at std::exit before anything static is torn down. Input that ended at
// the terminal (Ctrl-D) left a prompt open: the line is ended so that the
// shell's prompt starts on its own. Then what the converting buffers hold goes
// out, and the streams get their own buffers back for the library's last flush.
void restoreStreams() {
    if (in.buffer && in.buffer->ended() && isatty(STDOUT_FILENO)) std::cout << '\n';
    restoreOutput(std::cout, out);
    restoreOutput(std::cerr, err);
    if (in.buffer) std::cin.rdbuf(in.original);
}

}  // namespace

std::string localeName() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return value;
    }
    return "";
}

std::string nativeName(const std::string& name) {
    if (user != Charset::utf8 || !Recoder::available()) return name;
    Recoder recoder(Charset::gbk);
    return recoder.convert(name) + recoder.finish();
}

void init() {
    user = localeCharset(localeName());
    useCharacterLocale();
    terminal = Recoder::available() ? user : Charset::gbk;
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

bool interactive() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

void clearScreen() {
    if (isatty(STDOUT_FILENO))
        std::cout << "\x1b[H\x1b[2J\x1b[3J";
    else
        std::cout << '\f';
    std::cout.flush();
}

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
    struct sigaction stopping {}, previous;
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
