// Characters in the programs' two charsets, the same on every platform.
#include <gtest/gtest.h>

#include <string>

#include "text.h"

namespace {

using platform::Charset;

struct LengthCase {
    const char* name;
    std::string bytes;
    Charset charset;
    size_t length;
};

// GoogleTest finds this by argument type and prints the case's name in a failure instead of the
// struct's raw bytes.
void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }

class CharacterLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(CharacterLength, TakesOneWholeCharacter) {
    EXPECT_EQ(platform::characterLength(GetParam().bytes, GetParam().charset), GetParam().length);
}

// A GBK lead counts as two bytes only with a valid trail: 0x5C is one, 0x30 and 0x7F are not.
// Malformed or cut-off text gives 1, so a caller can step past the bad byte; "\xE5(\xA0" fails at
// the parenthesis, where a continuation byte belongs. Only empty text gives 0.
const LengthCase lengths[] = {
    {"Nothing", "", Charset::gbk, 0},
    {"Ascii", "ab", Charset::gbk, 1},
    {"GbkPair", "\xD5\xC5x", Charset::gbk, 2},
    {"GbkTrailMayBeABackslash", "\x81\x5C", Charset::gbk, 2},
    {"GbkLeadAtTheEnd", "\xD5", Charset::gbk, 1},
    {"GbkLeadWithoutATrail", "\xD5\x30", Charset::gbk, 1},
    {"GbkTrailNeverDel", "\x81\x7F", Charset::gbk, 1},
    {"Utf8Three", u8"张x", Charset::utf8, 3},
    {"Utf8Four", u8"😀", Charset::utf8, 4},
    {"Utf8CutShort", "\xE5\xBC", Charset::utf8, 1},
    {"Utf8BadContinuation", "\xE5(\xA0", Charset::utf8, 1},
    {"Utf8Overlong", "\xC0\x80", Charset::utf8, 1},
};

INSTANTIATE_TEST_SUITE_P(Text, CharacterLength, ::testing::ValuesIn(lengths),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
