// The POSIX terminal's converting buffers, each alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <iomanip>
#include <optional>
#include <ostream>
#include <sstream>

#include "recoding.h"
#include "run_program.h"

namespace {

using platform::Charset;
using testing_support::repeated;

// The lists pair by index, and each entry of after holds the whole terminal text so far, since the
// stringbuf is never emptied. Plain literals here are GBK bytes and u8 literals UTF-8, so a case
// states both sides of the conversion.
struct RecodingCase {
    const char* name;
    std::vector<std::string> pieces;  // each flushed (or read) before the next
    std::vector<std::string> after;   // what came out after each piece
};

// googletest finds this by argument-dependent lookup and shows the case's name instead of a dump
// of its bytes.
void PrintTo(const RecodingCase& c, std::ostream* os) { *os << c.name; }

class ProgramOutput : public ::testing::TestWithParam<RecodingCase> {};

TEST_P(ProgramOutput, ReachesTheTerminalAsUtf8) {
    const RecodingCase& c = GetParam();
    std::stringbuf terminal;
    platform::RecodingOutput buffer(&terminal);
    std::ostream out(&buffer);
    for (size_t i = 0; i < c.pieces.size(); ++i) {
        out << c.pieces[i] << std::flush;
        EXPECT_EQ(terminal.str(), c.after[i]) << "after piece " << i;
    }
}

// A lead byte is held only while its trail may still come: "a\xD5" shows "a", then \xC5 completes
// 张. A newline cannot be a trail, so \xD5 before it becomes "?" and the newline survives, while
// the unassigned pair \xA2\x40 is consumed whole for one "?". Literals are split after \xC5 and
// \xFF because a hex escape would swallow a following hex digit.
const RecodingCase outputs[] = {
    {"AsciiAndEscapesPassUnchanged", {"\x1b[H\x1b[2J 0.ok\n"}, {"\x1b[H\x1b[2J 0.ok\n"}},
    {"ChineseBecomesUtf8", {"张三，————\n"}, {u8"张三，————\n"}},
    {"CharacterSplitBetweenFlushes",
     {"a\xD5",
      "\xC5"
      "b"},
     {"a", u8"a张b"}},
    {"InvalidByteBecomesQuestionMark",
     {"\xFF"
      "x张"},
     {u8"?x张"}},
    {"LeadByteWithoutTrail", {"\xD5\n张"}, {u8"?\n张"}},
    {"UnassignedPairIsOneQuestionMark", {"\xA2\x40x"}, {"?x"}},
    // Longer than the converter's output chunk: converted in several goes.
    {"TitleLongerThanOneChunk", {repeated("书", 200) + "\n"}, {repeated(u8"书", 200) + "\n"}},
};

INSTANTIATE_TEST_SUITE_P(Recoding, ProgramOutput, ::testing::ValuesIn(outputs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramOutput, WidthsCountGbkBytesAndEachLineEndFlushes) {
    std::stringbuf terminal;
    platform::RecodingOutput buffer(&terminal);
    std::ostream out(&buffer);
    // setw counts chars: 张 is two GBK bytes, so width 6 adds four spaces. Nothing reaches the
    // terminal until endl flushes.
    out << std::left << std::setw(6) << "张" << '|' << std::setw(3) << 7 << '|';
    EXPECT_EQ(terminal.str(), "");
    out << std::endl;
    EXPECT_EQ(terminal.str(), u8"张    |7  |\n");
}

TEST(ProgramOutput, HalfCharacterLeftAtTheEndShowsAsQuestionMark) {
    std::stringbuf terminal;
    platform::RecodingOutput buffer(&terminal);
    std::ostream out(&buffer);
    out << "ok\xD5" << std::flush;
    EXPECT_EQ(terminal.str(), "ok");
    // A flush must keep the lone \xD5 back, as its trail could be in the next piece; close()
    // settles it as "?".
    buffer.close();
    EXPECT_EQ(terminal.str(), "ok?");
}

// A terminal stand-in: what is written to one end is read at the other.
class Pipe {
public:
    Pipe() {
        if (pipe(ends_) != 0) throw std::runtime_error("pipe failed");
    }
    ~Pipe() {
        closeWriting();
        close(ends_[0]);
    }
    int readEnd() const { return ends_[0]; }
    void write(const std::string& bytes) {
        // ASSERT_EQ returns from this function only, so the calling test goes on after a failed
        // write.
        ASSERT_EQ(::write(ends_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // The reader sees end of input only once this end is closed. The -1 lets the destructor call
    // this again without closing a descriptor twice.
    void closeWriting() {
        if (ends_[1] >= 0) close(ends_[1]);
        ends_[1] = -1;
    }

private:
    int ends_[2];
};

// Reads what the buffer has, waiting for the first byte only.
std::string readAvailable(std::streambuf& input) {
    std::string text;
    // This blocks until a character or the end comes, so a typed piece must yield at least one
    // character: a lone "\xE5" would wait forever with the pipe still open.
    if (input.sgetc() == EOF) return text;
    do text += static_cast<char>(input.sbumpc());
    while (input.in_avail() > 0);
    return text;
}

// As above, after is cumulative; atEnd is the entire text, including what closing the pipe brings
// out.
struct TypingCase {
    const char* name;
    Charset terminal;
    std::vector<std::string> pieces;  // each typed before the next
    std::vector<std::string> after;   // what the program read after each piece
    std::string atEnd;                // after the terminal's end of input
};

void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }

class TypedInput : public ::testing::TestWithParam<TypingCase> {};

TEST_P(TypedInput, ReachesTheProgramAsGbk) {
    const TypingCase& c = GetParam();
    Pipe terminal;
    platform::TerminalInput input(terminal.readEnd(), c.terminal);
    std::string read;
    for (size_t i = 0; i < c.pieces.size(); ++i) {
        terminal.write(c.pieces[i]);
        read += readAvailable(input);
        EXPECT_EQ(read, c.after[i]) << "after piece " << i;
    }
    terminal.closeWriting();
    EXPECT_EQ(read + readAvailable(input), c.atEnd);
}

const TypingCase inputs[] = {
    {"Utf8BecomesGbk", Charset::utf8, {u8"张三 x\n"}, {"张三 x\n"}, "张三 x\n"},
    {"CharacterSplitBetweenReads",
     Charset::utf8,
     {"a\xE5",
      "\xBC\xA0"
      "b"},
     {"a", "a张b"},
     "a张b"},
    {"NoGbkFormBecomesQuestionMark", Charset::utf8, {u8"a😀b\u0E01\n"}, {"a?b?\n"}, "a?b?\n"},
    {"InvalidBytesBecomeQuestionMarks",
     Charset::utf8,
     {"a\xFF\xC3(\xE5\xBC"
      "b\n"},
     {"a?"
      "?(??b\n"},
     "a?"
     "?(??b\n"},
    {"EndInsideACharacterGivesQuestionMark", Charset::utf8, {"a\xE5\xBC"}, {"a"}, "a?"},
    {"GbkTerminalPassesBytesUnchanged",
     Charset::gbk,
     {"\xD5\xC5\xFF\xE5\xBC\n"},
     {"\xD5\xC5\xFF\xE5\xBC\n"},
     "\xD5\xC5\xFF\xE5\xBC\n"},
};

INSTANTIATE_TEST_SUITE_P(Recoding, TypedInput, ::testing::ValuesIn(inputs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TypedInput, HandedBackBytesComeAfterWhatWasReadBefore) {
    Pipe terminal;
    platform::TerminalInput input(terminal.readEnd(), Charset::utf8);
    terminal.write(u8"1 张\n");
    std::istream in(&input);
    int number = 0;
    ASSERT_TRUE(in >> number);
    // Reading the number stops at the blank, leaving 张 unread. The appended UTF-8 text must queue
    // behind it yet ahead of the "y" still in the pipe, which gives 张, 三, x.
    input.append(u8"三 x\n");
    terminal.write("y\n");
    std::string words[3];
    ASSERT_TRUE(in >> words[0] >> words[1] >> words[2]);
    EXPECT_EQ(words[0], "张");
    EXPECT_EQ(words[1], "三");
    EXPECT_EQ(words[2], "x");
}

TEST(ProgramOutput, NarrowCharactersAreWidenedOnTheTerminal) {
    std::stringbuf terminal;
    // On the terminal the dot takes one column, the Chinese characters two.
    platform::RecodingOutput buffer(&terminal, [](char32_t c) { return c == U'·' ? 1 : 2; });
    std::ostream out(&buffer);
    // The text is six GBK bytes, so setw adds two blanks. The dot has two bytes but one column, so
    // the buffer puts a blank after it and the bar lands in the ninth column.
    out << std::left << std::setw(8) << "甲·乙" << '|' << std::endl;
    EXPECT_EQ(terminal.str(), u8"甲· 乙  |\n");
}

}  // namespace
