// The console module's text rules, the same on every platform: which charset
// a locale names, how many bytes one key press is, and the columns a GBK
// character fills on a terminal.
#include <gtest/gtest.h>

#include <string>

#include "text.h"

namespace {

using console::Charset;

// A terminal's widths, as wcwidth gives them under a UTF-8 locale: CJK two columns, the rest one.
int terminalColumns(char32_t c) {
    return (c >= U'\u4E00' && c <= U'\u9FFF') || (c >= U'\uFF01' && c <= U'\uFF60') ? 2 : 1;
}

TEST(FitGbkColumns, EveryCharacterFillsItsGbkBytes) {
    const struct {
        std::string utf8, shown;
    } cases[] = {
        {u8"张三，ok", u8"张三，ok"},
        {u8"红楼梦·脂砚斋", u8"红楼梦· 脂砚斋"},
        {u8"“引号”…", u8"“ 引号” … "},
        {u8"αβ", u8"α β "},
        {u8"——", u8"————"},
        {u8"─═", u8"──══"},
        {"\xFF?", "\xFF?"},  // not UTF-8: passed on as it is
    };
    for (const auto& c : cases) EXPECT_EQ(console::fitGbkColumns(c.utf8, terminalColumns), c.shown) << c.utf8;
}
struct LocaleCase {
    const char* locale;
    Charset charset;
};

class LocaleCharset : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleCharset, FollowsTheCodeset) { EXPECT_EQ(console::localeCharset(GetParam().locale), GetParam().charset); }

const LocaleCase locales[] = {
    {"C.UTF-8", Charset::utf8},
    {"C.utf8", Charset::utf8},
    {"zh_CN.UTF-8", Charset::utf8},
    {"de_DE.UTF-8@euro", Charset::utf8},
    {"zh_CN.GBK", Charset::gbk},
    {"zh_CN.GB18030", Charset::gbk},
    {"C", Charset::utf8},
    {"POSIX", Charset::utf8},
    {"", Charset::utf8},
    {"en_US.ISO-8859-1", Charset::gbk},
    {"UTF-8", Charset::gbk},
};

INSTANTIATE_TEST_SUITE_P(Locales, LocaleCharset, ::testing::ValuesIn(locales));

struct KeyCase {
    std::string bytes;
    Charset terminal;
    size_t length;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.bytes); }

class KeyLength : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyLength, TakesOneKeyOnly) {
    EXPECT_EQ(console::keyLength(GetParam().bytes, GetParam().terminal), GetParam().length);
}

const KeyCase keys[] = {
    {"", Charset::utf8, 0},          {"xy\n", Charset::utf8, 1},
    {u8"张三", Charset::utf8, 3},    {"\xD5\xC5\xC8\xFD", Charset::gbk, 2},
    {"\xE5\xBC", Charset::utf8, 1},  // a character cut short: its bytes one by one
    {"\x1b", Charset::utf8, 1},      {"\x1b[Ax", Charset::utf8, 3},
    {"\x1b[15~x", Charset::utf8, 5}, {"\x1b[1;5Cx", Charset::utf8, 6},
    {"\x1b[1", Charset::utf8, 3},    {"\x1bOPx", Charset::utf8, 3},
    {"\x1bxy", Charset::utf8, 2},    {"\x1b\xE5\xBC\xA0x", Charset::utf8, 4},
};

INSTANTIATE_TEST_SUITE_P(Keys, KeyLength, ::testing::ValuesIn(keys));

}  // namespace
