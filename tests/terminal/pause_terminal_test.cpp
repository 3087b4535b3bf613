// The pause on a real (pseudo) terminal: it waits for a key, one key ends it,
// keys typed ahead of time stay for the next read, and the terminal gets its
// mode back however the pause ends.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include "run_program.h"
#include "terminal_session.h"

namespace {

using namespace std::chrono_literals;
using testing_support::onTerminal;
using testing_support::Scratch;
using testing_support::TerminalSession;

const tcflag_t lineMode = ICANON | ECHO;
const std::string prompt = u8"请按任意键继续. . .";

// Starts the driver and waits until its pause holds the terminal raw.
void startPause(TerminalSession& session) {
    ASSERT_TRUE(session.waitFor(prompt));
    ASSERT_TRUE(session.waitForMode(lineMode, 0));
}

TEST(Pause, WaitsForOneKeyAndRestoresTheMode) {
    Scratch scratch;
    TerminalSession session(PAUSE_DRIVER_EXE, scratch.dir());
    startPause(session);
    EXPECT_FALSE(session.waitFor(u8"暂停之后", 100ms));
    session.type("x");
    ASSERT_TRUE(session.waitFor(u8"暂停之后"));
    EXPECT_EQ(session.localModes() & lineMode, lineMode);
    session.type("w\n");
    EXPECT_EQ(session.finish(), 0);
    EXPECT_EQ(session.output(), onTerminal(u8"暂停之前\n请按任意键继续. . .\n暂停之后\nw\n读到：w\n"));
}

// Ctrl-Z under a shell that leaves the terminal as the program left it: the
// shell gets its usual mode back, and after fg the pause takes one key again.
TEST(Pause, StoppedAndContinuedUnderJobControl) {
    Scratch scratch;
    const std::string script = std::string("set -m; '") + PAUSE_DRIVER_EXE + "'; read -r line; fg";
    TerminalSession session("/bin/bash", scratch.dir(), "C.UTF-8", {"--norc", "--noprofile", "-c", script});
    startPause(session);
    session.type("\x1a");
    ASSERT_TRUE(session.waitForMode(lineMode, lineMode)) << session.output();
    session.type("\n");
    ASSERT_TRUE(session.waitForMode(lineMode, 0)) << session.output();
    EXPECT_FALSE(session.waitFor(u8"暂停之后", 100ms));
    session.type("x");
    ASSERT_TRUE(session.waitFor(u8"暂停之后")) << session.output();
    session.type("w\n");
    EXPECT_EQ(session.finish(), 0);
}

TEST(Pause, WithoutTerminalDoesNotWait) {
    Scratch scratch;
    const auto result = testing_support::runProgram(PAUSE_DRIVER_EXE, scratch, "w\n");
    EXPECT_EQ(result.out, "暂停之前\n请按任意键继续. . .\n暂停之后\n读到：w\n");
    EXPECT_EQ(result.exitCode, 0);
}

struct KeyCase {
    const char* name;
    std::string key;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class PauseKey : public ::testing::TestWithParam<KeyCase> {};

// The key and what was typed after it arrive in one read; only the key is the pause's.
TEST_P(PauseKey, LeavesWhatFollowsForTheNextRead) {
    Scratch scratch;
    TerminalSession session(PAUSE_DRIVER_EXE, scratch.dir());
    startPause(session);
    session.type(GetParam().key + "w\n");
    EXPECT_TRUE(session.waitFor(onTerminal(u8"暂停之后\n读到：w\n")));
    EXPECT_EQ(session.finish(), 0);
}

const KeyCase keys[] = {
    {"Letter", "x"},  {"ChineseCharacter", u8"张"}, {"Enter", "\n"}, {"ArrowUp", "\x1b[A"},
    {"F1", "\x1bOP"}, {"F5", "\x1b[15~"},
};

INSTANTIATE_TEST_SUITE_P(Keys, PauseKey, ::testing::ValuesIn(keys),
                         [](const auto& info) { return std::string(info.param.name); });

struct EndingCase {
    const char* name;
    int signal;
    std::function<void(TerminalSession&)> send;
};

void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

class PauseEnded : public ::testing::TestWithParam<EndingCase> {};

TEST_P(PauseEnded, RestoresTheModeAndDiesOfTheSignal) {
    Scratch scratch;
    TerminalSession session(PAUSE_DRIVER_EXE, scratch.dir());
    startPause(session);
    GetParam().send(session);
    EXPECT_EQ(session.finish(), -GetParam().signal);
    EXPECT_EQ(session.localModes() & lineMode, lineMode);
    EXPECT_EQ(session.output().find(u8"暂停之后"), std::string::npos);
}

const EndingCase endings[] = {
    {"CtrlC", SIGINT, [](TerminalSession& s) { s.type("\x03"); }},
    {"Terminated", SIGTERM, [](TerminalSession& s) { s.signal(SIGTERM); }},
    {"HungUp", SIGHUP, [](TerminalSession& s) { s.signal(SIGHUP); }},
};

INSTANTIATE_TEST_SUITE_P(Signals, PauseEnded, ::testing::ValuesIn(endings),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
