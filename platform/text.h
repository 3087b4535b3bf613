// Characters in the two charsets the programs meet: GBK, theirs, and UTF-8,
// a terminal's. The same on every platform.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

enum class Charset { gbk, utf8 };

// Length of the well-formed character at the start of bytes in the given
// charset; 1 for a byte that starts none (or starts one not complete yet).
size_t characterLength(std::string_view bytes, Charset charset);

}  // namespace platform
