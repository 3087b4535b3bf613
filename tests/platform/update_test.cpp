// An update of the account list, a save of an export and a login's read,
// run on the file system in memory through every moment: before each call
// they make, another program acts, or the call fails, or the machine stops.
// One set of invariants is checked for every case of a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "encodings.h"
#include "file_system.h"
#include "memory_file_system.h"

namespace {

using memory_files::MemoryFileSystem;
using platform::FileRead;
using platform::Status;

const std::string list = "ID.txt", lockFile = ".ID.txt.lock", old = "old\n", mine = "mine\n", theirs = "theirs\n";

// What runs: a bookstore's update of the list, an export's save over it, a login's read.
enum class Run { update, replace, read };
// The folder it runs in.
enum class Layout {
    listThere,
    noList,
    linkToList,      // ID.txt a link to lists/a.txt
    hardLinked,      // a second name: written in place
    noNewFiles,      // the folder takes no new file: no lock file, written in place
    renamesRefused,  // another device, say: a new file is made, then it is written in place
    noLinks,         // no hard links (vfat)
    noListNoLinks,   // and no list there: it is made in place
    noLocks,         // no locks (NFS without its lock daemon, the web): nothing keeps another bookstore out
};
// What another program does, at once.
enum class Act {
    deletes,
    movesAway,
    putsANewList,
    putsALink,
    putsAFifo,
    putsAFolder,
    repointsTheLink,  // copies the list a link leads to, and points the link at the copy
    takesTheLock,
    holdsItUnshared,  // as Windows lets a program hold a file
    savesItsChange,   // another bookstore: as soon as it may have the lock
    movesAwayThenAnotherSaves,
};

const std::map<Run, const char*> runNames{{Run::update, "Update"}, {Run::replace, "Replace"}, {Run::read, "Read"}};
const std::map<Layout, const char*> layoutNames{
    {Layout::listThere, ""},
    {Layout::noList, "NoList"},
    {Layout::linkToList, "Link"},
    {Layout::hardLinked, "HardLinked"},
    {Layout::noNewFiles, "NoNewFiles"},
    {Layout::renamesRefused, "NoRenames"},
    {Layout::noLinks, "NoLinks"},
    {Layout::noListNoLinks, "NoListNoLinks"},
    {Layout::noLocks, "NoLocks"},
};
const std::map<Act, const char*> actNames{
    {Act::deletes, "DeletesTheList"},
    {Act::movesAway, "MovesTheListAway"},
    {Act::putsANewList, "PutsANewList"},
    {Act::putsALink, "PutsALink"},
    {Act::putsAFifo, "PutsAFifo"},
    {Act::putsAFolder, "PutsAFolder"},
    {Act::repointsTheLink, "RepointsTheLink"},
    {Act::takesTheLock, "TakesTheLock"},
    {Act::holdsItUnshared, "HoldsItUnshared"},
    {Act::savesItsChange, "SavesItsChange"},
    {Act::movesAwayThenAnotherSaves, "MovesTheListAwayThenAnotherSaves"},
};

struct Case {
    std::string name;
    Run run;
    Layout layout;
    std::optional<Act> act;      // before call boundary
    std::optional<int> failing;  // or this call fails
    int boundary = 0;
    bool crash = false;  // the machine stops before call boundary (after the run, where it is the last)
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

bool holds(const std::optional<std::string>& text, const std::string& part) {
    return text && text->find(part) != std::string::npos;
}

void layOut(MemoryFileSystem& memory, Layout layout) {
    const std::string text = platform::textFile(old);
    switch (layout) {
    case Layout::noList:
    case Layout::noListNoLinks: break;
    case Layout::linkToList:
        memory.makeFolder("lists");
        memory.write("lists/a.txt", text);
        memory.makeLink(list, "lists/a.txt");
        break;
    case Layout::hardLinked:
        memory.write(list, text);
        memory.hardLink(list, "copy.txt");
        break;
    default: memory.write(list, text);
    }
    if (layout == Layout::noNewFiles) memory.refuseNewFiles("");
    if (layout == Layout::renamesRefused) memory.refuseRenames("");
    if (layout == Layout::noLinks || layout == Layout::noListNoLinks) memory.withoutLinks();
    if (layout == Layout::noLocks) memory.withoutLocks();
}

// One run on the memory, watched call by call.
class Watched {
public:
    Watched(MemoryFileSystem& memory, const Case& c) : memory_(memory), case_(c) {
        memory_.beforeCall = [this](const std::string& call) { return before(call); };
    }
    ~Watched() { memory_.beforeCall = nullptr; }
    Watched(const Watched&) = delete;
    Watched& operator=(const Watched&) = delete;

    // The run itself: its status, and whether the change refused the list.
    Status run() {
        const auto change = [this](const FileRead& now) -> std::optional<std::string> {
            refused_ = !now.status && now.status.kind != Status::Kind::missing;
            if (refused_) return std::nullopt;
            return now.bytes + platform::textFile(mine);
        };
        switch (case_.run) {
        case Run::update: return platform::updateFile(memory_, list, 1000, change, [this] { ++waitsSaid_; });
        case Run::replace: return platform::replaceFile(memory_, list, platform::textFile(mine), [] {});
        case Run::read: break;
        }
        read_ = platform::readFile(memory_, list, 1000);
        return read_.status;
    }
    // After the run: the other's save that waited for its lock; the machine
    // stopping where it was to stop after the run.
    void afterwards() {
        memory_.beforeCall = nullptr;
        if (deferred_ || (case_.act && !acted_ && case_.boundary >= memory_.calls())) {
            if (case_.act == Act::savesItsChange || case_.act == Act::movesAwayThenAnotherSaves) saveTheirChange();
            acted_ = true;
        }
        if (case_.crash && !memory_.crashedYet()) memory_.crash();
    }

    bool acted() const { return acted_; }
    int actedAt() const { return actedAt_; }
    bool refused() const { return refused_; }
    int waitsSaid() const { return waitsSaid_; }
    bool theirsConfirmed() const { return theirsConfirmed_; }
    const FileRead& read() const { return read_; }
    const std::vector<std::string>& calls() const { return calls_; }
    // Whether the list held mine at some moment up to call at, before the other acted there.
    bool heldMineBy(int at) const {
        for (int k = 0; k <= at && k < static_cast<int>(untouched_.size()); ++k)
            if (holds(untouched_[k], platform::textFile(mine))) return true;
        return false;
    }
    // What the list held as call at came (after the other's act there).
    const std::optional<std::string>& seenAt(int at) const { return seen_.at(static_cast<std::size_t>(at)); }

private:
    bool before(const std::string& call) {
        const int at = static_cast<int>(calls_.size());
        calls_.push_back(call);
        untouched_.push_back(memory_.textOf(list));
        if (case_.act && !acted_ && at == case_.boundary) {
            act(*case_.act);
            acted_ = true;
            actedAt_ = at;
        }
        seen_.push_back(memory_.textOf(list));
        if (case_.crash && at == case_.boundary) memory_.crash();
        return case_.failing == at;
    }

    void act(Act what) {
        const auto away = [this] { memory_.renameName(list, "moved.txt"); };
        switch (what) {
        case Act::deletes: memory_.removeName(list); break;
        case Act::movesAway: away(); break;
        case Act::putsANewList:
            away();
            memory_.write(list, platform::textFile(theirs));
            theirsConfirmed_ = true;
            break;
        case Act::putsALink:
            away();
            memory_.write("other.txt", platform::textFile(theirs));
            memory_.makeLink(list, "other.txt");
            theirsConfirmed_ = true;
            break;
        case Act::putsAFifo:
            away();
            memory_.makeFifo(list, "th", true);
            break;
        case Act::putsAFolder:
            away();
            memory_.makeFolder(list);
            break;
        case Act::repointsTheLink:
            if (const std::optional<std::string> text = memory_.textOf(list)) {
                memory_.write("lists/b.txt", *text + platform::textFile(theirs));
                memory_.removeName(list);
                memory_.makeLink(list, "lists/b.txt");
                theirsConfirmed_ = true;
            }
            break;
        case Act::takesTheLock: memory_.lockAsAnother(list); break;
        case Act::holdsItUnshared: memory_.holdUnshared(list); break;
        case Act::movesAwayThenAnotherSaves: away(); [[fallthrough]];
        case Act::savesItsChange:
            if (memory_.lockedByAnyone(list) || memory_.lockedByAnyone(lockFile))
                deferred_ = true;  // it waits for the run's lock
            else
                saveTheirChange();
            break;
        }
    }

    void saveTheirChange() {
        memory_.asAnother([this] {
            const auto change = [](const FileRead& now) -> std::optional<std::string> {
                if (!now.status && now.status.kind != Status::Kind::missing) return std::nullopt;
                return now.bytes + platform::textFile(theirs);
            };
            const Status saved = platform::updateFile(memory_, list, 1000, change, [] {});
            theirsConfirmed_ = saved && holds(memory_.textOf(list), platform::textFile(theirs));
        });
    }

    MemoryFileSystem& memory_;
    const Case& case_;
    std::vector<std::string> calls_;
    std::vector<std::optional<std::string>> untouched_, seen_;  // the list as each call came, before the act and after
    bool acted_ = false, deferred_ = false, refused_ = false, theirsConfirmed_ = false;
    int actedAt_ = -1, waitsSaid_ = 0;
    FileRead read_;
};

// The calls a run made, numbered, for a failure to show.
std::string numbered(const std::vector<std::string>& calls) {
    std::string all;
    for (std::size_t at = 0; at < calls.size() && at < 80; ++at) all += " " + std::to_string(at) + ":" + calls[at];
    return calls.size() > 80 ? all + " ..." : all;
}

// Whether a failure gives the failed call's reason, after what the call was doing.
bool saysWhereAndWhy(const Status& status, const std::string& call) {
    const std::string why = "：" + call + "失败";
    return status.reason.size() > why.size() && status.reason.rfind(why) == status.reason.size() - why.size();
}

// The names a save makes for itself beside the list, which none may leave.
std::vector<std::string> leftovers(const MemoryFileSystem& memory) {
    std::vector<std::string> all;
    for (const auto& [name, text] : memory.contents())
        if (name.rfind("." + list + ".", 0) == 0) all.push_back(name);
    return all;
}

class Through : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { layOut(memory_, GetParam().layout); }

    // No file of a save's own is left, but where a call failed in tidying up
    // (its removal, say): then the next update removes it.
    void expectNoLeftovers(const Case& c) {
        if (leftovers(memory_).empty() || !c.failing) {
            EXPECT_EQ(leftovers(memory_), std::vector<std::string>{});
            return;
        }
        // Only a save tidies up, only beside the list the name leads to now,
        // and only where locks tell a leftover from a save under way.
        if (!memory_.textOf(list) || memory_.look(list, false).kind == platform::Found::Kind::link) return;
        if (c.layout == Layout::noLocks) return;
        memory_.letGoAsAnother();
        const auto same = [](const FileRead& read) { return read.status ? std::optional(read.bytes) : std::nullopt; };
        if (platform::updateFile(memory_, list, 1000, same, [] {})) {
            EXPECT_EQ(leftovers(memory_), std::vector<std::string>{}) << "left by a killed or failed save, and kept";
        }
    }

    MemoryFileSystem memory_;
};

class UpdatingThroughCalls : public Through {};

TEST_P(UpdatingThroughCalls, KeepsEveryChangeAndSaysWhatHappened) {
    const Case& c = GetParam();
    const std::string before = memory_.textOf(list).value_or("");
    Watched watched(memory_, c);
    const Status status = watched.run();
    watched.afterwards();
    const bool told = status && !watched.refused();
    const std::optional<std::string> now = memory_.textOf(list);
    SCOPED_TRACE("status " + std::to_string(static_cast<int>(status.kind)) + " " + status.reason + "; " + list +
                 " holds \"" + now.value_or("(none)") + "\"; calls" + numbered(watched.calls()));
    // A program that takes no lock may replace the list in the moment between
    // the update's last look and its rename (files.h): not promised.
    // Nor is it where a look fails after another program acted: the save takes
    // what it cannot see to be as it left it.
    const std::vector<std::string>& calls = watched.calls();
    const bool lookFailedAfterAnAct = c.failing && watched.acted() && *c.failing < static_cast<int>(calls.size()) &&
                                      calls[static_cast<std::size_t>(*c.failing)] == "look";
    const bool unpromised =
        (watched.actedAt() >= 0 && calls.at(static_cast<std::size_t>(watched.actedAt())) == "rename") ||
        lookFailedAfterAnAct;
    if (!unpromised) {
        EXPECT_EQ(memory_.wrongs(), std::vector<std::string>{}) << "nothing written that it did not lock and read";
    }
    const std::string changed = platform::textFile(mine);
    if (c.crash) {
        // Whenever the machine stops, the list is the old or the new; a later
        // update finds it, and leaves no file of a killed save behind.
        EXPECT_TRUE(!now || *now == before || *now == before + changed) << "neither the old list nor the new";
        if (told && status.kind == Status::Kind::done) {
            EXPECT_EQ(now.value_or(""), before + changed) << "a save told done did not outlast the machine's stop";
        }
        memory_.restart();
        const auto again = [](const FileRead& read) { return std::optional(read.bytes); };
        if (c.layout != Layout::noNewFiles) {
            EXPECT_TRUE(platform::updateFile(memory_, list, 1000, again, [] {}));
            EXPECT_EQ(leftovers(memory_), std::vector<std::string>{});
        }
        return;
    }
    if (told) {
        // Told done: the list held the change once, and still does, unless
        // the other program acted after that.
        const bool otherCameAfter = watched.acted() && watched.heldMineBy(watched.actedAt());
        if (!otherCameAfter && !unpromised) {
            ASSERT_TRUE(now.has_value());
            EXPECT_EQ(now->find(changed), now->rfind(changed));
            EXPECT_NE(now->find(changed), std::string::npos);
        }
    } else if (!unpromised) {
        // Told otherwise: the change is in no list, and the reason is given;
        // where nothing else happened, the old bytes, size and all.
        EXPECT_FALSE(holds(now, changed));
        EXPECT_TRUE(watched.refused() || !status.reason.empty());
        if (!watched.acted()) {
            EXPECT_EQ(now.value_or(""), before);
        }
    }
    // Where another program got there first, the update starts again: it
    // fails only for a reason of its own.
    EXPECT_NE(status.kind, Status::Kind::exists);
    EXPECT_NE(status.reason, "另一程序反复更改" + list);
    // A change the other program confirmed is never lost.
    if (watched.theirsConfirmed() && !unpromised && now) {
        EXPECT_TRUE(holds(now, platform::textFile(theirs))) << "their change was lost";
    }
    // A wait is said once, and nothing waits without end; nothing is left
    // open, and no file of the save's own.
    EXPECT_LE(watched.waitsSaid(), 1);
    if (status.reason.find("已超过") != std::string::npos) {
        EXPECT_EQ(watched.waitsSaid(), 1);
    }
    EXPECT_LE(memory_.now().time_since_epoch(), std::chrono::seconds(platform::lockPatienceSeconds + 1));
    EXPECT_EQ(memory_.programsOpenFiles(), 0U);
    expectNoLeftovers(c);
    // A call that fails makes a failure that says what the update was doing,
    // and the call's own reason.
    if (!c.act && c.failing && status.kind == Status::Kind::failed) {
        EXPECT_TRUE(saysWhereAndWhy(status, watched.calls().at(*c.failing))) << status.reason;
    }
}

class SavingThroughCalls : public Through {};

// An export's save: the file is the old text or the new, whole, whenever the
// machine stops, and told as it is.
TEST_P(SavingThroughCalls, LeavesTheOldTextOrTheNewAndSaysWhich) {
    const Case& c = GetParam();
    const std::string before = memory_.textOf(list).value_or("");
    Watched watched(memory_, c);
    const Status status = watched.run();
    watched.afterwards();
    const std::optional<std::string> now = memory_.textOf(list);
    SCOPED_TRACE("status " + std::to_string(static_cast<int>(status.kind)) + " " + status.reason + "; " + list +
                 " holds \"" + now.value_or("(none)") + "\"");
    const std::string changed = platform::textFile(mine);
    if (c.crash) {
        EXPECT_TRUE(!now || *now == before || *now == changed) << "neither the old text nor the new";
        if (status.kind == Status::Kind::done) {
            EXPECT_EQ(now.value_or(""), changed);
        }
        return;
    }
    if (!watched.acted()) {
        EXPECT_EQ(now.value_or(""), status ? changed : before);
        EXPECT_TRUE(status || !status.reason.empty());
    }
    EXPECT_EQ(memory_.programsOpenFiles(), 0U);
    expectNoLeftovers(c);
    if (!c.act && c.failing && status.kind == Status::Kind::failed) {
        EXPECT_TRUE(saysWhereAndWhy(status, watched.calls().at(*c.failing))) << status.reason;
    }
}

class ReadingThroughCalls : public Through {};

// A login's read: what the name held when it was opened, whole, or why not,
// never waiting without end.
TEST_P(ReadingThroughCalls, ReadsWhatTheNameHeldWhenOpenedOrSaysWhy) {
    const Case& c = GetParam();
    Watched watched(memory_, c);
    watched.run();
    watched.afterwards();
    const FileRead& read = watched.read();
    SCOPED_TRACE("status " + std::to_string(static_cast<int>(read.status.kind)) + " " + read.status.reason +
                 "; read \"" + read.bytes + "\"");
    EXPECT_EQ(memory_.programsOpenFiles(), 0U);
    EXPECT_LT(memory_.calls(), 40);
    const std::vector<std::string>& calls = watched.calls();
    if (c.failing && *c.failing < static_cast<int>(calls.size()) && saysWhereAndWhy(read.status, calls[*c.failing]))
        return;
    if (read.status) {
        const auto opened = std::find(calls.begin(), calls.end(), "open");
        ASSERT_NE(opened, calls.end());
        EXPECT_EQ(read.bytes, watched.seenAt(static_cast<int>(opened - calls.begin())).value_or("(none)"));
    } else {
        EXPECT_EQ(read.bytes, "");
        EXPECT_TRUE(read.status.kind == Status::Kind::missing || !read.status.reason.empty());
    }
}

// The calls of a run where nothing else happens.
int callsAlone(Run run, Layout layout) {
    MemoryFileSystem memory;
    layOut(memory, layout);
    const Case alone{"", run, layout, std::nullopt, std::nullopt, 0, false};
    Watched watched(memory, alone);
    watched.run();
    return memory.calls();
}

bool fits(Run run, Layout layout, Act act) {
    if (act == Act::repointsTheLink) return layout == Layout::linkToList;
    const bool anotherSaves = act == Act::savesItsChange || act == Act::movesAwayThenAnotherSaves;
    if (layout == Layout::noLocks && anotherSaves) return false;  // nothing excludes it there: not promised
    if (run == Run::read) return act != Act::savesItsChange && act != Act::movesAwayThenAnotherSaves;
    return true;
}

// Every act before every call of a run left alone, and after it; each alone,
// then with each of the next calls failing (for an update, three); every call
// failing alone; the machine stopping before every call, and after the run.
std::vector<Case> cases(Run run, const std::vector<Layout>& layouts) {
    std::vector<Case> all;
    const int failingAfter = run == Run::update ? 3 : 1;
    for (const Layout layout : layouts) {
        const std::string start = std::string(runNames.at(run)) + layoutNames.at(layout);
        const int after = callsAlone(run, layout);
        for (const auto& [act, name] : actNames) {
            if (!fits(run, layout, act)) continue;
            for (int boundary = 0; boundary <= after; ++boundary)
                for (int failing = boundary; failing <= boundary + failingAfter; ++failing) {
                    const bool afterwards = boundary == after;
                    if (afterwards && (failing > boundary || act != Act::savesItsChange)) continue;
                    const bool fails = failing > boundary;
                    all.push_back({start + name + "BeforeCall" + std::to_string(boundary) +
                                       (fails ? "ThenCall" + std::to_string(failing) + "Fails" : ""),
                                   run, layout, act, fails ? std::optional(failing) : std::nullopt, boundary, false});
                }
        }
        for (int failing = 0; failing < after; ++failing)
            all.push_back({start + "Call" + std::to_string(failing) + "Fails", run, layout, std::nullopt, failing, 0});
        if (run != Run::read)
            for (int boundary = 0; boundary <= after; ++boundary)
                all.push_back({start + "StopsBeforeCall" + std::to_string(boundary), run, layout, std::nullopt,
                               std::nullopt, boundary, true});
    }
    return all;
}

const std::vector<Layout> everyLayout{Layout::listThere,  Layout::noList,        Layout::linkToList,
                                      Layout::hardLinked, Layout::noNewFiles,    Layout::renamesRefused,
                                      Layout::noLinks,    Layout::noListNoLinks, Layout::noLocks};

INSTANTIATE_TEST_SUITE_P(Memory, UpdatingThroughCalls, ::testing::ValuesIn(cases(Run::update, everyLayout)),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Memory, SavingThroughCalls, ::testing::ValuesIn(cases(Run::replace, everyLayout)),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Memory, ReadingThroughCalls,
                         ::testing::ValuesIn(cases(Run::read, {Layout::listThere, Layout::noList, Layout::linkToList})),
                         [](const auto& info) { return info.param.name; });

}  // namespace
