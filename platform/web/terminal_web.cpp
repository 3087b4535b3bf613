// The terminal in a browser tab, or the pipes of a script under node: the
// page (web/) or the runner hands over what the user types, a line or a key
// at a time, and shows what the program writes. The program waits for them
// through Asyncify, without threads. On the page the output is UTF-8, each
// character filling the columns of its GBK bytes, as on a Linux terminal;
// what is typed arrives as GBK. Pipes get and give the bytes unchanged.
#include <emscripten.h>
#include <sys/stat.h>

#include <clocale>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <streambuf>
#include <string>

#include "recoding.h"
#include "terminal.h"
#include "terminal_parts.h"
#include "terminal_text.h"

namespace platform {

namespace {

// clang-format off
EM_ASYNC_JS(int, readFromPage, (char* bytes, int size), {
    const typed = await Module.readInput(size);
    HEAPU8.set(typed, bytes);
    return typed.length;
});
EM_ASYNC_JS(void, waitForKeyOnPage, (), { await Module.waitForKey(); });
EM_JS(void, writeToPage, (int stream, const char* bytes, int length), {
    Module.writeOutput(stream, HEAPU8.slice(bytes, bytes + length));
});
EM_JS(int, pageIsTerminal, (), { return Module.terminal ? 1 : 0; });
EM_JS(int, pageTakesEvents, (), { return Module.tellPage ? 1 : 0; });
EM_JS(void, eventToPage, (const char* bytes, int length), {
    Module.tellPage(HEAPU8.slice(bytes, bytes + length));
});
// clang-format on

// Standard input: what the page or the runner hands over; nothing at its end.
class PageInput : public std::streambuf {
public:
    bool ended() const { return ended_; }

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        const int got = readFromPage(buffer_, sizeof buffer_);
        if (got <= 0) {
            ended_ = true;
            return traits_type::eof();
        }
        setg(buffer_, buffer_, buffer_ + got);
        return traits_type::to_int_type(*gptr());
    }

private:
    char buffer_[4096];
    bool ended_ = false;
};

// Standard output or the error stream, written through to the page at once.
class PageOutput : public std::streambuf {
public:
    explicit PageOutput(int stream) : stream_(stream) {}

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char byte = traits_type::to_char_type(c);
        writeToPage(stream_, &byte, 1);
        return c;
    }
    // cppcheck-suppress unusedFunction ; the stream library calls it
    std::streamsize xsputn(const char* bytes, std::streamsize length) override {
        writeToPage(stream_, bytes, static_cast<int>(length));
        return length;
    }

private:
    int stream_;
};

// What the streams are given: the page's own buffers, and on the page the
// converting ones in front of them.
struct Stream {
    explicit Stream(int number) : page(number) {}
    PageOutput page;
    std::optional<RecodingOutput> recoding;
};

std::optional<Stream> out, err;
PageInput in;

void attach(std::ostream& stream, std::optional<Stream>& made, int number) {
    made.emplace(number);
    std::streambuf* buffer = &made->page;
    if (interactive()) buffer = &made->recoding.emplace(buffer, terminalColumns);
    stream.rdbuf(buffer);
}

void flushStreams() {
    endPromptLine();
    for (auto* made : {&out, &err})
        if (*made && (*made)->recoding) (*made)->recoding->close();
}

}  // namespace

void init() {
    std::atexit(checkOutputAtExit);
    umask(022);  // the file system starts with none that lets a file be read
    std::setlocale(LC_CTYPE, "C.UTF-8");
    attach(std::cout, out, 1);
    attach(std::cerr, err, 2);
    std::cin.rdbuf(&in);
    std::atexit(flushStreams);
}

bool outputIsTerminal() { return pageIsTerminal() != 0; }

bool inputIsTerminal() { return pageIsTerminal() != 0; }

void waitForKey() { waitForKeyOnPage(); }

bool inputEndedAtTerminal() { return in.ended(); }

void holdOwnWindow() {}

bool pageListens() { return pageTakesEvents() != 0; }

void sendToPage(const std::string& event) { eventToPage(event.data(), static_cast<int>(event.size())); }

}  // namespace platform
