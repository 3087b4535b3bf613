// GBK <-> UTF-8 for a UTF-8 terminal. The program and its files speak GBK;
// only the bytes that cross the terminal are converted, below the streams'
// formatting, so widths still count GBK bytes (= terminal columns).
#pragma once

#include <iconv.h>

#include <optional>
#include <streambuf>
#include <string>
#include <string_view>

#include "text.h"

namespace platform {

// What converter makes of the complete characters at the start of bytes,
// which are taken out of bytes; an incomplete character at the end stays
// there. A character the target lacks, and bytes that form none, become "?",
// passing over the bytes unit says (at least one).
std::string convertComplete(iconv_t converter, std::string& bytes, size_t (*unit)(std::string_view));
// The bytes a character takes at the start of bytes, one where none starts.
size_t gbkUnit(std::string_view bytes);
size_t utf8Unit(std::string_view bytes);

// Converts a byte stream piece by piece. A character split between two pieces
// converts whole; one the target lacks, and any invalid byte, becomes "?".
class Recoder {
public:
    explicit Recoder(Charset from);
    ~Recoder();
    Recoder(const Recoder&) = delete;
    Recoder& operator=(const Recoder&) = delete;

    // False when the C library cannot convert from the charset to the other
    // (Emscripten's decodes GBK but cannot encode it).
    static bool available(Charset from);

    // The converted form of what is complete so far; an incomplete character
    // at the end waits for the next piece.
    std::string convert(std::string_view piece);
    // The stream has ended: a character still waiting becomes "?".
    std::string finish();

private:
    Charset from_;
    iconv_t cd_;
    std::string waiting_;
};

// Output buffer of a stream shown on a UTF-8 terminal: buffers GBK, hands
// UTF-8 to the stream's own buffer on each flush. Given the terminal's
// character widths, every character fills the columns its GBK bytes would.
class RecodingOutput : public std::streambuf {
public:
    explicit RecodingOutput(std::streambuf* sink, int (*columns)(char32_t) = nullptr);
    // Flushes, a trailing half character included (as "?"); for the end of the program.
    void close();

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool drain();

    std::streambuf* sink_;
    int (*columns_)(char32_t);
    Recoder recoder_{Charset::gbk};
    char buffer_[1024];
};

// Input buffer of a terminal: reads what the terminal has (a line, in its
// usual mode) and, for a UTF-8 terminal, converts it to GBK.
class TerminalInput : public std::streambuf {
public:
    TerminalInput(int fd, Charset terminal);
    // Bytes read from the terminal elsewhere (by the pause); they come after
    // everything read so far.
    void append(std::string_view raw);
    // The terminal has told the end of input (Ctrl-D on an empty line).
    bool ended() const { return ended_; }

protected:
    int_type underflow() override;

private:
    int fd_;
    std::optional<Recoder> recoder_;
    std::string text_;
    bool ended_ = false;
};

}  // namespace platform
