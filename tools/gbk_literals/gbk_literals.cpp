// Copies a UTF-8 C++ source with its ordinary string and character literals
// written in GBK, as escapes, for a compiler that cannot make GBK literals
// itself. The source is read as the compiler reads it: line ends (CR LF or
// LF) become LF first, and a backslash before a line end continues the line.
// Comments, #include lines and prefixed literals (u8, u, U, L) are copied as
// they are; an ordinary raw string becomes an ordinary literal, followed by
// the line ends it spanned so that later lines keep their numbers. Every
// byte a literal's text has beyond ASCII, and every character a universal
// character name (\u, \U) names, is written as three-digit octal escapes of
// its GBK form: a GBK trail byte may be a backslash or a quote, and an octal
// escape never takes more than its three digits. A quote that ends nowhere
// on its line (an apostrophe in #error text, or in a block skipped by #if 0)
// is copied as it is, as the compiler's lexer takes it.
// Usage: gbk_literals <source> <copy>
#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {

std::string toGbk(const std::string& utf8) {
    const iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv cannot convert UTF-8 to GBK");
    std::string in = utf8, out(utf8.size() * 2, '\0');
    char* from = in.data();
    char* to = out.data();
    size_t fromLeft = in.size(), toLeft = out.size();
    const size_t result = iconv(cd, &from, &fromLeft, &to, &toLeft);
    iconv_close(cd);
    if (result == static_cast<size_t>(-1)) throw std::runtime_error("no GBK form for: " + utf8);
    out.resize(out.size() - toLeft);
    return out;
}

std::string octal(unsigned char byte) {
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\%03o", byte);
    return escape;
}

// The UTF-8 form of a code point.
std::string utf8Of(unsigned long point) {
    std::string out;
    if (point < 0x80) return std::string(1, static_cast<char>(point));
    const int trail = point < 0x800 ? 1 : point < 0x10000 ? 2 : 3;
    static const unsigned char leads[] = {0, 0xC0, 0xE0, 0xF0};
    out += static_cast<char>(leads[trail] | (point >> (6 * trail)));
    for (int i = trail - 1; i >= 0; --i) out += static_cast<char>(0x80 | ((point >> (6 * i)) & 0x3F));
    return out;
}

// Text of a literal, in GBK, with what lies beyond ASCII escaped; quote
// marks it as the text of a raw string, whose backslashes, quotes and line
// ends become escapes too. In an ordinary literal's text an escape is copied
// as it is, but for a universal character name, which names a character.
std::string escaped(const std::string& text, bool raw) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
        if (!raw && text[at] == '\\' && at + 1 < text.size()) {
            const char kind = text[at + 1];
            const size_t digits = kind == 'u' ? 4 : kind == 'U' ? 8 : 0;
            if (digits && at + 2 + digits <= text.size()) {
                const std::string hex = text.substr(at + 2, digits);
                for (unsigned char gbk : toGbk(utf8Of(std::stoul(hex, nullptr, 16)))) out += octal(gbk);
                at += 2 + digits;
            } else {
                out.append(text, at, 2);
                at += 2;
            }
            continue;
        }
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x80) {
            size_t end = at;
            while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80) ++end;
            for (unsigned char gbk : toGbk(text.substr(at, end - at))) out += octal(gbk);
            at = end;
            continue;
        }
        if (raw && (text[at] == '\\' || text[at] == '"')) out += '\\';
        if (raw && text[at] == '\n')
            out += "\\n";
        else
            out += text[at];
        ++at;
    }
    return out;
}

bool isIdentifier(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Every CR LF as LF, as the compiler's first phase of translation reads a
// source (a raw string's text among it).
std::string withLineFeeds(std::string source) {
    std::string out;
    out.reserve(source.size());
    for (size_t at = 0; at < source.size(); ++at)
        if (!(source[at] == '\r' && at + 1 < source.size() && source[at + 1] == '\n')) out += source[at];
    return out;
}

class Transcoder {
public:
    explicit Transcoder(std::string source) : in_(withLineFeeds(std::move(source))) {}

    std::string run() {
        while (at_ < in_.size()) step();
        return out_;
    }

private:
    void step() {
        if (startsWith("//")) return copyLine();
        if (startsWith("/*")) return copyUntil("*/");
        if (atLineStart() && isInclude()) return copyLine();
        const char c = in_[at_];
        if (c == '"' || c == '\'') return literal();
        if (isIdentifier(c)) return word();
        out_ += c;
        ++at_;
    }

    bool startsWith(const char* text) const {
        return in_.compare(at_, std::char_traits<char>::length(text), text) == 0;
    }

    // Up to the end of a block comment ("/*/" opens one and ends nothing),
    // or the end of the source.
    void copyUntil(const char* end) {
        const size_t found = in_.find(end, at_ + 2);
        const size_t stop = found == std::string::npos ? in_.size() : found + std::string(end).size();
        out_.append(in_, at_, stop - at_);
        at_ = stop;
    }

    // Up to the end of the line, which a backslash right before it continues.
    void copyLine() {
        size_t stop = at_;
        while ((stop = in_.find('\n', stop)) != std::string::npos && stop > 0 && in_[stop - 1] == '\\') ++stop;
        if (stop == std::string::npos) stop = in_.size();
        out_.append(in_, at_, stop - at_);
        at_ = stop;
    }

    bool atLineStart() const {
        size_t back = out_.size();
        while (back > 0 && (out_[back - 1] == ' ' || out_[back - 1] == '\t')) --back;
        return back == 0 || out_[back - 1] == '\n';
    }

    bool isInclude() const {
        size_t at = at_;
        if (in_[at] != '#') return false;
        ++at;
        while (at < in_.size() && (in_[at] == ' ' || in_[at] == '\t')) ++at;
        return in_.compare(at, 7, "include") == 0;
    }

    // An identifier, a number or a literal's prefix: a prefix copies its
    // literal as it is; an ordinary raw string is rewritten.
    void word() {
        size_t end = at_;
        while (end < in_.size() && (isIdentifier(in_[end]) || (in_[end] == '\'' && isNumber() && end > at_))) ++end;
        const std::string name = in_.substr(at_, end - at_);
        const bool quoted = end < in_.size() && (in_[end] == '"' || in_[end] == '\'');
        out_ += name;
        at_ = end;
        if (!quoted) return;
        if (name == "R") return rawString(false);
        if (name == "u8R" || name == "uR" || name == "UR" || name == "LR") return rawString(true);
        if (name == "u8" || name == "u" || name == "U" || name == "L") return copyLiteral();
    }

    // A number's digit separators are quotes too.
    bool isNumber() const { return std::isdigit(static_cast<unsigned char>(in_[at_])) != 0; }

    // Where the literal at at_ ends, just past its closing quote; npos for a
    // quote that ends nowhere on its line. A backslash takes the character
    // after it, a line end too (the line goes on).
    size_t literalEnd() const {
        const char quote = in_[at_];
        size_t end = at_ + 1;
        while (end < in_.size() && in_[end] != quote) {
            if (in_[end] == '\n') return std::string::npos;
            end += in_[end] == '\\' ? 2 : 1;
        }
        return end < in_.size() ? end + 1 : std::string::npos;
    }

    // A quote that starts no literal: copied alone, as the lexer takes it.
    bool strayQuote(size_t end) {
        if (end != std::string::npos) return false;
        out_ += in_[at_++];
        return true;
    }

    void copyLiteral() {
        const size_t end = literalEnd();
        if (strayQuote(end)) return;
        out_.append(in_, at_, end - at_);
        at_ = end;
    }

    void literal() {
        const size_t end = literalEnd();
        if (strayQuote(end)) return;
        const std::string text = in_.substr(at_ + 1, end - at_ - 2);
        out_ += in_[at_] + escaped(text, false) + in_[at_];
        at_ = end;
    }

    // R"delim( ... )delim": copied when prefixed, else one ordinary literal.
    void rawString(bool prefixed) {
        const size_t open = in_.find('(', at_);
        const std::string close = ")" + in_.substr(at_ + 1, open - at_ - 1) + "\"";
        const size_t end = in_.find(close, open);
        if (open == std::string::npos || end == std::string::npos)
            throw std::runtime_error("a raw string without its end");
        if (prefixed) {
            out_.append(in_, at_, end + close.size() - at_);
        } else {
            const std::string text = in_.substr(open + 1, end - open - 1);
            out_.pop_back();  // the R
            out_ += '"' + escaped(text, true) + '"';
            out_.append(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')), '\n');
        }
        at_ = end + close.size();
    }

    std::string in_;
    size_t at_ = 0;
    std::string out_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: gbk_literals <source> <copy>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "gbk_literals: cannot read " << argv[1] << "\n";
        return 1;
    }
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
        const std::string copy = Transcoder(source).run();
        std::ofstream out(argv[2], std::ios::binary);
        if (!(out << copy) || !out.flush()) throw std::runtime_error(std::string("cannot write ") + argv[2]);
    } catch (const std::exception& fault) {
        std::cerr << "gbk_literals: " << argv[1] << ": " << fault.what() << "\n";
        return 1;
    }
    return 0;
}
