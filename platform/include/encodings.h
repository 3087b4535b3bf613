// Lists as people write them: the encodings an editor may save a text file
// in, and the conversions between them and the programs' GBK. Each platform
// converts with what it has (iconv on POSIX, the system's code pages on
// Windows; in the browser, where the C library decodes GBK but cannot
// encode it, a table made from its decoder). Each promise names in brackets
// its table in tests/platform/text_test.cpp, run on every platform.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A UTF-16 file starts with its byte-order mark; a UTF-8 one may.
enum class Encoding { gbk, utf8, utf8WithMark, utf16le, utf16be };

// The encoding of bytes: a byte-order mark decides; bytes that are valid
// UTF-8 and hold a byte beyond ASCII are UTF-8, unless they are valid GBK
// too and read mostly as characters of two UTF-8 bytes (Chinese in UTF-8
// takes three: such bytes are GBK Chinese, as 前台 is); anything else is GBK
// [ListEncoding.IsToldAsCarefulEditorsTellIt].
Encoding encodingOf(std::string_view bytes);

// The text of bytes in encoding as UTF-8, without a mark at their start
// (bytes may be a file's first piece or a later one); GBK bytes are given as
// they are. What forms no character becomes "?", the same on every
// platform: each byte that starts no UTF-8 character, each UTF-16 surrogate
// without its other half, an odd last byte of UTF-16
// [ListEncoding.IsToldAsCarefulEditorsTellIt].
std::string asUtf8(std::string_view bytes, Encoding encoding);

// UTF-8 text in encoding, with the mark where it has one; for GBK, the text
// is GBK already and given as it is [ListEncoding.IsWrittenBackAsItWasRead].
std::string inEncoding(std::string_view utf8, Encoding encoding);

// The same without the mark, for a piece of such a file.
std::string encodedAs(std::string_view utf8, Encoding encoding);

// The byte-order mark a file in encoding starts with (none for GBK and UTF-8).
std::string_view markOf(Encoding encoding);

// How a text file ends its lines on this platform: "\n"; CR LF on Windows.
std::string_view lineEnd();

// text, its lines ended with "\n" (GBK, or UTF-8 for the other encodings),
// as this platform writes it to a text file in encoding: its lines ended as
// lineEnd says, then in encoding with its mark.
std::string textFile(std::string_view text, Encoding encoding = Encoding::gbk);

// The words of a file's bytes in encoding, as formatted extraction reads
// them: runs between blanks (space, tab, line ends, vertical tab, form
// feed), at most most of them, the mark left out. Each is the bytes that
// hold it in the file, so that a word can be written back as it was, whatever
// it holds (a lone UTF-16 surrogate, say). An odd last byte of UTF-16, which
// cannot stand inside a line, belongs to the last word before it
// [ListWords.AreTheFilesOwnBytes].
std::vector<std::string> wordsOf(std::string_view bytes, Encoding encoding, size_t most);

// How a file ends its lines: the first line end in it (LF, or CR LF), and
// whether its last line has one too; a file without any has this
// platform's, none after its last line; an empty one, this platform's
// [ListLines.AreEndedAsTheyWere].
struct LineEnds {
    std::string end{lineEnd()};
    bool afterLast = true;
};
LineEnds lineEndsOf(std::string_view bytes, Encoding encoding);

// Words, each as wordsOf gives it, as a file in encoding of one word a line:
// the mark, then each word and its line end (none after the last where ends
// says so); a word's odd last byte goes last in the file, where wordsOf finds
// it again [ListWords.AreReadBackAsTheyWereWritten, ListLines.AreEndedAsTheyWere].
std::string fileOfLines(const std::vector<std::string>& words, Encoding encoding, const LineEnds& ends = {});

// A word between GBK and encoding; for GBK, given as it is.
std::string gbkFrom(std::string_view word, Encoding encoding);
std::string encodedFromGbk(std::string_view gbk, Encoding encoding);

// Between UTF-8 and GBK. A character GBK lacks becomes "?": such a form is
// for showing only, never for saving.
std::string gbkFromUtf8(std::string_view utf8);
std::string utf8FromGbk(std::string_view gbk);

}  // namespace platform
