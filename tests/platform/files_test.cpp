// The files header's contract, one table of rows run on two disks: this
// machine's own file system (Files/..., the conformance suite: each row lays
// out a folder with the platform's own means and saves as an ordinary user)
// and the file system in memory (Memory/..., ctest -L memory). A fault a disk
// cannot make skips its row there.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "disks.h"
#include "files.h"

namespace {

namespace fs = std::filesystem;
using namespace files_rows;
using Kind = platform::Status::Kind;

// A row of a table on one disk.
template <typename Row>
struct On {
    MakeDisk disk;
    Row row;
};

template <typename Row>
void PrintTo(const On<Row>& c, std::ostream* os) {
    *os << c.row.name;
}

// The rows of a table, on the disk that make makes.
template <typename Row, std::size_t size>
std::vector<On<Row>> on(MakeDisk make, const Row (&rows)[size]) {
    std::vector<On<Row>> all;
    for (const Row& row : rows) all.push_back({make, row});
    return all;
}

const auto rowName = [](const auto& info) { return std::string(info.param.row.name); };

// Each table on both disks: Files/Table.Test/Row and Memory/Table.Test/Row.
#define ON_BOTH_DISKS(Table, rows)                                                            \
    INSTANTIATE_TEST_SUITE_P(Files, Table, ::testing::ValuesIn(on(realDisk, rows)), rowName); \
    INSTANTIATE_TEST_SUITE_P(Memory, Table, ::testing::ValuesIn(on(memoryDisk, rows)), rowName)

const std::string oldText = "old\n", newText = "new\n张三\n", theirText = "theirs\n";
const std::string longName(250, 'n');

// How the save left the file under the name: a new file made, the old one
// replaced by another, the old one written in place, or nothing changed.
enum class Result { created, replaced, inPlace, refused };

using SetUp = std::function<bool(Disk&)>;  // false: not to be made on this disk

struct SaveCase {
    const char* name;
    SetUp setUp;
    Result result;
    std::map<std::string, std::string> after;  // every name left (GBK), "->" a link, "/" a folder
    std::string target = "f.txt";
    std::optional<std::size_t> sizeLimit = std::nullopt;
    std::function<void(Disk&)> check = nullptr;  // what else must hold afterwards
    std::string text = newText;                  // what is saved
};

class SavingAFile : public ::testing::TestWithParam<On<SaveCase>> {};

TEST_P(SavingAFile, KeepsTheContract) {
    const SaveCase& c = GetParam().row;
    const std::unique_ptr<Disk> disk = GetParam().disk();
    if (!c.setUp(*disk)) GTEST_SKIP() << "this disk cannot make the fault";
    const std::uint64_t before = disk->identity(c.target);
    const std::optional<Outcome> outcome = disk->save(SaveBy::replacing, c.target, c.text, c.sizeLimit);
    if (!outcome) GTEST_SKIP() << "this disk cannot limit a file's size";
    EXPECT_EQ(outcome->saved, c.result != Result::refused) << outcome->cause;
    EXPECT_EQ(outcome->cause.empty(), c.result != Result::refused) << outcome->cause;
    const std::uint64_t after = disk->identity(c.target);
    if (c.result == Result::replaced && disk->replacesThroughNewFiles()) {
        EXPECT_NE(after, before) << "not replaced through a new file";
    } else if (c.result != Result::created) {
        EXPECT_EQ(after, before) << "not the same file";
    }
    EXPECT_EQ(disk->contents(), expected(*disk, c.after));
    if (c.check) c.check(*disk);
}

SetUp file(const std::string& text = oldText) {
    return [text](Disk& disk) {
        disk.write("f.txt", text);
        return true;
    };
}
SetUp nothing() {
    return [](Disk&) { return true; };
}
// The old f.txt, then the fault made on it (or on the folder).
SetUp fileThen(Fault fault, bool onFolder = false) {
    return [=](Disk& disk) {
        disk.write("f.txt", oldText);
        return disk.fault(fault, onFolder ? "" : "f.txt");
    };
}
SetUp hardLinked(const std::string& text = oldText) {
    return [text](Disk& disk) {
        disk.write("f.txt", text);
        return disk.hardLink("f.txt", "g.txt");
    };
}
// What only this machine's kernel can make (its users, protections, ACLs,
// mounts), in the folder.
SetUp onThisMachine(const std::function<bool(Disk&, const fs::path&)>& make) {
    return [make](Disk& disk) { return disk.folder() && make(disk, *disk.folder()); };
}

// A fault of the kernel's protections, made only where the shell's "> f.txt"
// is refused too, so that the row cannot pass for another reason.
SetUp protectedBy(const char* which, const std::function<bool(Disk&, const fs::path&)>& make) {
    return onThisMachine([=](Disk& disk, const fs::path& folder) {
        if (!make(disk, folder) || !files_faults::protect(which)) return false;
        if (!files_faults::shellOpens(folder, "f.txt")) return true;
        ADD_FAILURE() << "the shell is not refused";
        return false;
    });
}

const std::string fourNames = "manager_01\nmanager_02\nmanager_03\nmanager_04\n";

const SaveCase saves[] = {
    {"CreatesAMissingFile", nothing(), Result::created, {{"f.txt", newText}}},
    {"ReplacesAFileThroughANewOne", file(), Result::replaced, {{"f.txt", newText}}},
    {"NamesTheFileInTheUsersCharset",
     [](Disk& disk) {
         disk.write("书籍.txt", oldText);
         return true;
     },
     Result::replaced,
     {{"书籍.txt", newText}},
     "书籍.txt"},
    {"ReplacesAFileWhoseTemporaryNameWouldBeTooLong",
     [](Disk& disk) {
         disk.write(longName, oldText);
         return true;
     },
     Result::replaced,
     {{longName, newText}},
     longName},
    {"RefusesAReadOnlyFile", fileThen(Fault::readOnly), Result::refused, {{"f.txt", oldText}}},
    {"RefusesAFolder", [](Disk& disk) { return disk.makeFolder("f.txt"); }, Result::refused, {{"f.txt", "/"}}},
    {"RefusesAMissingFolder", nothing(), Result::refused, {}, "no/f.txt"},
    {"KeepsTheOldTextOnAFullDisk", file(), Result::refused, {{"f.txt", oldText}}, "f.txt", 4},
    {"KeepsTheOldTextOnADiskThatFilledUp",
     [](Disk& disk) { return disk.fault(Fault::smallDisk, "") && file()(disk) && disk.fault(Fault::fillDisk, ""); },
     Result::refused,
     {{"f.txt", oldText}}},
    {"WritesAFileWithASecondHardLinkInPlace", hardLinked(), Result::inPlace, {{"f.txt", newText}, {"g.txt", newText}}},
    {"WritesInPlaceWhereTheFolderRefusesNewFiles",
     fileThen(Fault::refusesNewFiles, true),
     Result::inPlace,
     {{"f.txt", newText}}},
    {"WritesInPlaceAFileTheUserCannotGiveANewFile",
     fileThen(Fault::someoneElses),
     Result::inPlace,
     {{"f.txt", newText}}},
    {"SavesTheFileALinkLeadsTo",
     [](Disk& disk) {
         disk.write("real.txt", oldText);
         return disk.makeLink("f.txt", "real.txt");
     },
     Result::replaced,
     {{"f.txt", "->"}, {"real.txt", newText}}},
    {"CreatesTheFileALinkToNothingLeadsTo",
     [](Disk& disk) { return disk.makeLink("f.txt", "real.txt"); },
     Result::created,
     {{"f.txt", "->"}, {"real.txt", newText}}},
    {"RefusesALinkLoop",
     [](Disk& disk) { return disk.makeLink("f.txt", "g.txt") && disk.makeLink("g.txt", "f.txt"); },
     Result::refused,
     {{"f.txt", "->"}, {"g.txt", "->"}}},
    {"RefusesAnotherUsersLinkWhereTheKernelProtectsLinks",
     protectedBy("symlinks",
                 [](Disk& disk, const fs::path& folder) {
                     disk.write("real.txt", oldText);
                     return files_faults::makeOthersLink(folder / "f.txt", "real.txt");
                 }),
     Result::refused,
     {{"f.txt", "->"}, {"real.txt", oldText}}},
    {"RefusesAnotherUsersFileWhereTheKernelProtectsFiles",
     protectedBy("regular",
                 [](Disk& disk, const fs::path& folder) {
                     disk.write("f.txt", oldText);
                     return files_faults::makeOthers(folder / "f.txt");
                 }),
     Result::refused,
     {{"f.txt", oldText}}},
    {"RefusesAnotherUsersFifoWhereTheKernelProtectsFifos",
     protectedBy("fifos",
                 [](Disk& disk, const fs::path& folder) {
                     return disk.makeFifo("f.txt") && files_faults::makeOthers(folder / "f.txt");
                 }),
     Result::refused,
     {{"f.txt", "special"}}},
    {"KeepsTheAclOfAReplacedFile",
     onThisMachine([](Disk& disk, const fs::path& folder) {
         disk.write("f.txt", oldText);
         disk.write("same.txt", "");
         return files_faults::grantAnotherUser(folder / "f.txt") && files_faults::grantAnotherUser(folder / "same.txt");
     }),
     Result::replaced,
     {{"f.txt", newText}, {"same.txt", ""}},
     "f.txt",
     std::nullopt,
     [](Disk& disk) {
         const fs::path& folder = *disk.folder();
         EXPECT_EQ(files_faults::acl(folder / "f.txt"), files_faults::acl(folder / "same.txt"));
         EXPECT_EQ(fs::status(folder / "f.txt").permissions(), fs::status(folder / "same.txt").permissions());
     }},
    // The temporary file inherits the folder's default ACL: a replaced file
    // ends with the old file's ACL (here none), never with more.
    {"KeepsExactlyTheAclOfAReplacedFile",
     onThisMachine([](Disk& disk, const fs::path& folder) {
         disk.write("f.txt", oldText);
         disk.write("same.txt", "");
         fs::permissions(folder / "f.txt", fs::perms(0640));
         fs::permissions(folder / "same.txt", fs::perms(0640));
         return files_faults::grantByDefault(folder);
     }),
     Result::replaced,
     {{"f.txt", newText}, {"same.txt", ""}},
     "f.txt",
     std::nullopt,
     [](Disk& disk) {
         const fs::path& folder = *disk.folder();
         EXPECT_EQ(files_faults::acl(folder / "f.txt"), "");
         EXPECT_EQ(fs::status(folder / "f.txt").permissions(), fs::status(folder / "same.txt").permissions());
     }},
    {"KeepsTheModeAndInodeFlagsOfAReplacedFile",
     [](Disk& disk) { return file()(disk) && disk.setKeptThings("f.txt"); },
     Result::replaced,
     {{"f.txt", newText}},
     "f.txt",
     std::nullopt,
     [](Disk& disk) {
         disk.write("same.txt", "");
         ASSERT_TRUE(disk.setKeptThings("same.txt"));
         EXPECT_EQ(disk.keptThings("f.txt"), disk.keptThings("same.txt"));
     }},
    {"GivesANewFileTheFoldersDefaultAcl",
     onThisMachine([](Disk&, const fs::path& folder) { return files_faults::grantByDefault(folder); }),
     Result::created,
     {{"f.txt", newText}},
     "f.txt",
     std::nullopt,
     [](Disk& disk) {
         const fs::path& folder = *disk.folder();
         EXPECT_EQ(files_faults::acl(folder / "f.txt"), files_faults::acl(folder, true));
     }},
    {"WritesABindMountedFileInPlace",
     onThisMachine([](Disk& disk, const fs::path& folder) {
         disk.write("source.txt", oldText);
         return files_faults::bindMount(folder / "source.txt", folder / "f.txt");
     }),
     Result::inPlace,
     {{"f.txt", newText}, {"source.txt", newText}}},
    {"WritesInPlaceInAnAppendOnlyFolder", fileThen(Fault::appendOnly, true), Result::inPlace, {{"f.txt", newText}}},
    {"WritesWithoutReservingWhereSpaceCannotBeReserved",
     [](Disk& disk) {
         if (!disk.fault(Fault::withoutReserving, "")) return false;
         disk.write("f.txt", std::string(100, 'o'));  // longer than the new text
         return disk.hardLink("f.txt", "g.txt");
     },
     Result::inPlace,
     {{"f.txt", newText}, {"g.txt", newText}}},
    {"CreatesAFileWhereSpaceCannotBeReserved",
     [](Disk& disk) { return disk.fault(Fault::withoutReserving, ""); },
     Result::created,
     {{"f.txt", newText}}},
    {"KeepsTheOldTextWhenAnInPlaceWriteFindsTheDiskFull",
     hardLinked(),
     Result::refused,
     {{"f.txt", oldText}, {"g.txt", oldText}},
     "f.txt",
     8},
    // The write runs into the limit part way: the old bytes are put back.
    {"KeepsTheOldTextWhenAnInPlaceWriteRunsIntoTheSizeLimit",
     hardLinked(fourNames),
     Result::refused,
     {{"f.txt", fourNames}, {"g.txt", fourNames}},
     "f.txt",
     20,
     nullptr,
     fourNames + fourNames},
    // The space runs out part way through its reservation: the file keeps its
    // old bytes and its old size.
    {"KeepsTheOldTextAndSizeWhenAnInPlaceWriteFindsADiskFilledUp",
     [](Disk& disk) {
         return disk.fault(Fault::smallDisk, "") && hardLinked()(disk) && disk.fault(Fault::fillDisk, "");
     },
     Result::refused,
     {{"f.txt", oldText}, {"g.txt", oldText}},
     "f.txt",
     std::nullopt,
     nullptr,
     std::string(3 << 12, 'n')},
    // A leftover of a killed save is removed; one a save under way holds, and
    // any other file, stay.
    {"RemovesLeftoversOfKilledSaves",
     [](Disk& disk) {
         disk.write("f.txt", oldText);
         for (const char* name : {".f.txt.saving-Ab12Cd", ".f.txt.saving-Live00", ".f.txt.Ab12Cd",
                                  ".g.txt.saving-Ab12Cd", "f.txt.12345678.tmp"})
             disk.write(name, "left\n");
         return disk.holdLocked(".f.txt.saving-Live00");
     },
     Result::replaced,
     {{"f.txt", newText},
      {".f.txt.saving-Live00", "left\n"},
      {".f.txt.Ab12Cd", "left\n"},
      {".g.txt.saving-Ab12Cd", "left\n"},
      {"f.txt.12345678.tmp", "left\n"}}},
};

ON_BOTH_DISKS(SavingAFile, saves);

struct StateCase {
    const char* name;
    SetUp setUp;
    Kind state;
};

class LookingAtAFile : public ::testing::TestWithParam<On<StateCase>> {};

TEST_P(LookingAtAFile, TellsWhatIsThere) {
    const StateCase& c = GetParam().row;
    const std::unique_ptr<Disk> disk = GetParam().disk();
    if (!c.setUp(*disk)) GTEST_SKIP() << "this disk cannot make the fault";
    EXPECT_EQ(disk->state("f.txt"), c.state);
}

const StateCase looks[] = {
    {"NothingIsMissing", nothing(), Kind::missing},
    {"AFileIsReadable", file(), Kind::done},
    {"AFolderIsUnreadable", [](Disk& disk) { return disk.makeFolder("f.txt"); }, Kind::failed},
    {"AFileThatCannotBeOpenedIsUnreadable", fileThen(Fault::unreadable), Kind::failed},
    {"ALinkToNothingIsMissing", [](Disk& disk) { return disk.makeLink("f.txt", "real.txt"); }, Kind::missing},
    {"ALinkLoopIsUnreadable",
     [](Disk& disk) { return disk.makeLink("f.txt", "g.txt") && disk.makeLink("g.txt", "f.txt"); }, Kind::failed},
    // Its open would wait for a writer that may never come.
    {"AFifoWithoutAWriterIsUnreadable", [](Disk& disk) { return disk.makeFifo("f.txt"); }, Kind::failed},
};

ON_BOTH_DISKS(LookingAtAFile, looks);

// A read to its limit, and a FIFO that gives a line and then stalls: not
// waited for in silence.
struct ReadCase {
    const char* name;
    SetUp setUp;
    std::size_t limit;
    Kind kind;
    std::string bytes;  // as written before the text file's line ends
    std::string reason = "";
};

class ReadingAFile : public ::testing::TestWithParam<On<ReadCase>> {};

TEST_P(ReadingAFile, GivesItsBytesUpToTheLimit) {
    const ReadCase& c = GetParam().row;
    const std::unique_ptr<Disk> disk = GetParam().disk();
    if (!c.setUp(*disk)) GTEST_SKIP() << "this disk cannot make the fault";
    const platform::FileRead read = disk->read("f.txt", c.limit);
    EXPECT_EQ(read.status.kind, c.kind) << read.status.reason;
    EXPECT_EQ(read.bytes, c.bytes.empty() ? "" : platform::textFile(c.bytes).substr(0, c.limit));
    EXPECT_EQ(read.status.reason, c.reason);
}

const ReadCase reads[] = {
    {"ReadsUpToItsLimit", file(), 2, Kind::done, oldText},
    {"ReadsAllOfAShorterFile", file(), 1000, Kind::done, oldText},
    {"FindsNothingMissing", nothing(), 1000, Kind::missing, ""},
    {"AStalledFifoIsUnreadable", [](Disk& disk) { return disk.feedAndStall("f.txt"); }, 1000, Kind::failed, "",
     "一秒内没有读完"},
};

ON_BOTH_DISKS(ReadingAFile, reads);

// A save while another program acts between two of its steps: at the save's
// first sync, or its first removal of a name.
struct RaceCase {
    const char* name;
    std::optional<std::size_t> sizeLimit;
    std::map<std::string, std::string> after;  // "->" a link, "special" a FIFO
    SaveBy how;
    bool saved;
    bool setApart = false;  // the other's file has something of its own, which the save must keep
    // What the other does (by default, makes f.txt with its own text), and
    // what is there first, if anything.
    std::function<bool(Disk&)> other = nullptr;
    SetUp before = nothing();
};

class SavingWhileAnotherActs : public ::testing::TestWithParam<On<RaceCase>> {};

TEST_P(SavingWhileAnotherActs, KeepsWhatTheOtherMade) {
    const RaceCase& c = GetParam().row;
    const std::unique_ptr<Disk> disk = GetParam().disk();
    bool made = c.before(*disk);
    const auto outcome = disk->saveWhileAnotherActs(c.how, "f.txt", newText, c.sizeLimit, [&] {
        if (c.other) {
            made = c.other(*disk);
            return;
        }
        disk->write("f.txt", theirText);
        if (c.setApart) {
            ASSERT_TRUE(disk->setApart("f.txt"));
        }
    });
    if (!outcome) GTEST_SKIP() << "this disk cannot hold a save in the middle";
    if (!made) GTEST_SKIP() << "this disk cannot make what the other makes";
    EXPECT_EQ(outcome->saved, c.saved) << outcome->cause;
    EXPECT_EQ(disk->contents(), expected(*disk, c.after));
    if (c.setApart) {
        EXPECT_TRUE(disk->isSetApart("f.txt")) << "saved over as a new file";
    }
}

// The other moves the list locked away, and puts something else in its place.
std::function<bool(Disk&)> movesTheListAndPuts(const std::function<bool(Disk&)>& put) {
    return [put](Disk& disk) { return disk.moveName("f.txt", "moved.txt") && put(disk); };
}

const RaceCase races[] = {
    {"AFailedSaveNeverRemovesAFileAnotherMade", 0, {{"f.txt", theirText}}, SaveBy::replacing, false},
    // A list another program made first is read under its lock and changed.
    {"ANewFileNeverTakesTheNameOfOneThatArrived",
     std::nullopt,
     {{"f.txt", theirText + newText}},
     SaveBy::updating,
     true},
    // A file that was not there when the save began, but is when it ends, is
    // saved as a file that was there: it keeps what it had.
    {"AFileThatArrivedIsSavedAsOneThatWasThere", std::nullopt, {{"f.txt", newText}}, SaveBy::replacing, true, true},
    // An update reads the list that took the place of the one it locked, and
    // changes that.
    {"AnUpdateStartsAgainOnTheListThatTookItsPlace",
     std::nullopt,
     {{"f.txt", theirText + newText}, {"moved.txt", oldText}},
     SaveBy::updating,
     true,
     false,
     movesTheListAndPuts([](Disk& disk) {
         disk.write("f.txt", theirText);
         return true;
     }),
     file()},
    {"AnUpdateStartsAgainOnTheListALinkInItsPlaceLeadsTo",
     std::nullopt,
     {{"f.txt", "->"}, {"moved.txt", oldText}, {"other.txt", theirText + newText}},
     SaveBy::updating,
     true,
     false,
     movesTheListAndPuts([](Disk& disk) {
         disk.write("other.txt", theirText);
         return disk.makeLink("f.txt", "other.txt");
     }),
     file()},
    {"AnUpdateSavesNothingOverAFifoInItsPlace",
     std::nullopt,
     {{"f.txt", "special"}, {"moved.txt", oldText}},
     SaveBy::updating,
     false,
     false,
     movesTheListAndPuts([](Disk& disk) { return disk.makeFifo("f.txt"); }),
     file()},
    {"AnUpdateMakesTheListAgainWhereNothingTookItsPlace",
     std::nullopt,
     {{"f.txt", newText}, {"moved.txt", oldText}},
     SaveBy::updating,
     true,
     false,
     movesTheListAndPuts([](Disk&) { return true; }),
     file()},
    // The list a link leads to copied and the link pointed at the copy: the
    // update changes the copy, the list the name now leads to.
    {"AnUpdateStartsAgainWhereTheLinkNowLeads",
     std::nullopt,
     {{"f.txt", "->"}, {"a.txt", oldText}, {"b.txt", oldText + newText}},
     SaveBy::updating,
     true,
     false,
     [](Disk& disk) {
         return disk.copyFile("a.txt", "b.txt") && disk.removeName("f.txt") && disk.makeLink("f.txt", "b.txt");
     },
     [](Disk& disk) {
         disk.write("a.txt", oldText);
         return disk.makeLink("f.txt", "a.txt");
     }},
};

ON_BOTH_DISKS(SavingWhileAnotherActs, races);

// An update reads the file as it is and saves what the change makes of it:
// the file's text with newText added, except that theirText is left alone.
struct UpdateCase {
    const char* name;
    SetUp setUp;
    std::map<std::string, std::string> after;  // "->" a link, "special" a FIFO
    Kind kind = Kind::done;
    std::string reason = "";
};

class UpdatingAFile : public ::testing::TestWithParam<On<UpdateCase>> {};

TEST_P(UpdatingAFile, ChangesItAsItIsNow) {
    const UpdateCase& c = GetParam().row;
    const std::unique_ptr<Disk> disk = GetParam().disk();
    if (!c.setUp(*disk)) GTEST_SKIP() << "this disk cannot make the fault";
    const std::uint64_t before = disk->identity("f.txt");
    const auto change = [](const platform::FileRead& now) -> std::optional<std::string> {
        if (now.bytes == platform::textFile(theirText)) return std::nullopt;
        return now.bytes + platform::textFile(newText);
    };
    const platform::Status saved = disk->update("f.txt", change, [] { ADD_FAILURE() << "waited"; });
    EXPECT_EQ(saved.kind, c.kind) << saved.reason;
    EXPECT_EQ(saved.reason, c.reason);
    EXPECT_EQ(disk->contents(), expected(*disk, c.after));
    // Replaced through a new file, never written in place, where a kill could
    // leave a mix of the two lists.
    if (before && c.kind == Kind::done && c.after.at("f.txt") != theirText && disk->replacesThroughNewFiles()) {
        EXPECT_NE(disk->identity("f.txt"), before);
    }
}

SetUp holding(const std::string& text) {
    return [text](Disk& disk) {
        disk.write("f.txt", text);
        return true;
    };
}

const UpdateCase updates[] = {
    {"ChangesTheFileThere", holding(oldText), {{"f.txt", oldText + newText}}},
    {"MakesAMissingFile", nothing(), {{"f.txt", newText}}},
    {"MakesAFileThroughALinkToNothing",
     [](Disk& disk) { return disk.makeLink("f.txt", "g.txt"); },
     {{"f.txt", "->"}, {"g.txt", newText}}},
    {"LeavesAFileTheChangeLeaves", holding(theirText), {{"f.txt", theirText}}},
    // A FIFO takes no lock and holds no list: nothing is waited for, and
    // nothing saved over it.
    {"SavesNothingOverAFifo",
     [](Disk& disk) { return disk.makeFifo("f.txt"); },
     {{"f.txt", "special"}},
     Kind::failed,
     "不是普通文件"},
};

ON_BOTH_DISKS(UpdatingAFile, updates);

// The lock on a list, as two programs take it: the other takes its lock
// first (another bookstore's update, or a reader's lock), then this one's
// update tries.
struct LockCase {
    const char* name;
    SetUp setUp;
    std::string heldAt;    // where the other takes its lock
    std::string lockedAt;  // where this one takes its
    bool byReader = false;
    bool throughAnotherSpelling = false;  // this one names the folder another way
    bool letsGo = true;                   // the other, once this one says it waits
};

class LockingAList : public ::testing::TestWithParam<On<LockCase>> {};

TEST_P(LockingAList, HoldsAgainstOthers) {
    const LockCase& c = GetParam().row;
    const std::unique_ptr<Disk> disk = GetParam().disk();
    if (!c.setUp(*disk)) GTEST_SKIP() << "this disk cannot make the fault";
    const auto waited = disk->updateWhileHeld(c.heldAt, c.lockedAt, c.byReader, c.letsGo, c.throughAnotherSpelling);
    if (!waited) GTEST_SKIP() << "this disk cannot make the other program";
    EXPECT_EQ(waited->waitsSaid, 1) << "the wait was not said once";
    if (c.letsGo) {
        EXPECT_FALSE(waited->decidedWhileHeld) << "the update did not wait";
        EXPECT_TRUE(waited->status) << waited->status.reason;
    } else {
        // A program stopped or hung in its save holds the others back for
        // the lock's patience at most: then the update gives up.
        EXPECT_EQ(waited->status.kind, Kind::failed);
        EXPECT_NE(waited->status.reason.find("已超过10秒"), std::string::npos) << waited->status.reason;
    }
}

SetUp list() {
    return [](Disk& disk) {
        disk.write("ID.txt", oldText);
        return true;
    };
}

const LockCase locks[] = {
    {"SecondLockWaitsForTheFirst", list(), "ID.txt", "ID.txt"},
    {"HoldsInAFolderTheUserCannotList", [](Disk& disk) { return list()(disk) && disk.fault(Fault::unlistable, ""); },
     "ID.txt", "ID.txt"},
    {"IsOnTheListTwoLinksLeadTo",
     [](Disk& disk) {
         disk.makeFolder("a");
         disk.makeFolder("b");
         disk.write("list.txt", oldText);
         return disk.makeLink("a/ID.txt", "../list.txt") && disk.makeLink("b/ID.txt", "../list.txt");
     },
     "a/ID.txt", "b/ID.txt"},
    {"IsOnTheListTwoNamesLeadTo",
     [](Disk& disk) {
         disk.makeFolder("a");
         disk.makeFolder("b");
         disk.write("a/ID.txt", oldText);
         return disk.hardLink("a/ID.txt", "b/ID.txt");
     },
     "a/ID.txt", "b/ID.txt"},
    // Whoever may read the list can lock it: that delays an update, never
    // lets two writers past each other.
    {"WaitsForAReadersLock", list(), "ID.txt", "ID.txt", true},
    {"IsOnTheListWhateverSpellingOfItsFolder", list(), "ID.txt", "ID.txt", false, true},
    {"GivesUpOnAHolderThatNeverLetsGo", list(), "ID.txt", "ID.txt", false, false, false},
};

ON_BOTH_DISKS(LockingAList, locks);

// Another program replaces the list and lets go of its reader's lock
// between this update's open of the list and its lock: the lock is taken
// again on the new list, and the update changes that.
TEST(LockingAList, IsTakenAgainOnAListReplacedWhileTakingIt) {
    const std::unique_ptr<Disk> disk = realDisk();
    const fs::path& folder = *disk->folder();
    disk->write("f.txt", oldText);
    files_faults::HeldElsewhere other(folder, "f.txt", files_faults::holdAsReader, true);
    if (!other.taken()) GTEST_SKIP() << "this platform cannot make the other program";
    const auto outcome = files_faults::lockWhileAnotherActs(folder, "f.txt", newText, [&] {
        disk->write("theirs.txt", theirText);
        fs::rename(folder / "theirs.txt", folder / "f.txt");
        other.release();
    });
    if (!outcome) GTEST_SKIP() << "this platform replaces no list while it is open";
    EXPECT_TRUE(outcome->saved) << outcome->cause;
    EXPECT_EQ(disk->contents(), expected(*disk, {{"f.txt", theirText + newText}}));
}

}  // namespace
