// The Windows programs in a console, as Wine gives one inside a
// pseudo-terminal: Chinese written through the wide API shows, the pause
// waits for one key, the screen is cleared through the console API, and a
// console of the program's own waits before it closes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "run_program.h"
#include "terminal_session.h"

namespace {

using namespace std::chrono_literals;
using testing_support::asUtf8;
using testing_support::Scratch;
using testing_support::TerminalSession;

TEST(GameInWineConsole, PausesForAKeyAndClears) {
    Scratch scratch;
    scratch.write("map.txt", "4 5\nA 0\nB 5\nC 8\nP 10\n0 1 30\n0 2 60\n1 2 20\n1 3 80\n2 3 30\n");
    TerminalSession session(GAME_EXE, scratch.dir());
    ASSERT_TRUE(session.waitFor(asUtf8("城堡A(0): [->城堡B 危险值: 30][->城堡C 危险值: 60]"), 60s)) << session.output();
    ASSERT_TRUE(session.waitFor(asUtf8("请选择："), 10s));
    // Wine's console takes the terminal raw once it reads: Enter is then a carriage return.
    ASSERT_TRUE(session.waitForMode(ICANON | ECHO, 0, 10s));
    session.type("2\r");
    ASSERT_TRUE(session.waitFor(asUtf8("请输入："), 10s)) << ::testing::PrintToString(session.output());
    session.type("1\r");
    ASSERT_TRUE(session.waitFor(asUtf8("城堡P：最小危险值 80，剩余血量 20，路线：A -> B -> C -> P"), 10s));
    ASSERT_TRUE(session.waitFor(asUtf8("请按任意键继续. . ."), 10s));
    EXPECT_FALSE(session.waitFor(asUtf8("===最优路线寻找==="), 500ms));
    session.type("x");
    ASSERT_TRUE(session.waitFor(asUtf8("===最优路线寻找==="), 10s)) << session.output();
    ASSERT_TRUE(session.waitFor(asUtf8("请输入："), 10s));
    session.type("0\r");
    ASSERT_TRUE(session.waitFor(asUtf8("请选择："), 10s));
    session.type("0\r");
    EXPECT_EQ(session.finish(30s), 0);
}

const std::string fiveAccounts = "a\nb\nc\nd\ne\n";

// The bookstore in a console of its own, at its login prompt, the console
// reading (Enter is then a carriage return).
TerminalSession bookstoreAtItsLogin(const Scratch& scratch) {
    scratch.write("ID.txt", fiveAccounts);
    TerminalSession session(BOOKSTORE_EXE, scratch.dir());
    EXPECT_TRUE(session.waitFor(asUtf8("请选择要登录的账户："), 60s)) << session.output();
    EXPECT_TRUE(session.waitForMode(ICANON | ECHO, 0, 10s));
    return session;
}

// Started by a double click, the bookstore has a console of its own, which
// closes with it: its last message waits for a key. From a pipe it does not
// (the end-to-end cases show that).
TEST(BookstoreInWineConsole, InvalidLoginWaitsForAKeyInItsOwnConsole) {
    Scratch scratch;
    TerminalSession session = bookstoreAtItsLogin(scratch);
    session.type("9\r");
    ASSERT_TRUE(session.waitFor(asUtf8("该账户不存在！程序将退出。"), 10s)) << session.output();
    ASSERT_TRUE(session.waitFor(asUtf8("请按任意键继续. . ."), 10s)) << session.output();
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(session.hasEnded());
    session.type("x");
    EXPECT_EQ(session.finish(30s), 3);
}

// A character beyond the basic plane, typed at the console, is one "?", as
// it is in a list's file.
TEST(BookstoreInWineConsole, ACharacterBeyondTheBasicPlaneIsOneQuestionMark) {
    Scratch scratch;
    TerminalSession session = bookstoreAtItsLogin(scratch);
    session.type("1\r");
    ASSERT_TRUE(session.waitFor(asUtf8("请输入操作序号："), 10s)) << session.output();
    session.type("8\r");
    ASSERT_TRUE(session.waitFor(asUtf8("输入目标ID："), 10s)) << session.output();
    session.type(u8"x\U0001F600y\r");
    ASSERT_TRUE(session.waitFor(asUtf8("更改成功！当前ID为x?y"), 10s)) << session.output();
    session.type("0\r");
    EXPECT_EQ(session.finish(30s), 0);
    EXPECT_EQ(scratch.read("ID.txt"), "x?y" + fiveAccounts.substr(1));
}

}  // namespace
