// The files header's contract, one table run on every platform: each row
// lays out a folder with the platform's own means, saves or looks as an
// ordinary user, and checks what the folder holds afterwards. A fault the
// platform cannot make skips its row there.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <thread>

#include "files.h"
#include "files_faults.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace files_faults;

// A scratch folder that the saver may write in, its faults undone before it
// is removed.
class Folder : public testing_support::ScratchFolder {
public:
    Folder() {
        fs::permissions(path(), fs::perms(0755));
        handToSaver(path());
    }
    ~Folder() { clearFaults(path()); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    fs::path operator/(const std::string& gbkName) const { return path() / onDisk(gbkName); }
    // A file of the saver's, as a save would have written it.
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(*this / name, std::ios::binary) << platform::textFile(text);
        handToSaver(*this / name);
    }
    // Every name in the folder, with the text of each regular file (a link
    // and a folder show as "->" and "/").
    std::map<fs::path, std::string> contents() const {
        std::map<fs::path, std::string> all;
        for (const auto& entry : fs::directory_iterator(path())) {
            const fs::path name = entry.path().filename();
            if (entry.is_symlink())
                all[name] = "->";
            else if (entry.is_directory())
                all[name] = "/";
            else if (entry.is_regular_file())
                all[name] = read(entry.path());
            else
                all[name] = "special";
        }
        return all;
    }
};

const std::string oldText = "old\n";

// A second name for a file, where the file system has them.
bool hardLink(const fs::path& file, const fs::path& link) {
    std::error_code error;
    fs::create_hard_link(file, link, error);
    return !error;
}
const std::string newText = "new\n张三\n";

// How the save left the file under the name: a new file made, the old one
// replaced by another, the old one written in place, or nothing changed.
enum class Result { created, replaced, inPlace, refused };

struct SaveCase {
    const char* name;
    std::function<bool(const Folder&)> setUp;  // false: not to be made here
    Result result;
    std::map<std::string, std::string> after;  // every name left (GBK), "->" a link, "/" a folder
    std::string target = "f.txt";
    std::optional<std::size_t> sizeLimit = std::nullopt;
    std::function<void(const Folder&)> check = nullptr;  // what else must hold afterwards
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

class SavingAFile : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SavingAFile, KeepsTheContract) {
    const SaveCase& c = GetParam();
    Folder folder;
    if (!c.setUp(folder)) GTEST_SKIP() << "this platform cannot make the fault";
    const std::uint64_t before = identity(folder / c.target);
    const std::optional<Outcome> outcome = save(folder.path(), c.target, newText, c.sizeLimit);
    if (!outcome) GTEST_SKIP() << "this platform cannot limit a file's size";
    EXPECT_EQ(outcome->saved, c.result != Result::refused) << outcome->cause;
    EXPECT_EQ(outcome->cause.empty(), c.result != Result::refused) << outcome->cause;
    const std::uint64_t after = identity(folder / c.target);
    if (c.result == Result::replaced && replacesThroughNewFiles()) {
        EXPECT_NE(after, before) << "not replaced through a new file";
    } else if (c.result != Result::created) {
        EXPECT_EQ(after, before) << "not the same file";
    }
    std::map<fs::path, std::string> expected;
    for (const auto& [name, text] : c.after)
        expected[onDisk(name)] = text == "->" || text == "/" ? text : platform::textFile(text);
    EXPECT_EQ(folder.contents(), expected);
    if (c.check) c.check(folder);
}

auto file(const std::string& text = oldText) {
    return [text](const Folder& folder) {
        folder.write("f.txt", text);
        return true;
    };
}
auto nothing() {
    return [](const Folder&) { return true; };
}
// The old f.txt, then fault applied to it (or to the folder).
auto fileThen(bool (*fault)(const fs::path&), bool onFolder = false) {
    return [=](const Folder& folder) {
        folder.write("f.txt", oldText);
        return fault(onFolder ? folder.path() : folder / "f.txt");
    };
}

const std::string longName(250, 'n');

// A fault of the kernel's protections, made only where the shell's "> f.txt"
// is refused too, so that the row cannot pass for another reason.
auto protectedBy(const char* which, const std::function<bool(const Folder&)>& make) {
    return [=](const Folder& folder) {
        if (!make(folder) || !protect(which)) return false;
        if (!shellOpens(folder.path(), "f.txt")) return true;
        ADD_FAILURE() << "the shell is not refused";
        return false;
    };
}

const SaveCase saves[] = {
    {"CreatesAMissingFile", nothing(), Result::created, {{"f.txt", newText}}},
    {"ReplacesAFileThroughANewOne", file(), Result::replaced, {{"f.txt", newText}}},
    {"NamesTheFileInTheUsersCharset",
     [](const Folder& folder) {
         folder.write("书籍.txt", oldText);
         return true;
     },
     Result::replaced,
     {{"书籍.txt", newText}},
     "书籍.txt"},
    {"ReplacesAFileWhoseTemporaryNameWouldBeTooLong",
     [](const Folder& folder) {
         folder.write(longName, oldText);
         return true;
     },
     Result::replaced,
     {{longName, newText}},
     longName},
    {"RefusesAReadOnlyFile", fileThen(makeReadOnly), Result::refused, {{"f.txt", oldText}}},
    {"RefusesAFolder",
     [](const Folder& folder) { return fs::create_directory(folder / "f.txt"); },
     Result::refused,
     {{"f.txt", "/"}}},
    {"RefusesAMissingFolder", nothing(), Result::refused, {}, "no/f.txt"},
    {"KeepsTheOldTextOnAFullDisk", file(), Result::refused, {{"f.txt", oldText}}, "f.txt", 4},
    {"WritesAFileWithASecondHardLinkInPlace",
     [](const Folder& folder) {
         folder.write("f.txt", oldText);
         return hardLink(folder / "f.txt", folder / "g.txt");
     },
     Result::inPlace,
     {{"f.txt", newText}, {"g.txt", newText}}},
    {"WritesInPlaceWhereTheFolderRefusesNewFiles",
     fileThen(refuseNewFiles, true),
     Result::inPlace,
     {{"f.txt", newText}}},
    {"WritesInPlaceAFileTheUserCannotGiveANewFile", fileThen(makeSomeoneElses), Result::inPlace, {{"f.txt", newText}}},
    {"SavesTheFileALinkLeadsTo",
     [](const Folder& folder) {
         folder.write("real.txt", oldText);
         return makeLink(folder / "f.txt", "real.txt");
     },
     Result::replaced,
     {{"f.txt", "->"}, {"real.txt", newText}}},
    {"CreatesTheFileALinkToNothingLeadsTo",
     [](const Folder& folder) { return makeLink(folder / "f.txt", "real.txt"); },
     Result::created,
     {{"f.txt", "->"}, {"real.txt", newText}}},
    {"RefusesALinkLoop",
     [](const Folder& folder) { return makeLink(folder / "f.txt", "g.txt") && makeLink(folder / "g.txt", "f.txt"); },
     Result::refused,
     {{"f.txt", "->"}, {"g.txt", "->"}}},
    {"RefusesAnotherUsersLinkWhereTheKernelProtectsLinks",
     protectedBy("symlinks",
                 [](const Folder& folder) {
                     folder.write("real.txt", oldText);
                     return makeOthersLink(folder / "f.txt", "real.txt");
                 }),
     Result::refused,
     {{"f.txt", "->"}, {"real.txt", oldText}}},
    {"RefusesAnotherUsersFileWhereTheKernelProtectsFiles",
     protectedBy("regular",
                 [](const Folder& folder) {
                     folder.write("f.txt", oldText);
                     return makeOthers(folder / "f.txt");
                 }),
     Result::refused,
     {{"f.txt", oldText}}},
    {"RefusesAnotherUsersFifoWhereTheKernelProtectsFifos",
     protectedBy("fifos",
                 [](const Folder& folder) { return makeFifo(folder / "f.txt") && makeOthers(folder / "f.txt"); }),
     Result::refused,
     {{"f.txt", "special"}}},
    {"KeepsTheAclOfAReplacedFile",
     [](const Folder& folder) {
         folder.write("f.txt", oldText);
         folder.write("same.txt", "");
         return grantAnotherUser(folder / "f.txt") && grantAnotherUser(folder / "same.txt");
     },
     Result::replaced,
     {{"f.txt", newText}, {"same.txt", ""}},
     "f.txt",
     std::nullopt,
     [](const Folder& folder) {
         EXPECT_EQ(acl(folder / "f.txt"), acl(folder / "same.txt"));
         EXPECT_EQ(fs::status(folder / "f.txt").permissions(), fs::status(folder / "same.txt").permissions());
     }},
    // The temporary file inherits the folder's default ACL: a replaced file
    // ends with the old file's ACL (here none), never with more.
    {"KeepsExactlyTheAclOfAReplacedFile",
     [](const Folder& folder) {
         folder.write("f.txt", oldText);
         folder.write("same.txt", "");
         fs::permissions(folder / "f.txt", fs::perms(0640));
         fs::permissions(folder / "same.txt", fs::perms(0640));
         return grantByDefault(folder.path());
     },
     Result::replaced,
     {{"f.txt", newText}, {"same.txt", ""}},
     "f.txt",
     std::nullopt,
     [](const Folder& folder) {
         EXPECT_EQ(acl(folder / "f.txt"), "");
         EXPECT_EQ(fs::status(folder / "f.txt").permissions(), fs::status(folder / "same.txt").permissions());
     }},
    {"GivesANewFileTheFoldersDefaultAcl",
     [](const Folder& folder) { return grantByDefault(folder.path()); },
     Result::created,
     {{"f.txt", newText}},
     "f.txt",
     std::nullopt,
     [](const Folder& folder) { EXPECT_EQ(acl(folder / "f.txt"), acl(folder.path(), true)); }},
    {"WritesABindMountedFileInPlace",
     [](const Folder& folder) {
         folder.write("source.txt", oldText);
         return bindMount(folder / "source.txt", folder / "f.txt");
     },
     Result::inPlace,
     {{"f.txt", newText}, {"source.txt", newText}}},
    {"WritesInPlaceInAnAppendOnlyFolder", fileThen(makeAppendOnly, true), Result::inPlace, {{"f.txt", newText}}},
    {"WritesWithoutReservingWhereSpaceCannotBeReserved",
     [](const Folder& folder) {
         if (!mountWithoutReserving(folder.path())) return false;
         folder.write("f.txt", std::string(100, 'o'));  // longer than the new text
         return hardLink(folder / "f.txt", folder / "g.txt");
     },
     Result::inPlace,
     {{"f.txt", newText}, {"g.txt", newText}}},
    {"CreatesAFileWhereSpaceCannotBeReserved",
     [](const Folder& folder) { return mountWithoutReserving(folder.path()); },
     Result::created,
     {{"f.txt", newText}}},
    {"KeepsTheOldTextWhenAnInPlaceWriteFindsTheDiskFull",
     [](const Folder& folder) {
         folder.write("f.txt", oldText);
         return hardLink(folder / "f.txt", folder / "g.txt");
     },
     Result::refused,
     {{"f.txt", oldText}, {"g.txt", oldText}},
     "f.txt",
     8},
    {"LeavesLeftoversOfEarlierSavesAlone",
     [](const Folder& folder) {
         folder.write("f.txt", oldText);
         for (const char* name : {".f.txt.Ab12Cd", ".f.txt.XXXXXX", "f.txt.00000000.tmp", "f.txt.12345678.tmp"})
             folder.write(name, "left\n");
         return true;
     },
     Result::replaced,
     {{"f.txt", newText},
      {".f.txt.Ab12Cd", "left\n"},
      {".f.txt.XXXXXX", "left\n"},
      {"f.txt.00000000.tmp", "left\n"},
      {"f.txt.12345678.tmp", "left\n"}}},
};

INSTANTIATE_TEST_SUITE_P(Files, SavingAFile, ::testing::ValuesIn(saves),
                         [](const auto& info) { return std::string(info.param.name); });

struct StateCase {
    const char* name;
    std::function<bool(const Folder&)> setUp;  // false: not to be made here
    platform::Status::Kind state;
};

void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

class LookingAtAFile : public ::testing::TestWithParam<StateCase> {};

TEST_P(LookingAtAFile, TellsWhatIsThere) {
    const StateCase& c = GetParam();
    Folder folder;
    if (!c.setUp(folder)) GTEST_SKIP() << "this platform cannot make the fault";
    EXPECT_EQ(state(folder.path(), "f.txt"), c.state);
}

using Kind = platform::Status::Kind;

const StateCase looks[] = {
    {"NothingIsMissing", nothing(), Kind::missing},
    {"AFileIsReadable", file(), Kind::done},
    {"AFolderIsUnreadable", [](const Folder& folder) { return fs::create_directory(folder / "f.txt"); }, Kind::failed},
    {"AFileThatCannotBeOpenedIsUnreadable", fileThen(makeUnreadable), Kind::failed},
    {"ALinkToNothingIsMissing", [](const Folder& folder) { return makeLink(folder / "f.txt", "real.txt"); },
     Kind::missing},
    {"ALinkLoopIsUnreadable",
     [](const Folder& folder) { return makeLink(folder / "f.txt", "g.txt") && makeLink(folder / "g.txt", "f.txt"); },
     Kind::failed},
    // Its open would wait for a writer that may never come.
    {"AFifoWithoutAWriterIsUnreadable", [](const Folder& folder) { return makeFifo(folder / "f.txt"); }, Kind::failed},
};

INSTANTIATE_TEST_SUITE_P(Files, LookingAtAFile, ::testing::ValuesIn(looks),
                         [](const auto& info) { return std::string(info.param.name); });

// A list read whole: a FIFO that gives a line and then stalls is not waited
// for in silence.
TEST(ReadingAFile, AStalledFifoIsUnreadable) {
    Folder folder;
    if (!makeFifo(folder / "f.txt")) GTEST_SKIP() << "this platform has no FIFOs";
    handToSaver(folder / "f.txt");
    HeldElsewhere writer(folder.path(), "f.txt", feedAndStall);
    ASSERT_TRUE(writer.taken());
    const platform::FileRead read = platform::readFile((folder / "f.txt").string(), 1000);
    EXPECT_EQ(read.status.kind, platform::Status::Kind::failed);
    EXPECT_EQ(read.status.reason, "一秒内没有读完");
}

TEST(ReadingAFile, ReadsUpToItsLimit) {
    Folder folder;
    folder.write("f.txt", oldText);
    const std::string name = (folder / "f.txt").string();
    EXPECT_EQ(platform::readFile(name, 2).bytes, platform::textFile(oldText).substr(0, 2));
    EXPECT_EQ(platform::readFile(name, 1000).bytes, platform::textFile(oldText));
    EXPECT_EQ(platform::readFile((folder / "none.txt").string(), 1000).status.kind, platform::Status::Kind::missing);
}

// A save while another program acts between two of its steps: the save is
// held at its first sync and at its first removal of a name, and the other
// acts as soon as the save has made anything in the folder.
struct RaceCase {
    const char* name;
    std::optional<std::size_t> sizeLimit;
    std::map<std::string, std::string> after;  // "->" a link, "special" a FIFO
    SaveBy how;
    bool saved;
    bool setApart = false;  // the other's file has something of its own, which the save must keep
    // What the other does (by default, makes f.txt with its own text), and
    // the list there first, if any.
    std::function<bool(const Folder&)> other = nullptr;
    const char* was = nullptr;
};

void PrintTo(const RaceCase& c, std::ostream* os) { *os << c.name; }

class SavingWhileAnotherActs : public ::testing::TestWithParam<RaceCase> {};

const std::string theirText = "theirs\n";

TEST_P(SavingWhileAnotherActs, KeepsWhatTheOtherMade) {
    const RaceCase& c = GetParam();
    Folder folder;
    if (c.was) folder.write("f.txt", c.was);
    bool made = true;
    const auto outcome = saveWhileAnotherActs(folder.path(), "f.txt", newText, c.how, c.sizeLimit, [&] {
        if (c.other) {
            made = c.other(folder);
            return;
        }
        folder.write("f.txt", theirText);
        if (c.setApart) {
            ASSERT_TRUE(setApart(folder / "f.txt"));
        }
    });
    if (!outcome) GTEST_SKIP() << "this platform cannot hold a save in the middle";
    if (!made) GTEST_SKIP() << "this platform cannot make what the other makes";
    EXPECT_EQ(outcome->saved, c.saved) << outcome->cause;
    // Under the lock, a list that left the name is the other's turn: the
    // caller starts again on what is there.
    EXPECT_EQ(outcome->overtaken, c.how == SaveBy::locking && !c.saved) << outcome->cause;
    std::map<fs::path, std::string> expected;
    for (const auto& [name, text] : c.after)
        expected[onDisk(name)] = text == "->" || text == "special" ? text : platform::textFile(text);
    EXPECT_EQ(folder.contents(), expected);
    if (c.setApart) {
        EXPECT_TRUE(isSetApart(folder / "f.txt")) << "saved over as a new file";
    }
}

// The other moves the list locked away, and puts something else in its place.
std::function<bool(const Folder&)> movesTheListAndPuts(const std::function<bool(const Folder&)>& put) {
    return [put](const Folder& folder) {
        fs::rename(folder / "f.txt", folder / "moved.txt");
        return put(folder);
    };
}

const RaceCase races[] = {
    {"AFailedSaveNeverRemovesAFileAnotherMade", 0, {{"f.txt", theirText}}, SaveBy::replacing, false},
    {"ANewFileNeverTakesTheNameOfOneThatArrived", std::nullopt, {{"f.txt", theirText}}, SaveBy::creating, false},
    // A file that was not there when the save began, but is when it ends, is
    // saved as a file that was there: it keeps what it had.
    {"AFileThatArrivedIsSavedAsOneThatWasThere", std::nullopt, {{"f.txt", newText}}, SaveBy::replacing, true, true},
    // Under the lock, only the list locked and read is replaced.
    {"SavesOnlyTheListItLockedWithANewListInItsPlace",
     std::nullopt,
     {{"f.txt", theirText}, {"moved.txt", oldText}},
     SaveBy::locking,
     false,
     false,
     movesTheListAndPuts([](const Folder& folder) {
         folder.write("f.txt", theirText);
         return true;
     }),
     oldText.c_str()},
    {"SavesOnlyTheListItLockedWithALinkInItsPlace",
     std::nullopt,
     {{"f.txt", "->"}, {"moved.txt", oldText}, {"other.txt", theirText}},
     SaveBy::locking,
     false,
     false,
     movesTheListAndPuts([](const Folder& folder) {
         folder.write("other.txt", theirText);
         return makeLink(folder / "f.txt", folder / "other.txt");
     }),
     oldText.c_str()},
    {"SavesOnlyTheListItLockedWithAFifoInItsPlace",
     std::nullopt,
     {{"f.txt", "special"}, {"moved.txt", oldText}},
     SaveBy::locking,
     false,
     false,
     movesTheListAndPuts([](const Folder& folder) { return makeFifo(folder / "f.txt"); }),
     oldText.c_str()},
    // An update reads the list that took the place of the one it locked and
    // changes that.
    {"AnUpdateStartsAgainOnTheListThatTookItsPlace",
     std::nullopt,
     {{"f.txt", theirText + newText}, {"moved.txt", oldText}},
     SaveBy::updating,
     true,
     false,
     movesTheListAndPuts([](const Folder& folder) {
         folder.write("f.txt", theirText);
         return true;
     }),
     oldText.c_str()},
    {"SavesOnlyTheListItLockedWithNothingInItsPlace",
     std::nullopt,
     {{"moved.txt", oldText}},
     SaveBy::locking,
     false,
     false,
     movesTheListAndPuts([](const Folder&) { return true; }),
     oldText.c_str()},
};

INSTANTIATE_TEST_SUITE_P(Files, SavingWhileAnotherActs, ::testing::ValuesIn(races),
                         [](const auto& info) { return std::string(info.param.name); });

// An update reads the file as it is and saves what the change makes of it:
// the file's text with newText added, except that theirText is left alone.
struct UpdateCase {
    const char* name;
    std::function<bool(const Folder&)> setUp;  // false: not to be made here
    std::map<std::string, std::string> after;  // "->" a link
};

void PrintTo(const UpdateCase& c, std::ostream* os) { *os << c.name; }

class UpdatingAFile : public ::testing::TestWithParam<UpdateCase> {};

TEST_P(UpdatingAFile, ChangesItAsItIsNow) {
    const UpdateCase& c = GetParam();
    Folder folder;
    if (!c.setUp(folder)) GTEST_SKIP() << "this platform cannot make the fault";
    const auto change = [](const platform::FileRead& now) -> std::optional<std::string> {
        if (now.bytes == platform::textFile(theirText)) return std::nullopt;
        return now.bytes + platform::textFile(newText);
    };
    const platform::Status saved = platform::updateFile((folder / "f.txt").string(), 1000, change, [] {});
    EXPECT_TRUE(saved) << saved.reason;
    std::map<fs::path, std::string> expected;
    for (const auto& [name, text] : c.after) expected[onDisk(name)] = text == "->" ? text : platform::textFile(text);
    EXPECT_EQ(folder.contents(), expected);
}

auto holding(const std::string& text) {
    return [text](const Folder& folder) {
        folder.write("f.txt", text);
        return true;
    };
}

const UpdateCase updates[] = {
    {"ChangesTheFileThere", holding(oldText), {{"f.txt", oldText + newText}}},
    {"MakesAMissingFile", [](const Folder&) { return true; }, {{"f.txt", newText}}},
    {"MakesAFileThroughALinkToNothing",
     [](const Folder& folder) { return makeLink(folder / "f.txt", "g.txt"); },
     {{"f.txt", "->"}, {"g.txt", newText}}},
    {"LeavesAFileTheChangeLeaves", holding(theirText), {{"f.txt", theirText}}},
};

INSTANTIATE_TEST_SUITE_P(Files, UpdatingAFile, ::testing::ValuesIn(updates),
                         [](const auto& info) { return std::string(info.param.name); });

// The lock on a list, as two programs take it: the other program takes its
// lock first (or, as an outsider, what it can), then this one tries.
struct LockCase {
    const char* name;
    std::function<bool(const Folder&)> setUp;   // false: not to be made here
    std::string heldAt;                         // where the other takes its lock
    std::string lockedAt;                       // where this one takes its
    bool waits;                                 // for the other, until it lets go
    bool byOutsider = false;                    // the other may only read the list
    bool lockedThroughAnotherSpelling = false;  // this one names the folder another way
};

void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }

class LockingAList : public ::testing::TestWithParam<LockCase> {};

Taken takeLock(const std::string& name) {
    auto lock = std::make_shared<platform::FileLock>(name, [] {});
    return lock->status() ? lock : nullptr;
}

TEST_P(LockingAList, HoldsAgainstOthersWhoMayWriteIt) {
    const LockCase& c = GetParam();
    Folder folder;
    if (!c.setUp(folder)) GTEST_SKIP() << "this platform cannot make the fault";
    HeldElsewhere other(folder.path(), c.heldAt, c.byOutsider ? holdAsReader : takeLock, c.byOutsider);
    if (!other.taken()) GTEST_SKIP() << "this platform cannot make the other program";
    std::atomic<int> waitsSaid{0};
    std::atomic<bool> decided{false};
    const std::optional<fs::path> spelling =
        c.lockedThroughAnotherSpelling ? anotherSpelling(folder.path()) : std::optional<fs::path>(folder.path());
    if (!spelling) GTEST_SKIP() << "this platform cannot spell the folder another way";
    std::optional<platform::FileLock> lock;
    std::thread taking([&] {
        lock.emplace((*spelling / c.lockedAt).string(), [&] { ++waitsSaid; });
        decided = true;
    });
    // Until this one says it waits, or has decided.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(platform::lockPatienceSeconds / 2);
    while (waitsSaid == 0 && !decided && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(decided, !c.waits) << "the lock " << (c.waits ? "did not wait" : "waited");
    EXPECT_EQ(waitsSaid, c.waits ? 1 : 0);
    other.release();
    taking.join();
    EXPECT_TRUE(lock->allowsSave()) << lock->status().reason;
    EXPECT_EQ(waitsSaid, c.waits ? 1 : 0) << "the wait was said more than once";
}

auto list() {
    return [](const Folder& folder) {
        folder.write("ID.txt", oldText);
        return true;
    };
}

const LockCase locks[] = {
    {"SecondLockWaitsForTheFirst", list(), "ID.txt", "ID.txt", true},
    {"HoldsInAFolderTheUserCannotList",
     [](const Folder& folder) {
         folder.write("ID.txt", oldText);
         return makeUnlistable(folder.path());
     },
     "ID.txt", "ID.txt", true},
    {"IsOnTheListTwoLinksLeadTo",
     [](const Folder& folder) {
         fs::create_directory(folder / "a");
         fs::create_directory(folder / "b");
         folder.write("list.txt", oldText);
         return makeLink(folder / "a/ID.txt", "../list.txt") && makeLink(folder / "b/ID.txt", "../list.txt");
     },
     "a/ID.txt", "b/ID.txt", true},
    {"IsOnTheListTwoNamesLeadTo",
     [](const Folder& folder) {
         fs::create_directory(folder / "a");
         fs::create_directory(folder / "b");
         folder.write("a/ID.txt", oldText);
         return hardLink(folder / "a/ID.txt", folder / "b/ID.txt");
     },
     "a/ID.txt", "b/ID.txt", true},
    // Whoever may read the list can lock it: that delays a save, never lets
    // two writers past each other.
    {"WaitsForAReadersLock", list(), "ID.txt", "ID.txt", true, true},
    {"IsOnTheListWhateverSpellingOfItsFolder", list(), "ID.txt", "ID.txt", true, false, true},
};

INSTANTIATE_TEST_SUITE_P(Files, LockingAList, ::testing::ValuesIn(locks),
                         [](const auto& info) { return std::string(info.param.name); });

// A program stopped or hung in its save holds the others back for the
// lock's patience at most: then the lock gives up, having said it waits.
TEST(FileLock, GivesUpOnAHolderThatNeverLetsGo) {
    Folder folder;
    folder.write("ID.txt", oldText);
    HeldElsewhere other(folder.path(), "ID.txt", takeLock);
    if (!other.taken()) GTEST_SKIP() << "this platform cannot make the other program";
    int waitsSaid = 0;
    const auto start = std::chrono::steady_clock::now();
    const platform::FileLock lock((folder.path() / "ID.txt").string(), [&] { ++waitsSaid; });
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(lock.status().kind, platform::Status::Kind::busy);
    EXPECT_EQ(waitsSaid, 1);
    EXPECT_GE(waited, std::chrono::seconds(platform::lockPatienceSeconds));
}

// A program saves the list it holds the lock on: the list is replaced as
// any file is, never written in place, where a kill could leave a mix of the
// two lists.
TEST(FileLock, SavesThroughANewFileWhileHeld) {
    Folder folder;
    folder.write("ID.txt", oldText);
    const std::uint64_t before = identity(folder / "ID.txt");
    platform::FileLock lock((folder / "ID.txt").string(), [] {});
    if (!lock.status()) GTEST_SKIP() << "this platform has no locks between programs";
    const platform::Status saved = lock.replace(platform::textFile(newText));
    EXPECT_TRUE(saved) << saved.reason;
    if (replacesThroughNewFiles()) {
        EXPECT_NE(identity(folder / "ID.txt"), before) << "written in place";
    }
    EXPECT_EQ(folder.contents(), (std::map<fs::path, std::string>{{onDisk("ID.txt"), platform::textFile(newText)}}));
}

// Another program replaces the list and lets go of its lock between this
// one's open of the list and its lock: the lock is taken again on the new
// list, and the save replaces that.
TEST(FileLock, IsTakenAgainOnAListReplacedWhileTakingIt) {
    Folder folder;
    folder.write("f.txt", oldText);
    handToSaver(folder / "f.txt");
    HeldElsewhere other(folder.path(), "f.txt", takeLock);
    if (!other.taken()) GTEST_SKIP() << "this platform cannot make the other program";
    const auto outcome = lockWhileAnotherActs(folder.path(), "f.txt", newText, [&] {
        folder.write("theirs.txt", theirText);
        fs::rename(folder / "theirs.txt", folder / "f.txt");
        other.release();
    });
    if (!outcome) GTEST_SKIP() << "this platform replaces no list while it is open";
    EXPECT_TRUE(outcome->saved) << outcome->cause;
    EXPECT_EQ(folder.contents(), (std::map<fs::path, std::string>{{onDisk("f.txt"), platform::textFile(newText)}}));
}

// A new file never takes a name that is there: the caller is told it exists
// (a list another program made first is then read, not written over).
TEST(CreatingAFile, FindsAFileThereAndLeavesIt) {
    Folder folder;
    folder.write("f.txt", oldText);
    const platform::Status made = platform::createFile((folder / "f.txt").string(), platform::textFile(newText));
    EXPECT_EQ(made.kind, platform::Status::Kind::exists) << made.reason;
    EXPECT_EQ(folder.contents(), (std::map<fs::path, std::string>{{onDisk("f.txt"), platform::textFile(oldText)}}));
}

// Where there is no list, or a FIFO, there is nothing to lock, and nothing
// is waited for: the save makes the list exclusively, so that a list that
// appears meanwhile is kept; a FIFO gets the bytes as any writer's would.
struct NothingToLock {
    const char* name;
    std::function<bool(const Folder&)> setUp;  // false: not to be made here
    platform::Status::Kind state;
};

void PrintTo(const NothingToLock& c, std::ostream* os) { *os << c.name; }

class LockingNoList : public ::testing::TestWithParam<NothingToLock> {};

TEST_P(LockingNoList, WaitsForNothing) {
    const NothingToLock& c = GetParam();
    Folder folder;
    if (!c.setUp(folder)) GTEST_SKIP() << "this platform cannot make the fault";
    const platform::FileLock lock((folder / "ID.txt").string(), [] { ADD_FAILURE() << "waited"; });
    EXPECT_EQ(lock.status().kind, c.state);
    EXPECT_TRUE(lock.allowsSave());
}

const NothingToLock noLists[] = {
    {"FindsTheListMissing", [](const Folder&) { return true; }, platform::Status::Kind::missing},
    {"FindsNothingToLockInAFifo", [](const Folder& folder) { return makeFifo(folder / "ID.txt"); },
     platform::Status::Kind::nothingToLock},
};

INSTANTIATE_TEST_SUITE_P(FileLock, LockingNoList, ::testing::ValuesIn(noLists),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
