// The terminal on POSIX: the locale variables
// and the standard streams set up for the terminal they find.
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "posix.h"
#include "recoding.h"
#include "terminal.h"
#include "terminal_parts.h"
#include "terminal_text.h"

namespace platform {

namespace {

// The charset of the user's locale, read once by init.
Charset user = Charset::gbk;
// What the terminal gets: the user's charset where the C library can convert.
Charset terminal = Charset::gbk;

// Character widths come from the C library's locale; a locale taken for
// UTF-8 without being one (none, "C") borrows C.UTF-8's.
void useCharacterLocale() {
    std::setlocale(LC_CTYPE, "");
    if (user == Charset::utf8 && MB_CUR_MAX == 1) std::setlocale(LC_CTYPE, "C.UTF-8");
}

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

// Runs at std::exit before anything static is torn down. The line that Ctrl-D
// left open is ended so that the shell's prompt starts on its own. Then what
// the converting buffers hold goes out, and the streams get their own buffers
// back for the library's last flush.
void restoreStreams() {
    endPromptLine();
    restoreOutput(std::cout, out);
    restoreOutput(std::cerr, err);
    if (in.buffer) std::cin.rdbuf(in.original);
}

}  // namespace

void init() {
    std::atexit(checkOutputAtExit);
    user = userCharset();
    useCharacterLocale();
    terminal = Recoder::available(Charset::gbk) && Recoder::available(Charset::utf8) ? user : Charset::gbk;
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

bool inputEndedAtTerminal() { return in.buffer && in.buffer->ended(); }

void holdOwnWindow() {}

// No page beside a console.
bool pageListens() { return false; }

void sendToPage(const std::string&) {}

bool outputIsTerminal() { return isatty(STDOUT_FILENO); }

bool inputIsTerminal() { return isatty(STDIN_FILENO); }

void handBackAfterKey(const std::string& typed) {
    if (in.buffer) in.buffer->append(std::string_view(typed).substr(keyLength(typed, terminal)));
}

}  // namespace platform
