// What only Windows has: GBK to UTF-16 and back, a file's attributes, and
// another program holding a file.
#include <gtest/gtest.h>
#include <windows.h>

#include <aclapi.h>  // after windows.h, which it needs
#include <sddl.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "encodings.h"
#include "files.h"
#include "redirected_windows.h"
#include "scratch_folder.h"
#include "wide.h"

namespace {

namespace fs = std::filesystem;

// text saved as the programs save a text file, with the system's reason
// where it fails.
::testing::AssertionResult save(const char* name, const std::string& text) {
    const platform::Status saved = platform::replaceFile(name, platform::textFile(text));
    if (saved) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << saved.reason;
}

TEST(WideText, GbkAndUtf16Convert) {
    EXPECT_EQ(platform::wideFromGbk("张三 ok"), L"张三 ok");
    EXPECT_EQ(platform::gbkFromWide(L"张三 ok"), "张三 ok");
    EXPECT_EQ(platform::gbkFromWide(L"a\u0E01b"), "a?b");                    // no GBK form
    EXPECT_EQ(platform::gbkFromWide(L"a\U0001F600b"), "a?b");                // one character of two units, one "?"
    EXPECT_EQ(platform::gbkFromWide({L'a', wchar_t{0xD83D}, L'b'}), "a?b");  // half of one
}

// A scratch folder as the working folder for one test.
class InScratchFolder : public ::testing::Test {
protected:
    void SetUp() override { fs::current_path(folder_.path()); }
    void TearDown() override { fs::current_path(previous_); }
    static std::string read(const fs::path& path) { return testing_support::ScratchFolder::read(path); }
    std::vector<fs::path> names() const { return folder_.names(); }

private:
    fs::path previous_ = fs::current_path();
    testing_support::ScratchFolder folder_;
};

// Attributes: a read-only file is refused as the open-for-output refuses it;
// any other attribute stays, and a new file is not left hidden.
TEST_F(InScratchFolder, ReadOnlyFileIsRefusedAndOtherAttributesStay) {
    std::ofstream(fs::path(L"ID.txt")) << "old";
    std::ofstream(fs::path(L"hidden.txt")) << "old";
    ASSERT_TRUE(SetFileAttributesW(L"ID.txt", FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(SetFileAttributesW(L"hidden.txt", FILE_ATTRIBUTE_HIDDEN));
    const ::testing::AssertionResult refused = save("ID.txt", "new\n");
    EXPECT_FALSE(refused);
    EXPECT_NE(std::string(refused.message()), "");
    EXPECT_EQ(read(L"ID.txt"), "old");
    EXPECT_TRUE(GetFileAttributesW(L"ID.txt") & FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(save("hidden.txt", "new\n"));
    EXPECT_EQ(read(L"hidden.txt"), "new\r\n");
    EXPECT_TRUE(GetFileAttributesW(L"hidden.txt") & FILE_ATTRIBUTE_HIDDEN);
    ASSERT_TRUE(save("new.txt", "new\n"));
    EXPECT_FALSE(GetFileAttributesW(L"new.txt") & FILE_ATTRIBUTE_HIDDEN);
    SetFileAttributesW(L"ID.txt", FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(names().size(), 3u);
}

// The DACL a file was given, as SDDL; "" where it has none to read.
std::wstring daclOf(const wchar_t* name) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(name, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr, nullptr,
                              &descriptor) != ERROR_SUCCESS)
        return L"";
    wchar_t* text = nullptr;
    const bool told = ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1,
                                                                           DACL_SECURITY_INFORMATION, &text, nullptr);
    std::wstring dacl = told ? text : L"";
    LocalFree(text);
    LocalFree(descriptor);
    return dacl;
}

// A replaced file keeps the DACL it had, not the one a new file in its
// folder is given.
TEST_F(InScratchFolder, ReplacedFileKeepsItsDacl) {
    const wchar_t* const dacl = L"D:P(A;;FA;;;WD)(A;;FR;;;BU)";
    std::ofstream(fs::path(L"ID.txt")) << "old";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(dacl, SDDL_REVISION_1, &descriptor, nullptr));
    ASSERT_TRUE(SetFileSecurityW(L"ID.txt", DACL_SECURITY_INFORMATION, descriptor));
    LocalFree(descriptor);
    // Wine keeps no DACL of its own: it makes one from the file's mode bits.
    if (daclOf(L"ID.txt") != dacl) GTEST_SKIP() << "this system does not keep a DACL as it is set";
    ASSERT_TRUE(save("ID.txt", "new\n"));
    EXPECT_EQ(read(L"ID.txt"), "new\r\n");
    EXPECT_EQ(daclOf(L"ID.txt"), dacl);
}

// Another program holding the file without sharing it: a moment is waited
// for, a longer hold is a failure that leaves nothing behind.
TEST_F(InScratchFolder, FileHeldByAnotherProgramIsWaitedForAMoment) {
    std::ofstream(fs::path(L"ID.txt")) << "old";
    HANDLE held = CreateFileW(L"ID.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const ::testing::AssertionResult refused = save("ID.txt", "new\n");
    EXPECT_FALSE(refused);
    EXPECT_NE(std::string(refused.message()), "");
    EXPECT_EQ(names().size(), 1u);
    std::thread release([held] {
        Sleep(200);
        CloseHandle(held);
    });
    EXPECT_TRUE(save("ID.txt", "new\n"));
    release.join();
    EXPECT_EQ(read(L"ID.txt"), "new\r\n");
    EXPECT_EQ(names().size(), 1u);
}

// An editor or a sync client holding the file with read and write sharing
// but not delete: it cannot be replaced, so it is written in place.
TEST_F(InScratchFolder, FileHeldWithWriteSharingIsWrittenInPlace) {
    std::ofstream(fs::path(L"ID.txt")) << "old";
    const HANDLE held = CreateFileW(L"ID.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(save("ID.txt", "new\n"));
    CloseHandle(held);
    EXPECT_EQ(read(L"ID.txt"), "new\r\n");
    EXPECT_EQ(names().size(), 1u);
}

// A login while another program saves the list over and over: the list is
// there to read at every look, the old one or the new, never none.
TEST_F(InScratchFolder, AReaderDuringSavesAlwaysFindsTheList) {
    ASSERT_TRUE(save("ID.txt", "a\n"));
    std::atomic<bool> saving{true};
    std::thread saver([&] {
        for (int round = 0; round < 50; ++round) save("ID.txt", round % 2 ? "a\n" : "b\n");
        saving = false;
    });
    int looks = 0, found = 0;
    while (saving) {
        ++looks;
        if (platform::fileState("ID.txt")) ++found;
    }
    saver.join();
    EXPECT_EQ(found, looks);
}

// Two bookstores at one list: the first lets go of the old file to move its
// new one over it, and a scanner's look at the new file widens that moment
// to a whole update of the second's. The second waits for the first's lock,
// reads the list and adds its line: what it reads is the first's list, never
// the one about to go, and both lines stay.
TEST_F(InScratchFolder, AnUpdateThatComesDuringAnothersMoveWaitsForIt) {
    ASSERT_TRUE(save("ID.txt", "old\n"));
    std::atomic<bool> waiting{false}, done{false};
    platform::Status secondSaved{platform::Status::Kind::failed, "never saved"};
    std::thread second;
    const auto adding = [](const char* line) {
        return [line](const platform::FileRead& now) { return std::optional(now.bytes + line); };
    };
    const files_faults::ActsAtFirstCall moving("MoveFileExW", &MoveFileExW, [&] {
        second = std::thread([&] {
            secondSaved = platform::updateFile("ID.txt", 1000, adding("second\r\n"), [&] { waiting = true; });
            done = true;
        });
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!waiting && !done && std::chrono::steady_clock::now() < giveUp) Sleep(5);
    });
    const platform::Status firstSaved = platform::updateFile(
        "ID.txt", 1000, [](const platform::FileRead&) { return std::optional<std::string>("first\r\n"); }, [] {});
    ASSERT_TRUE(second.joinable()) << "the save never moved its file";
    second.join();
    EXPECT_TRUE(firstSaved) << firstSaved.reason;
    EXPECT_TRUE(secondSaved) << secondSaved.reason;
    EXPECT_TRUE(waiting) << "the second did not wait for the first";
    EXPECT_EQ(read(L"ID.txt"), "first\r\nsecond\r\n");
    EXPECT_EQ(names().size(), 1u);
}

}  // namespace
