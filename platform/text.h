// Characters in the two charsets the programs meet: GBK, theirs, and UTF-8,
// a terminal's. The same on every platform.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

enum class Charset { gbk, utf8 };

// Length of the well-formed character at the start of bytes in the given
// charset; 1 for a byte that starts none (or starts one not complete yet).
size_t characterLength(std::string_view bytes, Charset charset);

// UTF-8 bytes with each byte that starts no character (RFC 3629's) as "?".
std::string wellFormedUtf8(std::string_view bytes);

}  // namespace platform
