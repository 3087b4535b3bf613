// Lists as people write them: the encodings an editor may save a text file
// in, and the conversions between them and the programs' GBK. Each platform
// converts with what it has (iconv on POSIX, the system's code pages on
// Windows; in the browser, where the C library decodes GBK but cannot
// encode it, a table made from its decoder).
#pragma once

#include <string>
#include <string_view>

namespace platform {

// A UTF-16 file starts with its byte-order mark; a UTF-8 one may.
enum class Encoding { gbk, utf8, utf8WithMark, utf16le, utf16be };

// The encoding of bytes, told as careful editors tell it (Vim's
// "ucs-bom,utf-8,gbk"): a byte-order mark decides; bytes that are valid
// UTF-8 and hold a byte beyond ASCII are UTF-8; anything else is GBK. So a
// short GBK text that happens to be valid UTF-8 is taken as UTF-8.
Encoding encodingOf(std::string_view bytes);

// The text of bytes in encoding as UTF-8, without a mark at their start
// (bytes may be a file's first piece or a later one); GBK bytes are given as
// they are. Bytes that form no character become "?".
std::string asUtf8(std::string_view bytes, Encoding encoding);

// UTF-8 text in encoding, with the mark where it has one; for GBK, the text
// is GBK already and given as it is.
std::string inEncoding(std::string_view utf8, Encoding encoding);

// Between UTF-8 and GBK. A character GBK lacks becomes "?": such a form is
// for showing only, never for saving.
std::string gbkFromUtf8(std::string_view utf8);
std::string utf8FromGbk(std::string_view gbk);

}  // namespace platform
