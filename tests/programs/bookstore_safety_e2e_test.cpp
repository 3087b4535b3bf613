// What the bookstore keeps is never lost or corrupted: a failed write leaves
// the old file whole and no stray file, a failure is never told as success,
// and no figure wraps or stops being a number.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "bookstore_e2e.h"
#include "terminal_session.h"

namespace {

using namespace bookstore_screens;
using testing_support::RunOptions;
using testing_support::Scratch;
namespace fs = std::filesystem;

const std::string longId(6000, 'x');  // more than the 4096 bytes a file may grow to here
const std::string tooLarge = "File too large";

struct SafetyCase {
    const char* name;
    std::function<void(const Scratch&)> setUp;
    std::string input;
    std::string screen;  // error lines marked with onErr
    int exitCode;
    std::map<std::string, std::string> filesAfter;  // every name left in the folder, with its bytes
    testing_support::RunOptions options = {};
    bool madeWithPosix = false;                           // links, modes, owners, FIFOs, signals and file-size limits
    std::function<void(const Scratch&)> check = nullptr;  // what else must hold afterwards
};

RunOptions sizeLimit(size_t bytes) {
    RunOptions options;
    options.fileSizeLimit = bytes;
    return options;
}

void PrintTo(const SafetyCase& c, std::ostream* os) { *os << c.name; }

class BookstoreSafety : public ::testing::TestWithParam<SafetyCase> {};

TEST_P(BookstoreSafety, KeepsEveryFileWhole) {
    const SafetyCase& c = GetParam();
    if (!testing_support::nativePrograms && c.madeWithPosix) GTEST_SKIP();
    Scratch scratch;
    const auto result = expectBookstore(c.setUp, scratch, c.input, c.screen, c.options);
    EXPECT_EQ(result.exitCode, c.exitCode);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : c.filesAfter) {
        names.push_back(name);
        if (fs::is_regular_file(fs::symlink_status(scratch.dir() / name))) {
            EXPECT_EQ(scratch.read(name), bytes) << name;
        }
    }
    EXPECT_EQ(scratch.files(), names);
    if (c.check) c.check(scratch);
}

auto accounts(const std::string& list) {
    return [list](const Scratch& scratch) { scratch.write("ID.txt", list); };
}

const std::string longFirst = "manager_account_01\nb\nc\nd\n" + marker + "\n";
// What opening a folder to read it says.
const std::string folderReason =
    during("打开该文件", testing_support::programsUnderWine ? "Access denied" : "Is a directory");
const std::string longFirstList = accountList({"manager_account_01", "b", "c", "d", marker});

const SafetyCase cases[] = {
    // A failed export used to leave its field width on the shared stream: the
    // next login split the long ID in two and the marker fell off the list.
    {"FailedExportLeavesNoStateForTheNextLogin",
     [](const Scratch& scratch) {
         scratch.write("ID.txt", longFirst);
         fs::create_symlink("/dev/full", scratch.dir() / "期刊.txt");
     },
     "1\n10\n9\n2\n8\nbob\n0\n",
     banner() + longFirstList + hyphens47 + welcome("manager_account_01") +
         onErr(cannotWrite("期刊.txt", during("写入该文件", diskFull))) + menu("manager_account_01") + "\f" + banner() +
         longFirstList + hyphens47 + welcome("b") + "输入目标ID：更改成功！当前ID为bob\n" + menu("bob"),
     0,
     {{"ID.txt", "manager_account_01\nbob\nc\nd\n" + marker + "\n"},
      {"书籍.txt", bookFile(seedBooks)},
      {"期刊.txt", ""}},
     {},
     true},
    {"FullDiskKeepsTheOldAccountList",
     accounts(sampleAccounts),
     "2\n8\n" + longId + "\n0\n",
     banner() + sampleList + hyphens47 + welcome("b") + "输入目标ID：" + unsaved(during("写入临时文件", tooLarge)),
     1,
     {{"ID.txt", sampleAccounts}},
     sizeLimit(4096),
     true},
    {"NewAccountIsNotToldBeforeItsSave",
     accounts(sampleAccounts),
     "5\n" + longId + "\n0\n",
     banner() + sampleList + "请输入新账户的ID：" + unsaved(during("写入临时文件", tooLarge)),
     1,
     {{"ID.txt", sampleAccounts}},
     sizeLimit(4096),
     true},
    {"FullDiskKeepsTheOldExport",
     [](const Scratch& scratch) { scratch.write("书籍.txt", "old\n"); },
     "2\n1\nI\n" + std::string(3000, 'T') + "\n1\n1\nA\n0\n10\n0\n",
     banner() + missing + welcome(admin) + addHead(Fill::before) + addPrompt + addedBook(2) + addPrompt + M +
         onErr(cannotWrite("书籍.txt", during("写入临时文件", tooLarge))) + M,
     0,
     {{"书籍.txt", "old\n"}, {"期刊.txt", periodicalFile(seedPeriodicals)}},
     sizeLimit(2048),
     true},
    {"FolderNamedLikeTheAccountListIsNeitherReadNorReplaced",
     [](const Scratch& scratch) { fs::create_directory(scratch.dir() / "ID.txt"); },
     "8\nx\n0\n",
     banner() + unreadableAtLogin(folderReason) + welcome(admin) + "输入目标ID：" +
         unsaved(unreadableList(folderReason)),
     1,
     {{"ID.txt", ""}}},
    // The empty slot saved as an empty line is skipped when the list is read
    // again: that is no change by another program.
    {"SecondSaveFromAnEmptySlotIsNoConflict",
     accounts("a\nb\n"),
     "4\n8\nx\n8\ny\n0\n",
     banner() + accountList({"a", "b"}) + hyphens47 + welcome("") + "输入目标ID：更改成功！当前ID为x\n" + menu("x") +
         "输入目标ID：更改成功！当前ID为y\n" + menu("y"),
     0,
     {{"ID.txt", "a\nb\n\ny\n\n"}}},
    // A planted file of zero bytes (a sparse one may pass a gigabyte) is one
    // word too long for a name: read no further, and never overwritten.
    {"AccountListOfOneEndlessWordIsUnreadable",
     accounts(std::string(8 << 20, '\0')),
     "8\nx\n0\n",
     banner() + unreadableAtLogin("有超过16384字节的名字") + welcome(admin) + "输入目标ID：" +
         unsaved(unreadableList("有超过16384字节的名字")),
     1,
     {{"ID.txt", std::string(8 << 20, '\0')}}},
};

INSTANTIATE_TEST_SUITE_P(Faults, BookstoreSafety, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Saving as a careful editor does: refused where opening the file for output
// would be, written in place where a rename would lose something about the
// file, never blocking with the ending signals held.
const std::string changedFirst = "bob\nb\nc\nd\n" + marker + "\n";
const std::string changeFirst = "1\n8\nbob\n0\n";
const std::string denied =
    testing_support::programsUnderWine ? "Access denied" : "Permission denied";  // Wine's wording

RunOptions unprivileged() {
    RunOptions options;
    options.unprivileged = true;
    return options;
}

RunOptions interruptedAfter(std::chrono::milliseconds wait) {
    RunOptions options;
    options.signalAfter = wait;
    return options;
}

void setMode(const Scratch& scratch, const char* name, unsigned mode) {
    fs::permissions(scratch.pathOf(name), fs::perms(mode));
}

// name holding bytes, it and the folder handed to the ordinary user the
// program runs as, then modeOf (the file or ".", the folder) given mode.
std::function<void(const Scratch&)> handedOver(const char* name, std::string bytes, const char* modeOf, unsigned mode) {
    return [=](const Scratch& scratch) {
        scratch.write(name, bytes);
        testing_support::handToUnprivileged(scratch.dir());
        testing_support::handToUnprivileged(scratch.pathOf(name));
        setMode(scratch, modeOf, mode);
    };
}

std::function<void(const Scratch&)> modeIs(const char* name, unsigned mode) {
    return [=](const Scratch& scratch) {
        struct stat status {};
        ASSERT_EQ(stat(scratch.pathOf(name).c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, mode) << name;
    };
}

const SafetyCase carefulSaves[] = {
    {"ReadOnlyAccountListIsRefused",
     handedOver("ID.txt", sampleAccounts, "ID.txt", 0444),
     changeFirst,
     banner() + sampleList + hyphens47 + welcome("a") + "输入目标ID：" + unsaved(during("打开该文件", denied)),
     1,
     {{"ID.txt", sampleAccounts}},
     unprivileged(),
     false,
     modeIs("ID.txt", 0444)},
    // Its save would write the default account's list over it.
    {"UnreadableAccountListIsNeverOverwritten",
     handedOver("ID.txt", sampleAccounts, "ID.txt", 0200),
     "8\nbob\n0\n",
     banner() + unreadableAtLogin(during("打开该文件", "Permission denied")) + welcome(admin) + "输入目标ID：" +
         unsaved(unreadableList(during("打开该文件", "Permission denied"))),
     1,
     {{"ID.txt", sampleAccounts}},
     unprivileged(),
     true,
     modeIs("ID.txt", 0200)},
    {"ReadOnlyExportIsRefused",
     handedOver("书籍.txt", "old\n", "书籍.txt", 0444),
     "10\n0\n",
     banner() + missing + welcome(admin) + onErr(cannotWrite("书籍.txt", during("打开该文件", denied))) + M,
     0,
     {{"书籍.txt", "old\n"}, {"期刊.txt", periodicalFile(seedPeriodicals)}},
     unprivileged()},
    // It waits for a reader as the shell's "> 书籍.txt" would, and says so.
    {"FifoWithoutAReaderGivesWayToCtrlC",
     [](const Scratch& scratch) { ASSERT_EQ(mkfifo((scratch.dir() / "书籍.txt").c_str(), 0644), 0); },
     "10\n0\n",
     banner() + missing + welcome(admin) + onErr("正在等待另一程序读取'书籍.txt'。\n"),
     -SIGINT,
     {{"书籍.txt", ""}},
     interruptedAfter(std::chrono::milliseconds(300)),
     true},
    {"FileSizeLimitAtItsDefaultIsAReportedFailure",
     accounts(sampleAccounts),
     "2\n8\n" + std::string(3000, 'x') + "\n0\n",
     banner() + sampleList + hyphens47 + welcome("b") + "输入目标ID：" + unsaved(during("写入临时文件", tooLarge)),
     1,
     {{"ID.txt", sampleAccounts}},
     [] {
         RunOptions options = sizeLimit(1024);
         options.sizeSignalAtDefault = true;
         return options;
     }(),
     true},
    // Its open would wait for a writer that may never come: the list cannot
    // be read, and is never written.
    {"FifoWithoutAWriterIsNotWaitedForNorWritten",
     [](const Scratch& scratch) { ASSERT_EQ(mkfifo(scratch.pathOf("ID.txt").c_str(), 0644), 0); },
     "8\nbob\n0\n",
     banner() + unreadableAtLogin("一秒内没有读到任何内容") + welcome(admin) + "输入目标ID：" +
         unsaved(unreadableList("一秒内没有读到任何内容")),
     1,
     {{"ID.txt", ""}},
     {},
     true},
    {"LinkLoopIsNeverReplaced",
     [](const Scratch& scratch) {
         fs::create_symlink("x", scratch.dir() / "ID.txt");
         fs::create_symlink("ID.txt", scratch.dir() / "x");
     },
     "8\nbob\n0\n",
     banner() + unreadableAtLogin(during("打开该文件", "Too many levels of symbolic links")) + welcome(admin) +
         "输入目标ID：" + unsaved(unreadableList(during("打开该文件", "Too many levels of symbolic links"))),
     1,
     {{"ID.txt", ""}, {"x", ""}},
     {},
     true,
     [](const Scratch& scratch) { EXPECT_TRUE(fs::is_symlink(scratch.dir() / "ID.txt")); }},
};

INSTANTIATE_TEST_SUITE_P(CarefulSaves, BookstoreSafety, ::testing::ValuesIn(carefulSaves),
                         [](const auto& info) { return std::string(info.param.name); });

// Output that cannot be written is no success: once the save is done, the
// reason goes to the error stream and the status is 1, as other tools do.
TEST(BookstoreSafety, UnwritableOutputEndsWithItsReasonAfterTheSave) {
    if (!testing_support::nativePrograms) GTEST_SKIP() << "/dev/full is a POSIX device";
    Scratch scratch;
    scratch.write("ID.txt", sampleAccounts);
    RunOptions options;
    options.outputTo = "/dev/full";
    const auto result = testing_support::runProgram(BOOKSTORE_EXE, scratch, changeFirst, options);
    EXPECT_EQ(result.err, "无法写入标准输出（No space left on device）。\n");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(scratch.read("ID.txt"), changedFirst);
}

// Root saving another user's file: the new file is theirs, with their mode.
TEST(BookstoreSafety, RootKeepsTheOwnerGroupAndMode) {
    if (!testing_support::nativePrograms || getuid() != 0) GTEST_SKIP() << "needs root to set the owner up";
    Scratch scratch;
    scratch.write("ID.txt", sampleAccounts);
    testing_support::handToUnprivileged(scratch.dir() / "ID.txt");
    fs::permissions(scratch.dir() / "ID.txt", fs::perms(04660));
    struct stat before {
    }, after{};
    ASSERT_EQ(stat((scratch.dir() / "ID.txt").c_str(), &before), 0);
    EXPECT_EQ(runBookstore(scratch, changeFirst).exitCode, 0);
    ASSERT_EQ(stat((scratch.dir() / "ID.txt").c_str(), &after), 0);
    EXPECT_EQ(scratch.read("ID.txt"), changedFirst);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode & 07777, 04660u);
    EXPECT_EQ(scratch.files(), std::vector<std::string>{"ID.txt"});
}

// The steps of a save as strace shows them, for the temporary file and the
// folder only: "create" (exclusive), "write", "sync", "close", "rename",
// "open folder", "sync folder".
std::string saveSteps(const std::string& trace) {
    static const std::regex create(R"re(openat\([^,]+, "(\.ID\.txt\.[^"]+)", [^)]*O_EXCL[^)]*\) = (\d+))re");
    static const std::regex folder(R"re(openat\([^,]+, "\.", O_RDONLY[^)]*O_DIRECTORY[^)]*\) = (\d+))re");
    static const std::regex call(R"re((p?write(?:64)?|fsync|close)\((\d+)[,)])re");
    static const std::regex renamed(R"re(rename(?:at2?)?\((?:\d+, )?"([^"]+)", (?:\d+, )?"ID\.txt"[^)]*\) = 0)re");
    std::string steps, temporary;
    std::string temporaryFd = "-", folderFd = "-";
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        std::string step;
        if (std::regex_search(line, m, create)) {
            temporary = m[1];
            temporaryFd = m[2];
            step = "create";
        } else if (!temporary.empty() && std::regex_search(line, m, folder)) {
            folderFd = m[1];
            step = "open folder";
        } else if (std::regex_search(line, m, renamed)) {
            if (m[1] == temporary) step = "rename";
        } else if (std::regex_search(line, m, call)) {
            const bool onTemporary = m[2] == temporaryFd, onFolder = m[2] == folderFd;
            if (onTemporary) step = m[1] == "fsync" ? "sync" : m[1] == "close" ? "close" : "write";
            if (onFolder && m[1] == "fsync") step = "sync folder";
            if (m[1] == "close" && onTemporary) temporaryFd = "-";
            if (m[1] == "close" && onFolder) folderFd = "-";
        }
        if (!step.empty() && !(step == "write" && steps.size() >= 5 && steps.substr(steps.size() - 5) == "write"))
            steps += (steps.empty() ? "" : ", ") + step;
    }
    return steps;
}

// The bookstore under strace, with the faults that inject names (none by
// default); its system calls go to the trace file. The script that runs it.
std::string tracedBookstore(const Scratch& scratch, const std::string& inject = "") {
    const fs::path traced = scratch.ioPath("traced");
    // LeakSanitizer cannot watch a program that strace traces.
    std::ofstream(traced) << "#!/bin/sh\nexport ASAN_OPTIONS=detect_leaks=0\nexec strace -f -qq -e "
                             "trace=openat,write,pwrite64,fsync,fdatasync,ftruncate,fallocate,close,rename,renameat,"
                             "renameat2 "
                          << (inject.empty() ? "" : "-e inject=" + inject + " ") << "-o '"
                          << scratch.ioPath("trace").string() << "' '" << BOOKSTORE_EXE << "'\n";
    fs::permissions(traced, fs::perms(0755));
    return traced.string();
}

// The bookstore changing the first ID under strace.
testing_support::RunResult tracedSave(const Scratch& scratch, const std::string& inject = "") {
    return testing_support::runProgram(tracedBookstore(scratch, inject), scratch, changeFirst);
}

// The bookstore's system calls while it saves ID.txt, as strace shows them.
std::string saveTrace(const Scratch& scratch) {
    const auto result = tracedSave(scratch);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(scratch.read("ID.txt"), changedFirst);
    std::ifstream in(scratch.ioPath("trace"));
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The steps of a save written in place, on the descriptor ID.txt was opened
// for writing with: "reserve", "write", "truncate", "sync", "close".
std::string inPlaceSteps(const std::string& trace) {
    static const std::regex opened(R"re(openat\([^,]+, "ID\.txt", O_WRONLY[^)]*\) = (\d+))re");
    static const std::regex call(R"re((write|pwrite64|fsync|ftruncate|fallocate|close)\((\d+)[,)])re");
    static const std::map<std::string, std::string> names{{"write", "write"},       {"pwrite64", "write"},
                                                          {"fsync", "sync"},        {"ftruncate", "truncate"},
                                                          {"fallocate", "reserve"}, {"close", "close"}};
    std::string steps, fd = "-";
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_search(line, m, opened)) {
            fd = m[1];
        } else if (std::regex_search(line, m, call) && m[2] == fd) {
            const std::string& step = names.at(m[1]);
            if (!(step == "write" && steps.size() >= 5 && steps.substr(steps.size() - 5) == "write"))
                steps += (steps.empty() ? "" : ", ") + step;
            if (step == "close") fd = "-";
        }
    }
    return steps;
}

// The order that makes a save last through a crash: the new text is on disk
// before the rename, and the rename is on disk before the save is told done.
// The new file stays open, locked, until it has the name, so that no other
// save takes it for a leftover.
TEST(BookstoreSafety, SaveSyncsTheFileBeforeTheRenameAndTheFolderAfter) {
    if (!testing_support::nativePrograms) GTEST_SKIP() << "strace follows native programs";
    Scratch scratch;
    scratch.write("ID.txt", sampleAccounts);
    const std::string trace = saveTrace(scratch);
    EXPECT_EQ(saveSteps(trace), "create, write, sync, rename, open folder, sync folder, close") << trace;
}

// Written in place, the space is reserved before the first old byte is
// overwritten, and the text is on disk before the save is told done.
TEST(BookstoreSafety, SaveInPlaceSyncsTheFile) {
    if (!testing_support::nativePrograms) GTEST_SKIP() << "strace follows native programs";
    Scratch scratch;
    scratch.write("ID.txt", sampleAccounts);
    fs::create_hard_link(scratch.dir() / "ID.txt", scratch.dir() / "copy.txt");
    const std::string trace = saveTrace(scratch);
    EXPECT_EQ(inPlaceSteps(trace), "reserve, write, truncate, sync, close") << trace;
}

// Ctrl-C in the middle of a save, held there by its first sync: the save ends,
// the user is told what became of it, and only then does Ctrl-C end the
// program.
TEST(BookstoreSafety, CtrlCInTheMiddleOfASaveEndsTheProgramOnceItIsTold) {
    if (!testing_support::nativePrograms) GTEST_SKIP() << "strace follows native programs";
    Scratch scratch;
    scratch.write("ID.txt", sampleAccounts);
    testing_support::TerminalSession session(tracedBookstore(scratch, "fsync:delay_enter=1500000:when=1"),
                                             scratch.dir());
    ASSERT_TRUE(session.waitFor(testing_support::asUtf8("请选择要登录的账户："))) << session.output();
    session.type("1\n");
    ASSERT_TRUE(session.waitFor(testing_support::asUtf8("请输入操作序号："))) << session.output();
    session.type("8\nbob\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    session.type("\x03");
    EXPECT_EQ(session.finish(), -SIGINT) << session.output();
    EXPECT_NE(session.output().find(testing_support::asUtf8("更改成功！当前ID为bob")), std::string::npos)
        << session.output();
    EXPECT_EQ(scratch.read("ID.txt"), changedFirst);
    EXPECT_EQ(scratch.files(), std::vector<std::string>{"ID.txt"});
}

// A sync that fails in the middle of a save of ID.txt, and what the user is
// told: the new list's own sync failing is a failed save that leaves the old
// list; the folder's, after the rename, leaves the new list in place, so the
// change is done, with a note that a power cut may yet undo it; so does the
// list's own sync where it is written in place (a second hard link).
struct SyncFault {
    const char* name;
    const char* when;  // which sync fails: the temporary file's, then the folder's
    std::string screen;
    int exitCode;
    const std::string& list;
    bool hardLinked = false;  // ID.txt has a second name, copy.txt
};

void PrintTo(const SyncFault& c, std::ostream* os) { *os << c.name; }

class FailedSync : public ::testing::TestWithParam<SyncFault> {};

TEST_P(FailedSync, IsToldAsItIs) {
    const SyncFault& c = GetParam();
    if (!testing_support::nativePrograms) GTEST_SKIP() << "strace follows native programs";
    Scratch scratch;
    scratch.write("ID.txt", sampleAccounts);
    if (c.hardLinked) fs::create_hard_link(scratch.dir() / "ID.txt", scratch.dir() / "copy.txt");
    const auto result = tracedSave(scratch, std::string("fsync:error=EIO:when=") + c.when);
    const testing_support::Transcript expected = testing_support::transcript(c.screen);
    EXPECT_EQ(result.out, expected.out);
    EXPECT_EQ(result.err, expected.err);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(scratch.read("ID.txt"), c.list);
    const std::vector<std::string> names =
        c.hardLinked ? std::vector<std::string>{"ID.txt", "copy.txt"} : std::vector<std::string>{"ID.txt"};
    EXPECT_EQ(scratch.files(), names);
}

const SyncFault syncFaults[] = {
    {"OfTheNewListIsAFailedSave", "1",
     banner() + sampleList + hyphens47 + welcome("a") + "输入目标ID：" +
         unsaved(during("同步临时文件", "Input/output error")),
     1, sampleAccounts},
    {"OfTheFolderAfterTheRenameIsAChangeDoneButUnconfirmed", "2",
     banner() + sampleList + hyphens47 + welcome("a") + "输入目标ID：" +
         onErr("注意：ID.txt已保存，但系统未能确认它在断电后仍在（同步所在文件夹：Input/output error）。\n") +
         "更改成功！当前ID为bob\n" + menu("bob"),
     0, changedFirst},
    {"OfAListWrittenInPlaceIsAChangeDoneButUnconfirmed", "1",
     banner() + sampleList + hyphens47 + welcome("a") + "输入目标ID：" +
         onErr("注意：ID.txt已保存，但系统未能确认它在断电后仍在（同步该文件：Input/output error）。\n") +
         "更改成功！当前ID为bob\n" + menu("bob"),
     0, changedFirst, true},
};

INSTANTIATE_TEST_SUITE_P(BookstoreSafety, FailedSync, ::testing::ValuesIn(syncFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// A replaced file keeps what the user set up around it: the link that
// leads to it, and its permissions.
TEST(BookstoreSafety, ReplacingKeepsTheLinkAndThePermissions) {
    if (!testing_support::nativePrograms) GTEST_SKIP();
    Scratch scratch;
    fs::create_directory(scratch.dir() / "real");
    scratch.write("real/ID.txt", sampleAccounts);
    fs::permissions(scratch.dir() / "real/ID.txt", fs::perms(0640));
    fs::create_symlink("real/ID.txt", scratch.dir() / "ID.txt");
    const auto result = runBookstore(scratch, "2\n8\nx\n0\n");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(fs::is_symlink(scratch.dir() / "ID.txt"));
    EXPECT_EQ(scratch.read("real/ID.txt"), "a\nx\nc\nd\n" + marker + "\n");
    EXPECT_EQ(fs::status(scratch.dir() / "real/ID.txt").permissions(), fs::perms(0640));
    EXPECT_EQ(scratch.files(), (std::vector<std::string>{"ID.txt", "real"}));
}

// Two bookstores in one folder, as two clerks run them: the first logs in and
// waits at its menu while the second does its work (or ID.txt appears), then
// the first changes its ID. The first answers through a pipe, so that the
// Windows programs under Wine are run the same way. Neither loses the other's change; where both
// changed the same slot, the first saves nothing and says why.
struct TwoClerksCase {
    const char* name;
    std::optional<std::string> accounts;  // ID.txt at the start
    std::string firstLogin;               // typed at the first one's login ("" for none)
    std::function<void(const Scratch&)> meanwhile;
    int exitCode;
    std::string listAfter;
    std::string firstShows;  // the first one's last words
};

void PrintTo(const TwoClerksCase& c, std::ostream* os) { *os << c.name; }

class TwoBookstores : public ::testing::TestWithParam<TwoClerksCase> {};

TEST_P(TwoBookstores, NeverLoseEachOthersChanges) {
    const TwoClerksCase& c = GetParam();
    Scratch scratch;
    if (c.accounts) scratch.write("ID.txt", *c.accounts);
    auto first = testing_support::TerminalSession::throughPipes(BOOKSTORE_EXE, scratch.dir(), "zh_CN.GBK");
    if (!c.firstLogin.empty()) {
        ASSERT_TRUE(first.waitFor("请选择要登录的账户：")) << first.output();
        first.type(c.firstLogin);
    }
    ASSERT_TRUE(first.waitFor("请输入操作序号：")) << first.output();
    c.meanwhile(scratch);
    first.type("8\n");
    ASSERT_TRUE(first.waitFor("输入目标ID：")) << first.output();
    first.type("老板\n");
    ASSERT_TRUE(first.waitFor(c.firstShows)) << first.output();
    first.type("0\n");
    EXPECT_EQ(first.finish(), c.exitCode) << first.output();
    EXPECT_EQ(testing_support::asCompared(scratch.read("ID.txt")), c.listAfter);
}

// The second bookstore's whole run, typed in GBK through a pipe.
std::function<void(const Scratch&)> secondClerk(const std::string& input) {
    return [input](const Scratch& scratch) { EXPECT_EQ(runBookstore(scratch, input).exitCode, 0); };
}

const std::string bossChanged = "更改成功！当前ID为老板";

const TwoClerksCase twoClerks[] = {
    {"ChangesToTwoSlotsAreBothKept", sampleAccounts, "1\n", secondClerk("5\n小王\n0\n"), 0, "老板\nb\nc\nd\n小王\n",
     bossChanged},
    {"ChangesToOneSlotAreRefusedToTheSecondToSave", sampleAccounts, "2\n", secondClerk("2\n8\nx\n0\n"), 1,
     "a\nx\nc\nd\n" + marker + "\n", "账户列表ID.txt已被另一程序更改，本次更改未保存。"},
    {"ListThatAppearedIsNotBlankedByTheDefaultAccount", std::nullopt, "",
     [](const Scratch& scratch) { scratch.write("ID.txt", sampleAccounts); }, 0, sampleAccounts, bossChanged},
};

INSTANTIATE_TEST_SUITE_P(Accounts, TwoBookstores, ::testing::ValuesIn(twoClerks),
                         [](const auto& info) { return std::string(info.param.name); });

// The list deleted while two bookstores are logged in, and both save at
// once: the first to make it again has the name, the other reads that list
// under its lock and adds its own change. Many rounds, nothing waited for
// between the two saves.
TEST(TwoBookstores, ListDeletedUnderBothKeepsBothChanges) {
    if (testing_support::runner == testing_support::Runner::node)
        GTEST_SKIP() << "a page runs one program at a time, and node's file system has no locks between programs";
    const int rounds = testing_support::programsUnderWine ? 5 : 40;
    for (int round = 0; round < rounds; ++round) {
        Scratch scratch;
        scratch.write("ID.txt", sampleAccounts);
        std::vector<testing_support::TerminalSession> clerks;
        for (const char* slot : {"1\n", "2\n"}) {
            auto& clerk = clerks.emplace_back(
                testing_support::TerminalSession::throughPipes(BOOKSTORE_EXE, scratch.dir(), "zh_CN.GBK"));
            ASSERT_TRUE(clerk.waitFor("请选择要登录的账户：")) << clerk.output();
            clerk.type(slot);
            ASSERT_TRUE(clerk.waitFor("请输入操作序号：")) << clerk.output();
        }
        fs::remove(scratch.dir() / "ID.txt");
        clerks[0].type("8\n老板\n0\n");
        clerks[1].type("8\n小王\n0\n");
        for (auto& clerk : clerks) EXPECT_EQ(clerk.finish(), 0) << clerk.output();
        ASSERT_EQ(testing_support::asCompared(scratch.read("ID.txt")), "老板\n小王\nc\nd\n" + marker + "\n")
            << "round " << round;
    }
}

}  // namespace
