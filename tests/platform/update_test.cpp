// An update of a list, and a login's read of it, run through steps kept in
// memory: at each boundary between two of their steps another program acts,
// or a step fails, and what holds after is checked for every case alike.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "files.h"
#include "files_parts.h"

namespace {

using platform::FileRead;
using platform::noHandle;
using platform::Opened;
using platform::Status;

const std::string list = "ID.txt", mine = "mine\n", theirs = "theirs\n";
const std::string temporaryStart = "." + list + ".";  // a save's own temporary file's name

// What a name holds: a file (by its number), a link to another name, a FIFO
// or a folder.
struct Node {
    enum class Kind { file, link, fifo, folder } kind = Kind::file;
    int file = 0;
    std::string target;
};

// A folder in memory, and what the update did in it.
struct Memory {
    std::map<std::string, Node> names;
    std::map<int, std::string> texts;  // by file number
    int lastFile = 0;
    std::set<int> lockedByAnother, heldUnshared;  // the files another program holds so
    std::vector<std::string> writes;              // what the update wrote, and where
    std::vector<std::string> wrongs;              // what it must never do
    bool inPlace = false;                         // no temporary file can be made here
    bool readHalfDone = false;                    // another program kept what the update wrote in place
    std::set<int> madeByUpdate;                   // the files its saves made
    bool unpromised = false;                      // it made a list through a name another had just taken
    bool mixed = false;                           // an in-place write failed after its first byte
    std::string saved;                            // the list as it held the update's save, when it did
    int savedAt = -1;                             // the step after which it did

    int newFile(const std::string& text) {
        texts[++lastFile] = text;
        return lastFile;
    }
    void putFile(const std::string& name, const std::string& text) {
        names[name] = {Node::Kind::file, newFile(text), ""};
    }
    // The name a name leads to, links followed; itself where it is no link.
    std::string followed(std::string name) const {
        for (auto at = names.find(name); at != names.end() && at->second.kind == Node::Kind::link;
             at = names.find(name))
            name = at->second.target;
        return name;
    }
    const Node* leadsTo(const std::string& name) const {
        const auto at = names.find(followed(name));
        return at == names.end() ? nullptr : &at->second;
    }
    bool isFifo(int file) const {
        for (const auto& [name, node] : names)
            if (node.file == file) return node.kind == Node::Kind::fifo;
        return false;
    }
    // The list as it now holds the update's save.
    void shows(int step) {
        saved = textOf("ID.txt");
        savedAt = step;
    }
    std::string textOf(const std::string& name) const {
        const Node* node = leadsTo(name);
        return node && node->kind == Node::Kind::file ? texts.at(node->file) : "";
    }
};

// What another program does to the list, at one boundary.
enum class Act {
    deletes,
    movesAway,
    putsANewList,
    putsALink,
    putsAFifo,
    putsAFolder,
    takesTheLock,
    holdsItUnshared,  // open without sharing, as Windows lets a program hold a file
    savesItsChange,   // another bookstore: under the lock, so after the update where the update holds it
};

const std::map<Act, const char*> actNames{
    {Act::deletes, "DeletesTheList"},        {Act::movesAway, "MovesTheListAway"},
    {Act::putsANewList, "PutsANewList"},     {Act::putsALink, "PutsALinkToItsList"},
    {Act::putsAFifo, "PutsAFifo"},           {Act::putsAFolder, "PutsAFolder"},
    {Act::takesTheLock, "TakesTheLock"},     {Act::holdsItUnshared, "HoldsItUnshared"},
    {Act::savesItsChange, "SavesItsChange"},
};

struct Case {
    std::string name;
    bool listThere;
    std::optional<Act> act;      // at boundary
    std::optional<int> failing;  // or this step fails
    int boundary = 0;            // before this step (0: the first)
    bool inPlace = false;        // the folder takes no temporary file: lists are written in place
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Why a step failed: its name, so that a failure tells which.
std::string failureOf(const std::string& step) { return step + "失败"; }
Status failedAt(const char* step) { return {Status::Kind::failed, failureOf(step)}; }

// Whether a failure gives the failed step's reason, after what the step was
// doing.
bool saysWhereAndWhy(const Status& status, const std::string& step) {
    const std::string why = "：" + failureOf(step);
    return status.reason.size() > why.size() && status.reason.rfind(why) == status.reason.size() - why.size();
}

class Steps;

class Lock : public platform::HeldLock {
public:
    Lock(Steps& steps, Opened taken, std::function<void()> whileWaiting)
        : steps_(steps), taken_(std::move(taken)), whileWaiting_(std::move(whileWaiting)) {}
    ~Lock() override;
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    Status status() const override { return taken_.status; }
    Status replace(const std::string& bytes) override;

private:
    Steps& steps_;
    Opened taken_;
    std::function<void()> whileWaiting_;
};

// Three pauses stand for the lock's ten seconds; tries without a pause are
// bounded too, so that a lock that never decides fails the case.
struct CountedPatience : platform::Patience {
    int pauses = 0, tries = 0;
    bool left() override { return ++tries <= 100 && pauses < 3; }
    void pause() override { ++pauses; }
};

// The update's steps in memory, numbered in the order they come; before
// step c.boundary the other program acts, and step c.failing fails.
class Steps : public platform::UpdateSteps, public platform::LockSteps {
public:
    Steps(Memory& memory, const Case& c) : memory_(memory), case_(c) {}

    // The lock is taken as the platforms take it, through the steps below.
    std::unique_ptr<platform::HeldLock> lock(const std::string& name,
                                             const std::function<void()>& whileWaiting) override {
        held_ = 0;
        CountedPatience patience;
        Opened taken = platform::takeLock(*this, name, patience, whileWaiting);
        if (patience.pauses > 0) ++waits_;
        if (taken.status.kind == Status::Kind::busy && patience.left())
            memory_.wrongs.push_back("gave up on the lock before its patience ran out");
        return std::make_unique<Lock>(*this, std::move(taken), whileWaiting);
    }

    Opened open(const std::string& name) override {
        if (step("Open")) return {noHandle, failedAt("Open")};
        const Node* node = memory_.leadsTo(name);
        if (!node) return {noHandle, {Status::Kind::missing, ""}};
        if (node->kind == Node::Kind::folder) return {noHandle, {Status::Kind::failed, "不能写"}};
        if (memory_.heldUnshared.count(node->file)) return {noHandle, {Status::Kind::busy, ""}};
        opens(node->file);
        return {node->file, {}};
    }

    // Taking it tells only whether it is taken, held by another, or takes
    // no lock: a boundary, never a failure.
    Status take(std::intptr_t file) override {
        step("Take");
        if (memory_.isFifo(static_cast<int>(file))) return {Status::Kind::nothingToLock, ""};
        if (memory_.lockedByAnother.count(static_cast<int>(file))) return {Status::Kind::busy, ""};
        held_ = static_cast<int>(file);
        return {};
    }

    bool leadsTo(const std::string& name, std::intptr_t file) override {
        if (step("Check")) return false;
        const Node* node = memory_.leadsTo(name);
        return node && node->kind == Node::Kind::file && node->file == file;
    }

    void close(std::intptr_t file) override {
        if (held_ == file) held_ = 0;
        closes(file);
    }

    void opens(std::intptr_t file) { opened_.insert(static_cast<int>(file)); }
    void closes(std::intptr_t file) {
        const auto at = opened_.find(static_cast<int>(file));
        if (at == opened_.end())
            memory_.wrongs.push_back("closed a file it had not opened");
        else
            opened_.erase(at);
    }

    // A read, and a look, go through the platforms' own policy, over steps in
    // memory.
    FileRead read(const std::string& name, std::size_t limit) override;
    Status look(const std::string& name) override;
    void reads(int file) { read_ = file; }

    // A save goes through the platforms' own policy, over steps in memory.
    Status create(const std::string& name, const std::string& bytes) override;
    Status replace(const std::string& name, const std::string& bytes,
                   const std::function<void()>& whileWaiting) override;
    Status replaceLocked(std::intptr_t& file, const std::string& bytes);

    // Another bookstore's save that waited for the update's lock, or came
    // after it.
    void afterwards() {
        finished_ = true;
        if (deferred_ || (!acted_ && case_.act == Act::savesItsChange)) saveTheirChange();
    }

    // Counts a step, what it does among the steps taken; true where it is
    // the one to fail. The other program acts first where this is its
    // boundary.
    bool step(const char* what) {
        if (case_.act && !acted_ && count_ == case_.boundary) {
            act(*case_.act);
            acted_ = true;
            actedAt_ = count_;
        }
        taken_.emplace_back(what);
        return case_.failing == count_++;
    }

    // Whether the other program acted once the update's save had taken the
    // name, as if after the update.
    bool actedAfter(int step) const { return acted_ && step >= 0 && actedAt_ >= step; }
    int held() const { return held_; }
    int readFrom() const { return read_; }
    const std::vector<std::string>& stepsTaken() const { return taken_; }
    int waits() const { return waits_; }  // locks that waited
    std::size_t stillOpen() const { return opened_.size(); }
    int steps() const { return count_; }

private:
    void act(Act what) {
        Node* node = memory_.names.count(list) ? &memory_.names[list] : nullptr;
        switch (what) {
        case Act::deletes: memory_.names.erase(list); break;
        case Act::movesAway:
            if (node) memory_.names["moved.txt"] = *node;
            memory_.names.erase(list);
            break;
        case Act::putsANewList:
            if (node) memory_.names["moved.txt"] = *node;
            memory_.putFile(list, theirs);
            break;
        case Act::putsALink:
            if (node) memory_.names["moved.txt"] = *node;
            memory_.putFile("other.txt", theirs);
            memory_.names[list] = {Node::Kind::link, 0, "other.txt"};
            break;
        case Act::putsAFifo:
        case Act::putsAFolder:
            if (node) memory_.names["moved.txt"] = *node;
            // A FIFO gives a few bytes, then stalls.
            memory_.names[list] = {what == Act::putsAFifo ? Node::Kind::fifo : Node::Kind::folder,
                                   memory_.newFile("th"), ""};
            break;
        case Act::takesTheLock:
            if (node && node->kind == Node::Kind::file) memory_.lockedByAnother.insert(node->file);
            break;
        case Act::holdsItUnshared:
            if (node && node->kind == Node::Kind::file) memory_.heldUnshared.insert(node->file);
            break;
        case Act::savesItsChange:
            if (held_ && node && node->kind == Node::Kind::file && node->file == held_)
                deferred_ = true;  // it waits for the update's lock
            else
                saveTheirChange();
            break;
        }
    }

    void saveTheirChange() {
        const Node* node = memory_.leadsTo(list);
        if (node && node->kind != Node::Kind::file) return;  // it would not save over that
        if (memory_.textOf(list).find(mine) != std::string::npos && !finished_) memory_.readHalfDone = true;
        memory_.putFile(memory_.followed(list), memory_.textOf(list) + theirs);
    }

    Memory& memory_;
    const Case& case_;
    int count_ = 0, held_ = 0, read_ = 0, actedAt_ = 0;
    int waits_ = 0;
    std::multiset<int> opened_;  // and not yet closed
    std::vector<std::string> taken_;
    bool acted_ = false, deferred_ = false, finished_ = false;
};

Lock::~Lock() {
    if (taken_.file != platform::noHandle) steps_.close(taken_.file);
}

Status Lock::replace(const std::string& bytes) {
    if (taken_.file != noHandle) return steps_.replaceLocked(taken_.file, bytes);
    return steps_.replace(list, bytes, whileWaiting_);
}

// A read's steps on the files in memory, each a step of the update's: a
// FIFO gives what it holds, then stalls for good; a file another program
// holds unshared cannot be opened, as on Windows.
class ReadInMemory : public platform::ReadSteps {
public:
    ReadInMemory(Steps& steps, Memory& memory) : steps_(steps), memory_(memory) {}

    Opened open(const std::string& name) override {
        if (steps_.step("OpenToRead")) return {noHandle, failedAt("OpenToRead")};
        steps_.reads(0);
        const Node* node = memory_.leadsTo(name);
        found_ = node ? std::optional(*node) : std::nullopt;
        if (node && memory_.heldUnshared.count(node->file)) found_->kind = Node::Kind::folder;  // as unopenable
        if (!node) return {noHandle, {Status::Kind::missing, ""}};
        if (node->kind == Node::Kind::folder) return {noHandle, {Status::Kind::failed, "是文件夹"}};
        if (memory_.heldUnshared.count(node->file)) return {noHandle, {Status::Kind::failed, "另一程序占用"}};
        steps_.opens(node->file);
        if (node->kind == Node::Kind::file) steps_.reads(node->file);
        at_[node->file] = 0;
        return {node->file, {}};
    }

    Status ready(std::intptr_t file, platform::Deadline) override {
        if (steps_.step("Ready")) return failedAt("Ready");
        if (at_[file] < memory_.texts.at(static_cast<int>(file)).size()) return {};
        return {memory_.isFifo(static_cast<int>(file)) ? Status::Kind::busy : Status::Kind::missing, ""};
    }

    FileRead readSome(std::intptr_t file, std::size_t most) override {
        if (steps_.step("ReadSome")) return {failedAt("ReadSome"), ""};
        std::string piece = memory_.texts.at(static_cast<int>(file)).substr(at_[file], most);
        at_[file] += piece.size();
        return {{}, std::move(piece)};
    }

    void close(std::intptr_t file) override {
        steps_.step("CloseRead");
        steps_.closes(file);
    }

    // What the name held when the read opened it, where it held something (a
    // file held unshared counts as a folder: neither can be opened).
    const std::optional<Node>& found() const { return found_; }

private:
    Steps& steps_;
    Memory& memory_;
    std::optional<Node> found_;
    std::map<std::intptr_t, std::size_t> at_;  // how far each open file was read
};

FileRead Steps::read(const std::string& name, std::size_t limit) {
    ReadInMemory steps(*this, memory_);
    return platform::readFile(steps, name, limit);
}

Status Steps::look(const std::string& name) {
    ReadInMemory steps(*this, memory_);
    return platform::fileState(steps, name);
}

// A save's steps on the list in memory, each a step of the update's: the
// temporary file is made beside the file the list's name leads to.
class SaveInMemory : public platform::SaveSteps {
public:
    SaveInMemory(Steps& steps, Memory& memory) : steps_(steps), memory_(memory) {}
    std::shared_ptr<void> holdEndingSignals() override { return nullptr; }

    Status look() override {
        if (steps_.step("LookBeforeSaving")) return failedAt("LookBeforeSaving");
        return memory_.names.count(list) ? Status{} : Status{Status::Kind::missing, ""};
    }

    std::string takenReason() override { return "已有"; }

    // As "> name": through a link, and made where nothing is there. (A FIFO
    // never gets here: its read stalls, so nothing is saved over it.)
    Opened openExisting(bool) override {
        if (steps_.step("OpenToSave")) return {noHandle, failedAt("OpenToSave")};
        const std::string target = memory_.followed(list);
        const auto at = memory_.names.find(target);
        if (at == memory_.names.end()) return opened(made(target));
        if (at->second.kind == Node::Kind::folder) return {noHandle, failedAt("OpenAFolder")};
        return opened(at->second.file);
    }

    Opened createExclusive() override {
        if (steps_.step("CreateInPlace")) return {noHandle, failedAt("CreateInPlace")};
        if (memory_.names.count(list)) return {noHandle, {Status::Kind::exists, "已有"}};
        return opened(made(list));
    }

    void removeCreated(std::intptr_t file) override {
        const auto at = memory_.names.find(list);
        if (at != memory_.names.end() && at->second.file == file) memory_.names.erase(at);
    }

    bool regular(std::intptr_t file) override { return !memory_.isFifo(static_cast<int>(file)); }
    Status writable(std::intptr_t) override { return {}; }

    // A boundary, never a failure: a check that failed after a write in
    // place would have the update write its change twice.
    bool leadsTo(std::intptr_t file) override {
        steps_.step("CheckWhileSaving");
        const Node* node = memory_.leadsTo(list);
        return node && node->kind == Node::Kind::file && node->file == file;
    }

    bool renamable(std::intptr_t) override { return true; }
    bool takesNewNames() override { return true; }

    // The first name a save tries is a leftover's, as an earlier save's may
    // be: another is tried.
    platform::Made createTemporary(const std::string& suffix, bool) override {
        if (memory_.inPlace) return {noHandle, platform::inPlaceInstead};
        if (!triedALeftover_) {
            triedALeftover_ = true;
            return {noHandle, Status{Status::Kind::exists, "已有"}};
        }
        if (steps_.step("MakeTemporary")) return {noHandle, failedAt("MakeTemporary")};
        temporaryName_ = temporaryStart + suffix;
        temporary_ = made(temporaryName_);
        steps_.opens(temporary_);
        return {temporary_, Status{}};
    }

    platform::Attempt keepEverything(std::intptr_t, std::intptr_t, bool) override {
        if (steps_.step("KeepEverything")) return failedAt("KeepEverything");
        return Status{};
    }

    // The temporary file takes the place of the file the name leads to; under
    // the lock only where that is still old, as one swap of names.
    platform::Attempt takeName(std::intptr_t& old, bool held) override {
        if (steps_.step("Rename")) return failedAt("Rename");
        const std::string target = memory_.followed(list);
        const auto at = memory_.names.find(target);
        const int replaced = at == memory_.names.end() ? 0 : at->second.file;
        if (held && replaced != old) return platform::overtakenSave();
        if (replaced && !ours_.count(replaced)) {
            if (!held && target != list)  // made through a link to nothing just now: not promised
                memory_.unpromised = true;
            else if (!held || replaced != steps_.held() || replaced != steps_.readFrom())
                memory_.wrongs.push_back("replaced a list it had not locked and read");
        }
        moveTemporaryTo(target);
        return Status{};
    }

    platform::Attempt nameNew() override {
        if (steps_.step("Name")) return failedAt("Name");
        if (memory_.names.count(list)) return Status{Status::Kind::exists, "已有"};
        moveTemporaryTo(list);
        return Status{};
    }

    void removeTemporary() override {
        const auto at = memory_.names.find(temporaryName_);
        if (at != memory_.names.end() && at->second.file == temporary_) memory_.names.erase(at);
    }

    Status syncFolder() override {
        if (steps_.step("SyncFolder")) return {Status::Kind::unconfirmed, failureOf("SyncFolder")};
        return {};
    }

    // Only a file of this save's is written (the temporary file, or the list
    // it made where none was), or in place the list it locked and read. A
    // write in place shows at once.
    Status write(std::intptr_t file, const std::string& bytes) override {
        if (steps_.step("Write")) return failedAt("Write");
        const int written = static_cast<int>(file);
        if (!ours_.count(written) && (written != steps_.held() || written != steps_.readFrom()))
            memory_.wrongs.push_back("wrote into a file it had not made, or locked and read");
        memory_.texts[written] = bytes;
        const Node* named = memory_.leadsTo(list);
        if (named && named->file == written) memory_.shows(steps_.steps());
        return {};
    }

    Status rewind(std::intptr_t) override { return {}; }

    Status reserve(std::intptr_t, std::size_t) override {
        if (steps_.step("Reserve")) return failedAt("Reserve");
        return {};
    }

    // A cut that fails leaves the list mixed: not promised.
    Status cut(std::intptr_t, std::size_t) override {
        if (!steps_.step("Cut")) return {};
        memory_.mixed = true;
        return failedAt("Cut");
    }

    Status sync(std::intptr_t) override {
        if (steps_.step("Sync")) return failedAt("Sync");
        return {};
    }

    Status close(std::intptr_t file) override {
        steps_.closes(file);
        return {};
    }

private:
    int made(const std::string& name) {
        memory_.putFile(name, "");
        ours_.insert(memory_.names[name].file);
        memory_.madeByUpdate.insert(memory_.names[name].file);
        return memory_.names[name].file;
    }

    Opened opened(int file) {
        steps_.opens(file);
        return {file, {}};
    }

    void moveTemporaryTo(const std::string& name) {
        memory_.names[name] = memory_.names[temporaryName_];
        memory_.names.erase(temporaryName_);
        memory_.writes.push_back("saved as " + name);
        memory_.shows(steps_.steps());
    }

    Steps& steps_;
    Memory& memory_;
    std::set<int> ours_;  // the files this save made
    int temporary_ = 0;
    std::string temporaryName_;
    bool triedALeftover_ = false;
};

Status Steps::create(const std::string&, const std::string& bytes) {
    SaveInMemory steps(*this, memory_);
    return platform::save(steps, bytes, true, [] {});
}

Status Steps::replace(const std::string&, const std::string& bytes, const std::function<void()>& whileWaiting) {
    SaveInMemory steps(*this, memory_);
    return platform::save(steps, bytes, false, whileWaiting);
}

Status Steps::replaceLocked(std::intptr_t& file, const std::string& bytes) {
    SaveInMemory steps(*this, memory_);
    return platform::saveHeld(steps, file, bytes);
}

class UpdatingThroughSteps : public ::testing::TestWithParam<Case> {};

// The change: mine added to the list read; a list that cannot be read is
// never written over.
TEST_P(UpdatingThroughSteps, KeepsEveryChangeAndSaysWhatHappened) {
    const Case& c = GetParam();
    Memory memory;
    if (c.listThere) memory.putFile(list, "old\n");
    memory.inPlace = c.inPlace;
    Steps steps(memory, c);
    bool refused = false;
    int waitsSaid = 0;
    const auto change = [&](const FileRead& now) -> std::optional<std::string> {
        refused = !now.status && now.status.kind != Status::Kind::missing;
        if (refused) return std::nullopt;
        return now.bytes + mine;
    };
    const Status status = platform::updateFile(steps, list, 1000, change, [&] { ++waitsSaid; });
    steps.afterwards();
    const bool told = status && !refused;
    const std::string now = memory.textOf(list);
    SCOPED_TRACE("status " + std::to_string(static_cast<int>(status.kind)) + " " + status.reason + "; " + list +
                 " now holds \"" + now + "\"");
    // Nothing is written that the update did not lock and read, or find missing.
    EXPECT_EQ(memory.wrongs, std::vector<std::string>{});
    // What is said agrees with the disk: told done, the list held the change
    // once when the save gave it the name, and still does unless the other
    // program acted only then; told otherwise, nothing was written, and the
    // reason is given.
    if (told) {
        const std::string& saved = steps.actedAfter(memory.savedAt) ? memory.saved : now;
        // Where another program kept what the update wrote in place, the
        // update starts again and applies its change again: not promised.
        if (!memory.readHalfDone) {
            EXPECT_EQ(saved.find(mine), saved.rfind(mine));
        }
        EXPECT_NE(saved.find(mine), std::string::npos);
    } else {
        EXPECT_EQ(memory.writes, std::vector<std::string>{});
        // Nor is the change in the list through a write in place, unless the
        // write failed after its first byte, or another program kept what it
        // wrote (neither promised).
        if (!memory.mixed && !memory.readHalfDone) {
            EXPECT_EQ(now.find(mine), std::string::npos);
        }
        const Node* left = memory.leadsTo(list);
        EXPECT_FALSE(left && memory.madeByUpdate.count(left->file)) << "a file the update made is left as the list";
        EXPECT_TRUE(refused || !status.reason.empty());
    }
    // Where another program got there first, the update starts again: it
    // fails only for a reason of its own. Here the other acts once, so never
    // "again and again".
    EXPECT_NE(status.kind, Status::Kind::overtaken);
    EXPECT_NE(status.kind, Status::Kind::exists);
    EXPECT_NE(status.reason, "另一程序反复更改" + list);
    // A change the other program confirmed is never lost, unless the list
    // it saved no longer has the name.
    const bool theirsConfirmed = c.act == Act::putsANewList || c.act == Act::putsALink || c.act == Act::savesItsChange;
    if (theirsConfirmed && !memory.unpromised && memory.leadsTo(list) &&
        memory.leadsTo(list)->kind == Node::Kind::file) {
        EXPECT_NE(now.find(theirs), std::string::npos);
    }
    // A wait is said, and nothing waits without end; nothing is left open,
    // and no temporary file.
    EXPECT_EQ(waitsSaid, steps.waits());
    EXPECT_LT(steps.steps(), 80);
    EXPECT_EQ(steps.stillOpen(), 0U);
    for (const auto& [name, node] : memory.names) EXPECT_NE(name.rfind(temporaryStart, 0), 0U) << name;
    // A step that fails makes a failure that says what the step was doing, and
    // its reason.
    if (!c.act && status.kind == Status::Kind::failed) {
        EXPECT_TRUE(saysWhereAndWhy(status, steps.stepsTaken().at(*c.failing))) << status.reason;
    }
}

// A login's read of the list: it finds what the name held when it opened
// it, whole, or says why not, and never waits without end.
class ReadingThroughSteps : public ::testing::TestWithParam<Case> {};

TEST_P(ReadingThroughSteps, ReadsWhatTheNameHeldWhenOpenedOrSaysWhy) {
    const Case& c = GetParam();
    Memory memory;
    if (c.listThere) memory.putFile(list, "old\n");
    Steps steps(memory, c);
    ReadInMemory reads(steps, memory);
    const FileRead read = platform::readFile(reads, list, 1000);
    SCOPED_TRACE("status " + std::to_string(static_cast<int>(read.status.kind)) + " " + read.status.reason +
                 "; read \"" + read.bytes + "\"");
    EXPECT_EQ(steps.stillOpen(), 0U);
    EXPECT_LT(steps.steps(), 20);
    const std::vector<std::string>& taken = steps.stepsTaken();
    if (c.failing && *c.failing < static_cast<int>(taken.size()) && saysWhereAndWhy(read.status, taken[*c.failing]))
        return;  // the failed step said so
    const std::optional<Node>& found = reads.found();
    if (!found) {
        EXPECT_EQ(read.status.kind, Status::Kind::missing);
    } else if (found->kind == Node::Kind::file) {
        EXPECT_TRUE(read.status);
        EXPECT_EQ(read.bytes, memory.texts.at(found->file));
    } else if (found->kind == Node::Kind::fifo) {
        EXPECT_EQ(read.status.reason, "一秒内没有读完");  // it gave a few bytes, then stalled
    } else {
        EXPECT_EQ(read.status.kind, Status::Kind::failed);
        EXPECT_FALSE(read.status.reason.empty());
    }
    if (!read.status) {
        EXPECT_EQ(read.bytes, "");
    }
}

// What runs through the steps: an update of the list, or a login's read.
enum class Run { update, read };

// The steps of a run, in order, where nothing else happens.
std::vector<std::string> stepsAlone(Run run, bool listThere, bool inPlace) {
    Memory memory;
    if (listThere) memory.putFile(list, "old\n");
    memory.inPlace = inPlace;
    const Case alone{"", listThere, std::nullopt, std::nullopt, 0, inPlace};
    Steps steps(memory, alone);
    ReadInMemory reads(steps, memory);
    if (run == Run::read)
        platform::readFile(reads, list, 1000);
    else
        platform::updateFile(
            steps, list, 1000, [](const FileRead& now) { return std::optional(now.bytes + mine); }, [] {});
    std::vector<std::string> named;  // a step that comes again is numbered
    std::map<std::string, int> seen;
    for (const auto& step : steps.stepsTaken()) {
        const int times = ++seen[step];
        named.push_back(times > 1 ? step + std::to_string(times) : step);
    }
    return named;
}

// Every act before every step of a run left alone (for an update, the
// lock's tries, the read, each step of the save), and after an update; with
// the list there and without, where a missing list is not locked; for an
// update, in a folder that takes temporary files and in one where lists are
// written in place; each alone, then with each of the next three steps
// failing; and every step failing alone.
std::vector<Case> cases(Run run) {
    std::vector<Case> all;
    for (const bool inPlace : {false, true})
        for (const bool there : {true, false}) {
            if (inPlace && run == Run::read) continue;  // a read makes nothing
            const std::string start = std::string(inPlace ? "InPlace" : "") + (there ? "" : "NoList");
            const std::vector<std::string> before = stepsAlone(run, there, inPlace);
            const int after = static_cast<int>(before.size());
            for (const auto& [act, name] : actNames)
                for (int boundary = 0; boundary <= after; ++boundary)
                    for (int failing = boundary; failing <= boundary + 3; ++failing) {
                        const bool afterwards = boundary == after;
                        if (afterwards && (act != Act::savesItsChange || failing > boundary || run == Run::read))
                            continue;
                        const bool fails = failing > boundary;
                        const std::string when = afterwards ? "AfterTheUpdate" : "BeforeThe" + before[boundary];
                        all.push_back(
                            {start + name + when + (fails ? "ThenStep" + std::to_string(failing) + "Fails" : ""), there,
                             act, fails ? std::optional(failing) : std::nullopt, boundary, inPlace});
                    }
            for (int failing = 0; failing < after; ++failing)
                all.push_back({start + before[failing] + "Fails", there, std::nullopt, failing, 0, inPlace});
        }
    return all;
}

INSTANTIATE_TEST_SUITE_P(Files, UpdatingThroughSteps, ::testing::ValuesIn(cases(Run::update)),
                         [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(Files, ReadingThroughSteps, ::testing::ValuesIn(cases(Run::read)),
                         [](const auto& info) { return info.param.name; });

}  // namespace
