// What a POSIX terminal's bytes mean: the user's charset from the locale
// variables, how many bytes one key press is, and the columns a GBK
// character fills on a UTF-8 terminal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "posix.h"
#include "terminal_text.h"

namespace {

using platform::Charset;

// A terminal's widths, as wcwidth gives them under a UTF-8 locale: CJK two columns, the rest one.
int terminalColumns(char32_t c) {
    // Ideographs and the fullwidth forms U+FF01 to U+FF60 count as two, so ， (U+FF0C) is wide,
    // while “, · and ─ count as one although GBK gives each two bytes. Being a fixed function, it
    // keeps the expected text independent of the machine's locale.
    return (c >= U'\u4E00' && c <= U'\u9FFF') || (c >= U'\uFF01' && c <= U'\uFF60') ? 2 : 1;
}

TEST(FitGbkColumns, EveryCharacterFillsItsGbkBytes) {
    // A character drawn in one column but two bytes long in GBK gets a space after it, so αβ
    // becomes "α β ". Dashes and box-drawing lines are doubled instead, which keeps the line
    // unbroken: two dashes come out as four.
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
    for (const auto& c : cases) EXPECT_EQ(platform::fitGbkColumns(c.utf8, terminalColumns), c.shown) << c.utf8;
}
// The locale variables as a case sets them (nullptr: unset), the old values
// put back afterwards.
struct LocaleCase {
    // Ends up in the test's name, so it must be unique in its table and made of letters, digits
    // and underscores, as GoogleTest requires.
    const char* name;
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    Charset charset;
};

void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }

class UserCharset : public ::testing::TestWithParam<LocaleCase> {
protected:
    void SetUp() override {
        // An unset variable leaves its entry empty, which TearDown reads as an order to unset it
        // again; a variable set to "" is kept as an empty string.
        for (size_t i = 0; i < 3; ++i)
            if (const char* value = std::getenv(names[i])) saved[i] = value;
    }
    void TearDown() override {
        for (size_t i = 0; i < 3; ++i) set(names[i], saved[i] ? saved[i]->c_str() : nullptr);
    }
    // A null value removes the variable, while "" sets it to nothing; the EmptyLcAllIsUnset case
    // depends on the difference.
    static void set(const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // SetUp and TearDown pair a name with its saved value by index.
    static constexpr const char* names[3] = {"LC_ALL", "LC_CTYPE", "LANG"};
    std::optional<std::string> saved[3];
};

TEST_P(UserCharset, FollowsTheFirstLocaleVariableSet) {
    // All three variables are set or removed for each case, so nothing from the environment
    // running the tests reaches the result.
    const LocaleCase& c = GetParam();
    set("LC_ALL", c.lcAll);
    set("LC_CTYPE", c.lcCtype);
    set("LANG", c.lang);
    EXPECT_EQ(platform::userCharset(), c.charset);
}

// In the precedence cases the lower variables name the other charset, so reading them in the wrong
// order changes the answer.
const LocaleCase locales[] = {
    {"LcAllFirst", "C.UTF-8", "zh_CN.GBK", "zh_CN.GBK", Charset::utf8},
    {"EmptyLcAllIsUnset", "", "zh_CN.GBK", "C.UTF-8", Charset::gbk},
    {"LcCtypeBeforeLang", nullptr, "C.UTF-8", "zh_CN.GBK", Charset::utf8},
    {"LangLast", nullptr, nullptr, "zh_CN.GBK", Charset::gbk},
    {"NoneIsUtf8", nullptr, nullptr, nullptr, Charset::utf8},
    {"CIsUtf8", "C", nullptr, nullptr, Charset::utf8},
    {"PosixIsUtf8", "POSIX", nullptr, nullptr, Charset::utf8},
    {"CodesetWithoutDash", "C.utf8", nullptr, nullptr, Charset::utf8},
    {"CodesetBeforeAModifier", "de_DE.UTF-8@euro", nullptr, nullptr, Charset::utf8},
    {"Gb18030GetsGbk", "zh_CN.GB18030", nullptr, nullptr, Charset::gbk},
    {"Latin1GetsGbk", "en_US.ISO-8859-1", nullptr, nullptr, Charset::gbk},
    {"CodesetWithoutALanguageIsNoCodeset", "UTF-8", nullptr, nullptr, Charset::gbk},
};

INSTANTIATE_TEST_SUITE_P(Locales, UserCharset, ::testing::ValuesIn(locales),
                         [](const auto& info) { return std::string(info.param.name); });

struct KeyCase {
    const char* name;
    std::string bytes;
    Charset terminal;
    size_t length;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyLength : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyLength, TakesOneKeyOnly) {
    EXPECT_EQ(platform::keyLength(GetParam().bytes, GetParam().terminal), GetParam().length);
}

// A trailing x or second character shows where the key stops: ESC [ 1 ; 5 C is six bytes and the x
// stays. Alt puts ESC before a whole character, 1 + 3 = 4 for 张. Input cut short still gives a
// length above zero; only empty input gives 0.
const KeyCase keys[] = {
    {"NothingRead", "", Charset::utf8, 0},
    {"OneAsciiKey", "xy\n", Charset::utf8, 1},
    {"OneUtf8Character", u8"张三", Charset::utf8, 3},
    {"OneGbkCharacter", "\xD5\xC5\xC8\xFD", Charset::gbk, 2},
    {"CharacterCutShortGoesByteByByte", "\xE5\xBC", Charset::utf8, 1},
    {"EscapeAlone", "\x1b", Charset::utf8, 1},
    {"ArrowKey", "\x1b[Ax", Charset::utf8, 3},
    {"FunctionKey", "\x1b[15~x", Charset::utf8, 5},
    {"CtrlArrow", "\x1b[1;5Cx", Charset::utf8, 6},
    {"SequenceCutShort", "\x1b[1", Charset::utf8, 3},
    {"KeypadKey", "\x1bOPx", Charset::utf8, 3},
    {"AltWithAKey", "\x1bxy", Charset::utf8, 2},
    {"AltWithACharacter", "\x1b\xE5\xBC\xA0x", Charset::utf8, 4},
};

INSTANTIATE_TEST_SUITE_P(Keys, KeyLength, ::testing::ValuesIn(keys),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
