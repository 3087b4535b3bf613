// A save cut short by anything that ends the program: the name holds the old
// text or the new, and no temporary file is left beside it.
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "run_program.h"
#include "terminal_session.h"

namespace {

using namespace std::chrono_literals;
using testing_support::Scratch;
using testing_support::TerminalSession;

struct Ending {
    const char* name;
    std::function<void(TerminalSession&)> send;
};

#ifndef PROGRAMS_UNDER_WINE
const Ending endings[] = {
    {"SIGINT", [](TerminalSession& s) { s.signal(SIGINT); }},
    {"SIGTERM", [](TerminalSession& s) { s.signal(SIGTERM); }},
    {"SIGHUP", [](TerminalSession& s) { s.signal(SIGHUP); }},
    {"SIGQUIT", [](TerminalSession& s) { s.signal(SIGQUIT); }},
};
const std::chrono::milliseconds moments[] = {10ms, 47ms, 131ms};
#else
// Ctrl-C typed at the console: the console's handler has to wait for the save.
const Ending endings[] = {{"Ctrl-C", [](TerminalSession& s) { s.type("\x03"); }}};
const std::chrono::milliseconds moments[] = {10ms, 30ms, 47ms, 80ms, 131ms, 170ms};
#endif

// The helper saves a 1 MiB ID.txt without end, so that a save is nearly
// always in progress when the program is ended; each ending comes at a few
// moments after the saves began.
TEST(InterruptedSave, EndsAfterTheSaveAndLeavesNoTemporaryFile) {
    const std::string saved(1 << 20, 'x');
    for (const Ending& ending : endings) {
        for (auto after : moments) {
            SCOPED_TRACE(std::string(ending.name) + " " + std::to_string(after.count()) + " ms after the first save");
            Scratch scratch;
            TerminalSession session(SAVE_LOOP_EXE, scratch.dir());
            ASSERT_TRUE(session.waitFor("saving", 60s)) << session.output();
            std::this_thread::sleep_for(after);
            ending.send(session);
            EXPECT_NE(session.finish(30s), -SIGKILL);  // ended by itself, not at the time limit
            EXPECT_EQ(scratch.files(), std::vector<std::string>{"ID.txt"});
            EXPECT_TRUE(scratch.read("ID.txt") == saved)
                << "ID.txt holds " << scratch.read("ID.txt").size() << " bytes";
        }
    }
}

// Wine keeps a file's Windows attributes in this extended attribute ("0x2"
// is hidden); a native file has none.
bool hidden(const std::filesystem::path& path) {
    char value[32] = {};
    const ssize_t length = getxattr(path.c_str(), "user.DOSATTRIB", value, sizeof value - 1);
    return length > 0 && (std::stoul(std::string(value, static_cast<size_t>(length)), nullptr, 16) & 0x2);
}

// A kill cannot wait for the save (on Windows, Task Manager's "End process"):
// the name still holds the whole of a text, and never a state the user did
// not make, such as hidden. A file of the save's own may be left beside it,
// until the next save of the list removes it.
TEST(InterruptedSave, KilledSaveLeavesTheNameWholeAndVisible) {
    const std::string saved(1 << 20, 'x');
    for (auto after : moments) {
        SCOPED_TRACE("killed " + std::to_string(after.count()) + " ms after the first save");
        Scratch scratch;
        TerminalSession session(SAVE_LOOP_EXE, scratch.dir());
        ASSERT_TRUE(session.waitFor("saving", 60s)) << session.output();
        std::this_thread::sleep_for(after);
        session.signal(SIGKILL);
        session.finish(30s);
        EXPECT_TRUE(scratch.read("ID.txt") == saved) << "ID.txt holds " << scratch.read("ID.txt").size() << " bytes";
        EXPECT_FALSE(hidden(scratch.pathOf("ID.txt")));
        TerminalSession next(SAVE_LOOP_EXE, scratch.dir(), "C.UTF-8", {"once"});
        EXPECT_EQ(next.finish(60s), 0);
        EXPECT_EQ(scratch.files(), std::vector<std::string>{"ID.txt"}) << "a killed save's file is left";
    }
}

// Under the lock on the list, as the bookstore saves it, the list is
// replaced as any file is: a kill at any moment leaves the old list or the
// new one, never a mix of the two.
TEST(InterruptedSave, KilledSaveUnderTheLockLeavesTheOldListOrTheNew) {
    const std::string longer(1 << 20, 'x'), shorter((1 << 20) - 3, 'y');
    for (auto after : moments) {
        SCOPED_TRACE("killed " + std::to_string(after.count()) + " ms after the first save");
        Scratch scratch;
        TerminalSession session(SAVE_LOOP_EXE, scratch.dir(), "C.UTF-8", {"locked"});
        ASSERT_TRUE(session.waitFor("saving", 60s)) << session.output();
        std::this_thread::sleep_for(after);
        session.signal(SIGKILL);
        session.finish(30s);
        const std::string list = scratch.read("ID.txt");
        EXPECT_TRUE(list == longer || list == shorter) << "ID.txt holds " << list.size() << " bytes";
    }
}

}  // namespace
