// A save cut short by anything that ends the program: the name holds the old
// text or the new, and no temporary file is left beside it.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "run_program.h"
#include "terminal_session.h"

namespace {

using namespace std::chrono_literals;
using testing_support::Scratch;

const std::string saved(1 << 20, 'x');

void expectOnlyTheSavedFile(const Scratch& scratch) {
    EXPECT_EQ(scratch.files(), std::vector<std::string>{"ID.txt"});
    EXPECT_EQ(scratch.read("ID.txt"), saved);
}

#ifndef PROGRAMS_UNDER_WINE
// Each ending signal, at a few moments of a stream of saves.
TEST(InterruptedSave, EndingSignalsWaitForTheSave) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        for (auto after : {50ms, 87ms, 131ms}) {
            SCOPED_TRACE(std::string(strsignal(signal)) + " after " + std::to_string(after.count()) + " ms");
            Scratch scratch;
            testing_support::RunOptions options;
            options.signalAfter = after;
            options.signal = signal;
            const auto result = testing_support::runProgram(SAVE_LOOP_EXE, scratch, "", options);
            EXPECT_EQ(result.exitCode, -signal);
            expectOnlyTheSavedFile(scratch);
        }
    }
}
#else
// Ctrl-C typed at the console: the console's handler waits for the save.
TEST(InterruptedSave, CtrlCWaitsForTheSave) {
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Scratch scratch;
        testing_support::TerminalSession session(SAVE_LOOP_EXE, scratch.dir());
        ASSERT_TRUE(session.waitFor("saving", 60s)) << session.output();
        std::this_thread::sleep_for(100ms + round * 37ms);
        session.type("\x03");
        EXPECT_NE(session.finish(30s), -SIGKILL);  // ended by itself, not at the time limit
        expectOnlyTheSavedFile(scratch);
    }
}
#endif

}  // namespace
