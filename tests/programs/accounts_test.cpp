// Saving the account list: five lines, and a list that cannot reach the disk
// ends the program instead of passing for saved.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "accounts.h"
#include "catalogue.h"
#include "run_program.h"

namespace {

using testing_support::Scratch;

// Runs body with the working folder set to dir, then goes back.
template <typename Body>
void inFolder(const std::filesystem::path& dir, Body body) {
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    body();
    std::filesystem::current_path(previous);
}

TEST(SaveAccounts, WritesTheFiveSlotsOnFiveLines) {
    Scratch scratch;
    const auto saved = catalogue.AccountList;
    catalogue.AccountList = {"a", "", "张三", "d", "选此项以新建账户"};
    inFolder(scratch.dir(), [] { saveAccounts(); });
    catalogue.AccountList = saved;
    EXPECT_EQ(scratch.read("ID.txt"), "a\n\n张三\nd\n选此项以新建账户\n");
}

TEST(SaveAccountsDeathTest, FailedWriteEndsWithStatusOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Scratch scratch;
    // A link into a folder that is not there: no list to read, none to make.
    std::filesystem::create_symlink("missing/ID.txt", scratch.dir() / "ID.txt");
    EXPECT_EXIT(inFolder(scratch.dir(), [] { saveAccounts(); }), ::testing::ExitedWithCode(1),
                "未检测到账户列表文件ID.txt！保存失败。");
}

}  // namespace
