// Characters in the programs' two charsets, the same on every platform.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encodings.h"
#include "text.h"

namespace {

using platform::Charset;

struct LengthCase {
    const char* name;
    std::string bytes;
    Charset charset;
    size_t length;
};

void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }

class CharacterLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(CharacterLength, TakesOneWholeCharacter) {
    EXPECT_EQ(platform::characterLength(GetParam().bytes, GetParam().charset), GetParam().length);
}

const LengthCase lengths[] = {
    {"Nothing", "", Charset::gbk, 0},
    {"Ascii", "ab", Charset::gbk, 1},
    {"GbkPair", "\xD5\xC5x", Charset::gbk, 2},
    {"GbkTrailMayBeABackslash", "\x81\x5C", Charset::gbk, 2},
    {"GbkLeadAtTheEnd", "\xD5", Charset::gbk, 1},
    {"GbkLeadWithoutATrail", "\xD5\x30", Charset::gbk, 1},
    {"GbkHighestLeadAndTrail", "\xFE\xFEx", Charset::gbk, 2},
    {"GbkTrailNeverDel", "\x81\x7F", Charset::gbk, 1},
    {"Utf8Three", u8"张x", Charset::utf8, 3},
    {"Utf8Four", u8"😀", Charset::utf8, 4},
    {"Utf8CutShort", "\xE5\xBC", Charset::utf8, 1},
    {"Utf8BadContinuation", "\xE5(\xA0", Charset::utf8, 1},
    {"Utf8Overlong", "\xC0\x80", Charset::utf8, 1},
};

INSTANTIATE_TEST_SUITE_P(Text, CharacterLength, ::testing::ValuesIn(lengths),
                         [](const auto& info) { return std::string(info.param.name); });

using platform::Encoding;

struct EncodingCase {
    const char* name;
    std::string bytes;
    std::string utf8;  // the text as UTF-8
    Encoding encoding;
    bool formsCharacters = true;  // false: some bytes form none, and "?" stands for them
};

void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }

class ListEncoding : public ::testing::TestWithParam<EncodingCase> {};

// Told by its mark, else by the characters it would hold, and read as that
// encoding.
TEST_P(ListEncoding, IsToldAsCarefulEditorsTellIt) {
    const EncodingCase& c = GetParam();
    EXPECT_EQ(platform::encodingOf(c.bytes), c.encoding);
    EXPECT_EQ(platform::asUtf8(c.bytes, c.encoding), c.utf8);
}

// Written back, the text is the bytes it was read from.
TEST_P(ListEncoding, IsWrittenBackAsItWasRead) {
    const EncodingCase& c = GetParam();
    if (c.encoding == Encoding::gbk || !c.formsCharacters) return;  // GBK is given as it is
    EXPECT_EQ(platform::inEncoding(c.utf8, c.encoding), c.bytes);
}

const EncodingCase encodings[] = {
    {"Nothing", "", "", Encoding::gbk},
    {"AsciiIsGbk", "a\nb\n", "a\nb\n", Encoding::gbk},
    {"Gbk", "\xD5\xC5\xC8\xFD\n", "\xD5\xC5\xC8\xFD\n", Encoding::gbk},
    {"Utf8", u8"张三\n", u8"张三\n", Encoding::utf8},
    {"Utf8OutsideTheBasicPlane", u8"😀", u8"😀", Encoding::utf8},
    {"Utf8Mark", "\xEF\xBB\xBF" + std::string(u8"张"), u8"张", Encoding::utf8WithMark},
    {"Utf16LittleEndian", std::string("\xFF\xFE\x20\x5F\n\0", 6), u8"张\n", Encoding::utf16le},
    {"Utf16BigEndian", std::string("\xFE\xFF\x5F\x20\0\n", 6), u8"张\n", Encoding::utf16be},
    {"Utf16SurrogatePair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), u8"😀", Encoding::utf16le},
    // GBK Chinese that is valid UTF-8 too: 前台 reads there as two letters
    // of two bytes each, Chinese in UTF-8 as characters of three.
    {"GbkThatIsValidUtf8IsGbk", "\xC7\xB0\xCC\xA8\n", "\xC7\xB0\xCC\xA8\n", Encoding::gbk},
    {"Utf8MostlyChineseIsUtf8", u8"José张三\n", u8"José张三\n", Encoding::utf8},
    {"Utf8CutShortIsGbk", "\xE5\xBC", "\xE5\xBC", Encoding::gbk},
    {"Utf8OverlongIsGbk", "\xC0\x80", "\xC0\x80", Encoding::gbk},
    {"Utf8SurrogateIsGbk", "\xED\xA0\x80", "\xED\xA0\x80", Encoding::gbk},
    {"Utf8PastTheLastCharacterIsGbk", "\xF4\x90\x80\x80", "\xF4\x90\x80\x80", Encoding::gbk},
    // What forms no character: one "?" for each byte or unit, on every platform.
    {"Utf16LoneHighSurrogate", std::string("\xFF\xFEx\0\0\xD8y\0", 8), "x?y", Encoding::utf16le, false},
    {"Utf16LoneLowSurrogate", std::string("\xFE\xFF\0x\xDC\0\0y", 8), "x?y", Encoding::utf16be, false},
    {"Utf16LoneSurrogateAtTheEnd", std::string("\xFF\xFEx\0\0\xD8", 6), "x?", Encoding::utf16le, false},
    {"Utf16OddLastByte", std::string("\xFF\xFEx\0y", 5), "x?", Encoding::utf16le, false},
    {"Utf8MarkThenBytesThatFormNone", "\xEF\xBB\xBF" + std::string(u8"张") + "\xFF\xE5\xBC!",
     std::string(u8"张") + std::string(3, '?') + "!", Encoding::utf8WithMark, false},
};

INSTANTIATE_TEST_SUITE_P(Text, ListEncoding, ::testing::ValuesIn(encodings),
                         [](const auto& info) { return std::string(info.param.name); });

// GBK to UTF-8 and back; a character GBK lacks is shown as "?".
TEST(GbkAndUtf8, ConvertBothWays) {
    EXPECT_EQ(platform::utf8FromGbk("\xD5\xC5"
                                    "a"),
              u8"张a");
    EXPECT_EQ(platform::gbkFromUtf8(u8"张a"),
              "\xD5\xC5"
              "a");
    const std::string outsideGbk = u8"李😀";  // not in the macro, whose text is GBK
    EXPECT_EQ(platform::gbkFromUtf8(outsideGbk), "\xC0\xEE?");
}

struct WordsCase {
    const char* name;
    std::string bytes;
    Encoding encoding;
    std::vector<std::string> words;  // as the file holds them
};

void PrintTo(const WordsCase& c, std::ostream* os) { *os << c.name; }

class ListWords : public ::testing::TestWithParam<WordsCase> {};

// Cut where formatted extraction cuts words, each kept as its bytes.
TEST_P(ListWords, AreTheFilesOwnBytes) {
    const WordsCase& c = GetParam();
    EXPECT_EQ(platform::wordsOf(c.bytes, c.encoding, 5), c.words);
}

// Written one a line and read again, the words are the same bytes.
TEST_P(ListWords, AreReadBackAsTheyWereWritten) {
    const WordsCase& c = GetParam();
    EXPECT_EQ(platform::wordsOf(platform::fileOfLines(c.words, c.encoding), c.encoding, 5), c.words);
}

// Bytes with NULs in them.
std::string bytesOf(const char* bytes, size_t size) { return std::string(bytes, size); }

const WordsCase wordLists[] = {
    {"BlanksOfEveryKindCut", "a b\t\r\n\v\fc\n\nd", Encoding::gbk, {"a", "b", "c", "d"}},
    {"OnlyTheFirstFive", "a b c d e f", Encoding::gbk, {"a", "b", "c", "d", "e"}},
    {"GbkPairsStayWhole", "\xD5\xC5 \x81\x20", Encoding::gbk, {"\xD5\xC5", "\x81"}},
    {"Utf8MarkLeftOut", "\xEF\xBB\xBF" + std::string(u8"张 x"), Encoding::utf8WithMark, {u8"张", "x"}},
    {"Utf16UnitsCut",
     bytesOf("\xFF\xFE"
             "a\0 \0\x20\x5F\n\0",
             10),
     Encoding::utf16le,
     {bytesOf("a\0", 2), bytesOf("\x20\x5F", 2)}},
    {"Utf16LoneSurrogateKept",
     bytesOf("\xFE\xFF\0x\xD8\0\0\n\0y", 10),
     Encoding::utf16be,
     {bytesOf("\0x\xD8\0", 4), bytesOf("\0y", 2)}},
    {"Utf16OddLastByteJoinsTheLastWord",
     bytesOf("\xFF\xFE"
             "a\0\n\0Z",
             7),
     Encoding::utf16le,
     {bytesOf("a\0Z", 3)}},
};

INSTANTIATE_TEST_SUITE_P(Text, ListWords, ::testing::ValuesIn(wordLists),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
