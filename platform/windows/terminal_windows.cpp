// The terminal on Windows: the console through its
// wide-character API, so that GBK text shows right whatever the console's
// code page is. Pipes and files get the program's bytes through the C
// library's text mode (CR LF line ends), as any Windows program's.
#include <windows.h>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>

#include "terminal.h"
#include "terminal_parts.h"
#include "text.h"
#include "wide.h"

namespace platform {

namespace {

bool isConsole(DWORD handle) {
    DWORD mode;
    return GetConsoleMode(GetStdHandle(handle), &mode) != 0;
}

// Output buffer of a stream shown on the console: buffers GBK, writes
// UTF-16 on each flush. A character split at the end of the buffer waits.
class ConsoleOutput : public std::streambuf {
public:
    explicit ConsoleOutput(DWORD handle) : console_(GetStdHandle(handle)) { setp(buffer_, buffer_ + sizeof buffer_); }

protected:
    int_type overflow(int_type c) override {
        if (!drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) sputc(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }
    int sync() override { return drain() ? 0 : -1; }

private:
    bool drain() {
        std::string_view pending(pbase(), static_cast<size_t>(pptr() - pbase()));
        size_t complete = 0;
        while (complete < pending.size()) {
            const size_t length = characterLength(pending.substr(complete), Charset::gbk);
            const bool cutShort = length == 1 && complete + 1 == pending.size() &&
                                  static_cast<unsigned char>(pending[complete]) >= 0x81 &&
                                  static_cast<unsigned char>(pending[complete]) <= 0xFE;
            if (cutShort) break;
            complete += length;
        }
        const std::wstring wide = wideFromGbk(std::string(pending.substr(0, complete)));
        const std::string rest(pending.substr(complete));
        setp(buffer_, buffer_ + sizeof buffer_);
        for (char c : rest) sputc(c);
        DWORD written = 0;
        return wide.empty() || WriteConsoleW(console_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    }

    HANDLE console_;
    char buffer_[1024];
};

// Input buffer of the console: reads a line as UTF-16 in the console's usual
// line mode and hands it on as GBK, a character split between two reads
// whole. Ctrl-Z at the start of a line ends the input.
class ConsoleInput : public std::streambuf {
protected:
    int_type underflow() override {
        while (gptr() == egptr()) {
            wchar_t line[512];
            DWORD got = 0;
            if (!ReadConsoleW(GetStdHandle(STD_INPUT_HANDLE), line, 512, &got, nullptr) || got == 0) {
                return traits_type::eof();
            }
            if (line[0] == L'\x1a') return traits_type::eof();
            std::wstring wide = std::exchange(half_, L"") + std::wstring(line, got);
            for (size_t at; (at = wide.find(L"\r\n")) != std::wstring::npos;) wide.erase(at, 1);
            if (IS_HIGH_SURROGATE(wide.back())) {
                half_ = wide.back();
                wide.pop_back();
            }
            text_ = gbkFromWide(wide);
            setg(text_.data(), text_.data(), text_.data() + text_.size());
        }
        return traits_type::to_int_type(*gptr());
    }

private:
    std::string text_;
    std::wstring half_;  // a character's first half, read without its second
};

std::optional<ConsoleOutput> out, err;
std::optional<ConsoleInput> in;
std::streambuf *originalOut = nullptr, *originalErr = nullptr, *originalIn = nullptr;

// Runs at std::exit: what the console buffers hold goes out, and the streams
// get their own buffers back for the library's last flush.
void restoreStreams() {
    if (out) {
        std::cout.flush();
        std::cout.rdbuf(originalOut);
    }
    if (err) std::cerr.rdbuf(originalErr);
    if (in) std::cin.rdbuf(originalIn);
}

bool isModifier(WORD key) {
    return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == VK_CAPITAL || key == VK_NUMLOCK ||
           key == VK_SCROLL || key == VK_LWIN || key == VK_RWIN;
}

}  // namespace

// One key press, as the command interpreter's pause takes it: a modifier
// alone is none.
void waitForKey() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    for (;;) {
        INPUT_RECORD record;
        DWORD got = 0;
        if (!ReadConsoleInputW(input, &record, 1, &got) || got == 0) return;
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
            !isModifier(record.Event.KeyEvent.wVirtualKeyCode))
            return;
    }
}

void init() {
    std::atexit(checkOutputAtExit);
    if (isConsole(STD_OUTPUT_HANDLE)) {
        originalOut = std::cout.rdbuf(&out.emplace(STD_OUTPUT_HANDLE));
    }
    if (isConsole(STD_ERROR_HANDLE)) {
        originalErr = std::cerr.rdbuf(&err.emplace(STD_ERROR_HANDLE));
    }
    if (isConsole(STD_INPUT_HANDLE)) {
        originalIn = std::cin.rdbuf(&in.emplace());
    }
    std::atexit(restoreStreams);
}

// Ctrl-Z ends the input with Enter, which ends the line.
bool inputEndedAtTerminal() { return false; }

// No page beside a console.
bool pageListens() { return false; }

void sendToPage(const std::string&) {}

// A console whose only process is this one was made for it, and closes with it.
void holdOwnWindow() {
    DWORD processes[2];
    if (isConsole(STD_INPUT_HANDLE) && GetConsoleProcessList(processes, 2) == 1) pause();
}

bool outputIsTerminal() { return isConsole(STD_OUTPUT_HANDLE); }

bool inputIsTerminal() { return isConsole(STD_INPUT_HANDLE); }

void clearTerminal() {
    const HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO screen;
    if (!GetConsoleScreenBufferInfo(console, &screen)) return;
    const DWORD cells = static_cast<DWORD>(screen.dwSize.X) * static_cast<DWORD>(screen.dwSize.Y);
    DWORD written = 0;
    FillConsoleOutputCharacterW(console, L' ', cells, {0, 0}, &written);
    FillConsoleOutputAttribute(console, screen.wAttributes, cells, {0, 0}, &written);
    SetConsoleCursorPosition(console, {0, 0});
}

}  // namespace platform
