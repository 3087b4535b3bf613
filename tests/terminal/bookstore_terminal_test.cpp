// The bookstore at a terminal: on a UTF-8 terminal what it shows is UTF-8 and
// what the user types reaches it (and its files) as GBK; a GBK terminal and
// redirected streams get the program's bytes unchanged.
#include <gtest/gtest.h>

#include <optional>

#include "bookstore_e2e.h"
#include "terminal_session.h"

namespace {

using namespace bookstore_screens;
using testing_support::asUtf8;
using testing_support::asUtf8Screen;
using testing_support::onTerminal;
using testing_support::Scratch;
using testing_support::TerminalSession;

// Wait for a prompt, then type an answer (written in GBK, typed in the terminal's charset).
struct Answer {
    std::string prompt;
    std::string typed;
};

struct TerminalCase {
    const char* name;
    const char* locale;
    std::optional<std::string> accounts;  // ID.txt before the run; nullopt: none
    std::vector<Answer> answers;
    std::string shown;  // the whole screen, typed echoes included, in GBK
    int exitCode;
    std::optional<std::string> accountsAfter;
};

void PrintTo(const TerminalCase& c, std::ostream* os) { *os << c.name; }

class BookstoreAtTerminal : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(BookstoreAtTerminal, ShowsTheScreen) {
    const TerminalCase& c = GetParam();
    const bool utf8 = std::string(c.locale) == "C.UTF-8";
    const auto asTyped = [utf8](const std::string& gbk) { return utf8 ? asUtf8(gbk) : gbk; };
    Scratch scratch;
    if (c.accounts) scratch.write("ID.txt", *c.accounts);
    TerminalSession session(BOOKSTORE_EXE, scratch.dir(), c.locale);
    for (const Answer& answer : c.answers) {
        ASSERT_TRUE(session.waitFor(asTyped(answer.prompt))) << session.output();
        session.type(asTyped(answer.typed));
    }
    EXPECT_EQ(session.finish(), c.exitCode);
    EXPECT_EQ(session.output(), onTerminal(utf8 ? asUtf8Screen(c.shown) : c.shown));
    if (c.accountsAfter)
        EXPECT_EQ(scratch.read("ID.txt"), *c.accountsAfter);
    else
        EXPECT_FALSE(scratch.has("ID.txt"));
}

const std::string menuPrompt = "请输入操作序号：";
const std::string loginPrompt = "请选择要登录的账户：";
const std::string newIdPrompt = "请输入新账户的ID：";
const std::string created = "新建账户成功并已写入账户列表！您现在拥有所有权限。\n" + hyphens47;
const std::string clearScreen = "\x1b[H\x1b[2J\x1b[3J";
const std::string searchPrompt = "请输入作者名、出版社名、期刊名、书名或ISBN号（输入0返回主菜单）：";
const std::string rule24 = "------------------------\n";

const TerminalCase sessions[] = {
    // The message starts on a line of its own, as after Ctrl-D at the menu.
    {"CtrlDAtTheLoginEndsThePromptsLine",
     "C.UTF-8",
     sampleAccounts,
     {{loginPrompt, "\x04"}},
     banner() + sampleList + "\n该账户不存在！程序将退出。\n",
     3,
     sampleAccounts},
    {"BannerAndMenuInUtf8",
     "C.UTF-8",
     std::nullopt,
     {{menuPrompt, "0\n"}},
     banner() + missingAccounts + welcome(admin) + "0\n",
     0,
     std::nullopt},
    {"ChineseIdTypedInUtf8IsStoredInGbk",
     "C.UTF-8",
     sampleAccounts,
     {{loginPrompt, "5\n"}, {newIdPrompt, "张三\n"}, {menuPrompt, "0\n"}},
     banner() + sampleList + "5\n" + newIdPrompt + "张三\n" + created + welcome("张三") + "0\n",
     0,
     "a\nb\nc\nd\n张三\n"},
    {"ErrorLinesInUtf8InTheirPlace",
     "C.UTF-8",
     std::nullopt,
     {{menuPrompt, "11\n"}, {menuPrompt, "0\n"}},
     banner() + missingAccounts + welcome(admin) + "11\n" + invalidValue + menu(admin) + "0\n",
     0,
     std::nullopt},
    {"SwitchingAccountClearsTheScreen",
     "C.UTF-8",
     sampleAccounts,
     {{loginPrompt, "1\n"}, {menuPrompt, "9\n"}, {loginPrompt, "2\n"}, {menuPrompt, "0\n"}},
     banner() + sampleList + "1\n" + hyphens47 + welcome("a") + "9\n" + clearScreen + banner() + sampleList + "2\n" +
         hyphens47 + welcome("b") + "0\n",
     0,
     sampleAccounts},
    // The prompt's line is ended, so the shell's prompt starts on a line of its own.
    {"EndOfInputEndsQuietly",
     "C.UTF-8",
     std::nullopt,
     {{menuPrompt, "\x04"}},
     banner() + missingAccounts + welcome(admin) + "\n",
     0,
     std::nullopt},
    {"RefusedLoginShowsItsMessageBeforeEnding",
     "C.UTF-8",
     sampleAccounts,
     {{loginPrompt, "6\n"}},
     banner() + sampleList + "6\n" + refused,
     3,
     sampleAccounts},
    // Widths count GBK bytes, which are the terminal's columns: the UTF-8 screen keeps the padding.
    {"StockTablesStayAlignedInUtf8",
     "C.UTF-8",
     std::nullopt,
     {{menuPrompt, "1\n"}, {menuPrompt, "0\n"}},
     banner() + missingAccounts + welcome(admin) + "1\n" + bookTable(seedBooks) + periodicalTable(seedPeriodicals) +
         menu(admin) + "0\n",
     0,
     std::nullopt},
    {"AuthorTypedInUtf8FindsTheSeedBook",
     "C.UTF-8",
     std::nullopt,
     {{menuPrompt, "4\n"}, {searchPrompt, "张三\n"}, {"请选择：", "n\n"}, {searchPrompt, "0\n"}, {menuPrompt, "0\n"}},
     banner() + missingAccounts + welcome(admin) + "4\n" + searchPrompt + "张三\n" +
         "发现目标书籍如下，是否删除该书籍信息？（Y 是 / N 否）\n" + rule24 + titleRow(seedBooks[0]) + rule24 +
         "请选择：n\n" + searchPrompt + "0\n" + menu(admin) + "0\n",
     0,
     std::nullopt},
    {"GbkTerminalGetsBytesUnchanged",
     "zh_CN.GBK",
     sampleAccounts,
     {{loginPrompt, "5\n"}, {newIdPrompt, "张三\n"}, {menuPrompt, "0\n"}},
     banner() + sampleList + "5\n" + newIdPrompt + "张三\n" + created + welcome("张三") + "0\n",
     0,
     "a\nb\nc\nd\n张三\n"},
};

INSTANTIATE_TEST_SUITE_P(Terminal, BookstoreAtTerminal, ::testing::ValuesIn(sessions),
                         [](const auto& info) { return std::string(info.param.name); });

// A UTF-8 locale, and no locale at all or the C locale, as current runtimes
// take them: the terminal gets UTF-8.
struct Utf8Locale {
    const char* name;
    const char* locale;
};

void PrintTo(const Utf8Locale& c, std::ostream* os) { *os << c.name; }

class Utf8Terminal : public ::testing::TestWithParam<Utf8Locale> {};

TEST_P(Utf8Terminal, BannerReadsAsUtf8) {
    Scratch scratch;
    TerminalSession session(BOOKSTORE_EXE, scratch.dir(), GetParam().locale);
    EXPECT_TRUE(session.waitFor(u8"===\r\n欢迎使用墨香阁典籍出纳登记总台\r\n===")) << session.output();
}

const Utf8Locale utf8Locales[] = {{"Utf8", "C.UTF-8"}, {"None", ""}, {"C", "C"}, {"Posix", "POSIX"}};

INSTANTIATE_TEST_SUITE_P(Locales, Utf8Terminal, ::testing::ValuesIn(utf8Locales),
                         [](const auto& info) { return std::string(info.param.name); });

// A character that takes two GBK bytes but one terminal column is followed by
// a space, so the columns after it stay where a GBK console shows them.
TEST(BookstoreAtTerminal, NarrowPunctuationKeepsTheTableAligned) {
    Scratch scratch;
    TerminalSession session(BOOKSTORE_EXE, scratch.dir());
    const Answer answers[] = {{menuPrompt, "2\n"},
                              {addPrompt, "1\n"},
                              {"输入ISBN号：", "I\n"},
                              {"请输入书名：", "红楼梦新评·脂砚斋重评本\n"},
                              {"请输入库存：", "1\n"},
                              {"请输入价格：", "2\n"},
                              {"请输入作者名：", "曹雪芹\n"},
                              {addPrompt, "0\n"},
                              {menuPrompt, "1\n"}};
    for (const Answer& answer : answers) {
        ASSERT_TRUE(session.waitFor(asUtf8(answer.prompt))) << session.output();
        session.type(asUtf8(answer.typed));
    }
    // 24 GBK bytes in a field of 25: one space of fill besides the one that pads the dot.
    EXPECT_TRUE(session.waitFor(u8"3\tI\t红楼梦新评· 脂砚斋重评本 曹雪芹" + std::string(14, ' ') + "2"))
        << session.output();
    session.type("0\n");
    EXPECT_EQ(session.finish(), 0);
}

TEST(BookstoreAtTerminal, CharacterWithoutGbkFormIsStoredAsQuestionMark) {
    Scratch scratch;
    scratch.write("ID.txt", sampleAccounts);
    TerminalSession session(BOOKSTORE_EXE, scratch.dir());
    ASSERT_TRUE(session.waitFor(asUtf8(loginPrompt)));
    session.type("5\n");
    ASSERT_TRUE(session.waitFor(asUtf8(newIdPrompt)));
    session.type(u8"张😀三\n");
    EXPECT_TRUE(session.waitFor(u8"张?三，欢迎您登陆管理系统！"));
    session.type("0\n");
    EXPECT_EQ(session.finish(), 0);
    EXPECT_EQ(scratch.read("ID.txt"), "a\nb\nc\nd\n张?三\n");
}

TEST(BookstoreRedirected, StaysGbkUnderAUtf8Locale) {
    Scratch scratch;
    scratch.write("ID.txt", sampleAccounts);
    const auto result =
        testing_support::runProgram(BOOKSTORE_EXE, scratch, "5\n张三\n0\n", {{"LC_ALL=C.UTF-8", "LANG=C.UTF-8"}});
    EXPECT_EQ(result.out, banner() + sampleList + newIdPrompt + created + welcome("张三"));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(scratch.read("ID.txt"), "a\nb\nc\nd\n张三\n");
}

// The export files get their names in the locale's charset; their contents stay GBK.
TEST(BookstoreRedirected, ExportNamesFollowTheLocale) {
    const struct {
        std::vector<std::string> environment;
        std::vector<std::string> names;
    } cases[] = {
        {{"LANG=C.UTF-8"}, {u8"书籍.txt", u8"期刊.txt"}},
        {{"LANG="}, {u8"书籍.txt", u8"期刊.txt"}},
        {{"LANG=C.UTF-8", "LC_ALL=zh_CN.GB18030"}, {"期刊.txt", "书籍.txt"}},  // listed in byte order
        {{"LANG=zh_CN.GBK"}, {"期刊.txt", "书籍.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment[0]);
        Scratch scratch;
        const auto result = testing_support::runProgram(BOOKSTORE_EXE, scratch, "10\n0\n", {c.environment});
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(scratch.files(), c.names);
        const bool utf8 = c.names[0] == u8"书籍.txt";
        EXPECT_EQ(scratch.read(c.names[utf8 ? 0 : 1]), bookFile(seedBooks));
        EXPECT_EQ(scratch.read(c.names[utf8 ? 1 : 0]), periodicalFile(seedPeriodicals));
    }
}

}  // namespace
