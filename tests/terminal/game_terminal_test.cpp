// The game at a UTF-8 terminal: readable screens, typed letters, and pauses
// that wait for a key.
#include <gtest/gtest.h>

#include "run_program.h"
#include "terminal_session.h"

namespace {

using testing_support::asUtf8;
using testing_support::Scratch;
using testing_support::TerminalSession;

const std::string pausePrompt = "请按任意键继续. . .";

TEST(GameAtTerminal, PlaysToAWinAndWaitsAtThePause) {
    Scratch scratch;
    scratch.write("map.txt", "4 5\nA 0\nB 5\nC 8\nP 10\n0 1 30\n0 2 60\n1 2 20\n1 3 80\n2 3 30\n");
    TerminalSession session(GAME_EXE, scratch.dir());
    ASSERT_TRUE(session.waitFor(asUtf8("城堡A(0): [->城堡B 危险值: 30][->城堡C 危险值: 60]"))) << session.output();
    ASSERT_TRUE(session.waitFor(asUtf8("请选择：")));
    session.type("1\n");
    for (const char* move : {"b\n", "c\n"}) {
        ASSERT_TRUE(session.waitFor(asUtf8("请输入要去的城堡："))) << session.output();
        session.type(move);
    }
    ASSERT_TRUE(session.waitFor(asUtf8("请输入要去的城堡：")));
    session.type("P\n");
    ASSERT_TRUE(session.waitFor(asUtf8("游戏胜利！感谢游玩！最终勇者状态：\r\n")));
    // Wealth is looked up by letter, so P (listed fourth here) brings none.
    ASSERT_TRUE(session.waitFor(asUtf8("当前勇士状态 | 血量：20 财富值：13\r\n")));
    ASSERT_TRUE(session.waitFor(asUtf8(pausePrompt)));
    // The rest of the line typed with P is not a key press: the pause still waits.
    EXPECT_FALSE(session.waitFor(asUtf8("欢迎来到"), std::chrono::milliseconds(300)));
    session.type(" ");
    ASSERT_TRUE(session.waitFor(asUtf8("欢迎来到远征秘境游戏")));
    ASSERT_TRUE(session.waitFor(asUtf8("请选择：")));
    session.type("0\n");
    EXPECT_EQ(session.finish(), 0);
}

// The first menu clears the screen: a fault in the map waits for a key first.
TEST(GameAtTerminal, MapFaultIsShownBeforeTheFirstClear) {
    Scratch scratch;
    scratch.write("map.txt", "2 0\nA 1\nB 2.5\n");
    TerminalSession session(GAME_EXE, scratch.dir());
    ASSERT_TRUE(session.waitFor(asUtf8("map.txt 第3行：此处应为第2个城堡的财富值（整数）。\r\n" + pausePrompt)))
        << session.output();
    EXPECT_FALSE(session.waitFor("\x1b[H", std::chrono::milliseconds(300)));
    session.type(" ");
    ASSERT_TRUE(session.waitFor(asUtf8("\r\n\x1b[H\x1b[2J\x1b[3J 欢迎来到远征秘境游戏")));
    ASSERT_TRUE(session.waitFor(asUtf8("城堡A(1): \r\n")));
    ASSERT_TRUE(session.waitFor(asUtf8("请选择：")));
    session.type("0\n");
    EXPECT_EQ(session.finish(), 0);
}

}  // namespace
