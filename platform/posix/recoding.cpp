/*
 * Carries text between GBK and UTF-8 through iconv while it crosses a stream buffer. On output,
 * bytes gather in a fixed buffer until it fills or is flushed, then go converted to the sink; on
 * input, what read returns is converted and appended to the text still unread. Both directions
 * rely on a Recoder that keeps an incomplete character until the next piece, so pieces must arrive
 * in stream order and finish comes last.
 */
#include "recoding.h"

#include <unistd.h>

#include <cerrno>

#include "terminal_text.h"

namespace platform {

namespace {

const char* charsetName(Charset charset) { return charset == Charset::gbk ? "GBK" : "UTF-8"; }

Charset other(Charset charset) { return charset == Charset::gbk ? Charset::utf8 : Charset::gbk; }

// iconv_open reports failure with this value, not with null.
const iconv_t noConverter = reinterpret_cast<iconv_t>(-1);

}  // namespace

Recoder::Recoder(Charset from) : from_(from), cd_(iconv_open(charsetName(other(from)), charsetName(from))) {}

Recoder::~Recoder() {
    if (cd_ != noConverter) iconv_close(cd_);
}

bool Recoder::available(Charset from) { return Recoder(from).cd_ != noConverter; }

// Each round converts at most one chunk; on E2BIG iconv has already advanced in and inLeft, so the
// next round resumes there. The unit function must return at least 1, or an invalid byte would
// loop forever.
std::string convertComplete(iconv_t converter, std::string& bytes, size_t (*unit)(std::string_view)) {
    std::string out;
    char* in = bytes.data();
    size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char chunk[256];
        char* to = chunk;
        size_t toLeft = sizeof chunk;
        const size_t result = iconv(converter, &in, &inLeft, &to, &toLeft);
        out.append(chunk, to);
        if (result != static_cast<size_t>(-1) || errno == EINVAL) break;  // EINVAL: the rest is incomplete
        if (errno == E2BIG) continue;
        // A character with no form in the target, or bytes that form none.
        out += '?';
        const size_t skipped = unit({in, inLeft});
        in += skipped;
        inLeft -= skipped;
    }
    // Only now, since in points into bytes. With "A" and a lone GBK lead byte, inLeft ends at 1,
    // so one byte goes and the lead byte stays.
    bytes.erase(0, bytes.size() - inLeft);
    return out;
}

size_t gbkUnit(std::string_view bytes) { return characterLength(bytes, Charset::gbk); }

size_t utf8Unit(std::string_view bytes) { return characterLength(bytes, Charset::utf8); }

std::string Recoder::convert(std::string_view piece) {
    waiting_.append(piece);
    return convertComplete(cd_, waiting_, from_ == Charset::gbk ? gbkUnit : utf8Unit);
}

std::string Recoder::finish() {
    const bool halfCharacter = !waiting_.empty();
    waiting_.clear();
    return halfCharacter ? "?" : "";
}

RecodingOutput::RecodingOutput(std::streambuf* sink, int (*columns)(char32_t)) : sink_(sink), columns_(columns) {
    setp(buffer_, buffer_ + sizeof buffer_);
}

// Resetting the put area gives overflow room for its pending character; a trailing half character
// waits in recoder_.
bool RecodingOutput::drain() {
    std::string converted = recoder_.convert({pbase(), static_cast<size_t>(pptr() - pbase())});
    if (columns_) converted = fitGbkColumns(converted, columns_);
    setp(buffer_, buffer_ + sizeof buffer_);
    const auto size = static_cast<std::streamsize>(converted.size());
    return sink_->sputn(converted.data(), size) == size;
}

// cppcheck-suppress unusedFunction ; the stream library calls it
RecodingOutput::int_type RecodingOutput::overflow(int_type c) {
    if (!drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) sputc(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
}

// cppcheck-suppress unusedFunction ; the stream library calls it
int RecodingOutput::sync() { return drain() && sink_->pubsync() == 0 ? 0 : -1; }

// Draining comes first because it may leave the half character that finish reports.
void RecodingOutput::close() {
    drain();
    const std::string rest = recoder_.finish();
    sink_->sputn(rest.data(), static_cast<std::streamsize>(rest.size()));
    sink_->pubsync();
}

TerminalInput::TerminalInput(int fd, Charset terminal) : fd_(fd) {
    if (terminal == Charset::utf8) recoder_.emplace(Charset::utf8);
}

// Erasing and appending can move the characters, so the get pointers are set anew.
void TerminalInput::append(std::string_view raw) {
    text_.erase(0, gptr() - eback());
    text_ += recoder_ ? recoder_->convert(raw) : std::string(raw);
    setg(text_.data(), text_.data(), text_.data() + text_.size());
}

// cppcheck-suppress unusedFunction ; the stream library calls it
TerminalInput::int_type TerminalInput::underflow() {
    // A read may bring only part of a character and add no text, which must not pass for the end
    // of input.
    while (gptr() == egptr()) {
        char raw[256];
        const ssize_t got = read(fd_, raw, sizeof raw);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ended_ = true;
            if (recoder_) append(recoder_->finish());
            if (gptr() == egptr()) return traits_type::eof();
            break;
        }
        append({raw, static_cast<size_t>(got)});
    }
    return traits_type::to_int_type(*gptr());
}

}  // namespace platform
