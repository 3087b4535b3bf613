/*
 * Gives the conformance rows two disks behind one Disk interface, so the same row can run against
 * a real folder and against a file system in memory. A row lays out files, links and faults by
 * name, runs a save, read or update, and then compares contents() with what expected() makes of
 * its own listing. RealDisk resolves each name under root_ and leaves faults and saves to
 * files_faults, while MemoryDisk hands the names to memory_ and runs the file layer over it. A
 * false or an empty optional from a set-up step tells the row that the step did not come about.
 */
#include "disks.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <system_error>
#include <thread>
#include <vector>

#include "encodings.h"
#include "file_system.h"
#include "scratch_folder.h"

namespace files_rows {

namespace {

using namespace files_faults;

// A scratch folder that the saver may write in, its faults undone before it
// is removed.
class RealDisk : public Disk {
public:
    // root_ starts as the scratch folder itself and moves only when fault() mounts a small disk;
    // the permissions and the hand-over below concern the scratch folder.
    RealDisk() : root_(scratch_.path()) {
        // 0755 lets everyone list and enter the folder but only its owner write in it, so the
        // saver can make files here only because the next line makes it the owner.
        fs::permissions(scratch_.path(), fs::perms(0755));
        handToSaver(scratch_.path());
    }
    // The order matters: the handles are closed first, which ends the locks taken through them,
    // then the other holders go, then the faults are undone. others_ is cleared by hand because
    // members are destroyed only after this body, which would be after clearFaults. The folder
    // itself goes last, with scratch_, whose removal ignores errors, so a fault left in place
    // would leave the folder behind without a word. scratch_.path() is used since root_ may by now
    // be a disk mounted inside it.
    ~RealDisk() override {
        for (const platform::Handle file : held_) platform::platformFileSystem().close(file);
        others_.clear();
        clearFaults(scratch_.path());
    }
    RealDisk(const RealDisk&) = delete;
    RealDisk& operator=(const RealDisk&) = delete;

    const char* name() const override { return "Files"; }
    const fs::path* folder() const override { return &root_; }

    // A file already there is written in place; a new one comes whole and
    // the saver's, by a rename, so a saver looking at the name never finds it
    // half made or still another user's.
    void write(const std::string& name, const std::string& text) override {
        std::error_code error;
        // exists() follows links, so a link that leads nowhere counts as absent and the rename
        // below puts a plain file in place of the link, while a link to an existing file has that
        // file written through it.
        const fs::path file = at(name), putting = root_ / ".putting";
        const fs::path& written = fs::exists(file, error) ? file : putting;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file changes hands or is renamed. Binary mode keeps the bytes just as
        // textFile made them.
        std::ofstream(written, std::ios::binary) << platform::textFile(text);
        handToSaver(written);
        if (written == putting) fs::rename(putting, file);
    }
    // The error_code overloads here and below turn a failure into false instead of an exception
    // that would end the test. A folder already there also gives false, as create_directory
    // reports only what it made itself.
    bool makeFolder(const std::string& name) override {
        std::error_code error;
        return fs::create_directory(at(name), error);
    }
    bool makeLink(const std::string& link, const std::string& target) override {
        return files_faults::makeLink(at(link), onDisk(target));
    }
    bool hardLink(const std::string& file, const std::string& link) override {
        std::error_code error;
        fs::create_hard_link(at(file), at(link), error);
        return !error;
    }
    bool makeFifo(const std::string& name) override { return files_faults::makeFifo(at(name)); }
    bool moveName(const std::string& from, const std::string& to) override {
        std::error_code error;
        fs::rename(at(from), at(to), error);
        return !error;
    }
    bool removeName(const std::string& name) override {
        std::error_code error;
        return fs::remove(at(name), error);
    }
    bool copyFile(const std::string& from, const std::string& to) override {
        std::error_code error;
        fs::copy_file(at(from), at(to), error);
        handToSaver(at(to));
        return !error;
    }
    // The faults that concern one file or folder go to the helper with its path, and an empty name
    // means the root folder. smallDisk and fillDisk ignore the name and concern the whole disk.
    bool fault(Fault fault, const std::string& name) override {
        switch (fault) {
        case Fault::readOnly: return makeReadOnly(at(name));
        case Fault::unreadable: return makeUnreadable(at(name));
        case Fault::refusesNewFiles: return refuseNewFiles(at(name));
        case Fault::unlistable: return makeUnlistable(at(name));
        case Fault::someoneElses: return makeSomeoneElses(at(name));
        case Fault::appendOnly: return makeAppendOnly(at(name));
        case Fault::withoutReserving: return mountWithoutReserving(at(name));
        case Fault::smallDisk: {
            const std::optional<fs::path> working = mountSmallDisk(root_);
            // From here on every name resolves on the mounted disk, so a row has to ask for the
            // small disk before it lays out its files: those written earlier stay in the scratch
            // folder, where contents() no longer looks.
            if (working) root_ = *working;
            return working.has_value();
        }
        case Fault::fillDisk: return fillDisk(root_);
        }
        return false;
    }
    bool setApart(const std::string& name) override { return files_faults::setApart(at(name)); }
    bool isSetApart(const std::string& name) override { return files_faults::isSetApart(at(name)); }
    bool setKeptThings(const std::string& name) override { return files_faults::setKeptThings(at(name)); }
    std::string keptThings(const std::string& name) override { return files_faults::keptThings(at(name)); }
    bool holdLocked(const std::string& name) override {
        platform::FileSystem& files = platform::platformFileSystem();
        const platform::Opened opened = files.open(gbkPath(name), platform::Access::change, false);
        if (!opened.status) return false;
        // Kept before the lock is tried, so the destructor closes the handle even when locking
        // fails. The handle must stay open for as long as the lock is to hold.
        held_.push_back(opened.file);
        return files.lock(opened.file).kind == platform::Status::Kind::done;
    }
    bool feedAndStall(const std::string& name) override {
        if (!makeFifo(name)) return false;
        handToSaver(at(name));
        // The holder lives in others_ until the disk is destroyed, so the FIFO stays fed and
        // stalled through the whole row, not just during this call.
        others_.push_back(std::make_unique<HeldElsewhere>(root_, name, files_faults::feedAndStall));
        return others_.back()->taken();
    }

    std::map<std::string, std::string> contents() override {
        std::map<std::string, std::string> all;
        for (const auto& entry : fs::directory_iterator(root_)) {
            const std::string name = entry.path().filename().u8string();
            // Links are tested first because is_directory and is_regular_file follow them: a link
            // to a file holding "a" would otherwise be listed as "a" rather than "->". Reading
            // only regular files also keeps the listing from blocking on a FIFO, which is shown as
            // "special".
            if (entry.is_symlink())
                all[name] = "->";
            else if (entry.is_directory())
                all[name] = "/";
            else if (entry.is_regular_file())
                all[name] = testing_support::ScratchFolder::read(entry.path());
            else
                all[name] = "special";
        }
        return all;
    }
    std::string spelled(const std::string& gbkName) const override { return onDisk(gbkName).u8string(); }
    std::uint64_t identity(const std::string& name) override { return files_faults::identity(at(name)); }
    bool replacesThroughNewFiles() const override { return files_faults::replacesThroughNewFiles(); }

    std::optional<Outcome> save(SaveBy how, const std::string& name, const std::string& text,
                                std::optional<std::size_t> sizeLimit) override {
        return files_faults::save(root_, how, name, text, sizeLimit);
    }
    platform::Status::Kind state(const std::string& name) override { return files_faults::state(root_, name); }
    platform::FileRead read(const std::string& name, std::size_t limit) override {
        return platform::readFile(gbkPath(name), limit);
    }
    platform::Status update(const std::string& name, const platform::Change& change,
                            const std::function<void()>& whileWaiting) override {
        return platform::updateFile(gbkPath(name), 1000, change, whileWaiting);
    }
    std::optional<Outcome> saveWhileAnotherActs(SaveBy how, const std::string& name, const std::string& text,
                                                std::optional<std::size_t> sizeLimit,
                                                const std::function<void()>& meanwhile) override {
        return files_faults::saveWhileAnotherActs(root_, name, text, how, sizeLimit, meanwhile);
    }

    // The update on a thread of its own; the other lets go once it says it
    // waits, or has decided, or after half the lock's patience.
    std::optional<Waited> updateWhileHeld(const std::string& heldAt, const std::string& lockedAt, bool byReader,
                                          bool letsGo, bool throughAnotherSpelling) override {
        HeldElsewhere other(root_, heldAt, byReader ? holdAsReader : holdAsUpdating, byReader);
        if (!other.taken()) return std::nullopt;
        const std::optional<fs::path> spelling = throughAnotherSpelling ? anotherSpelling(root_) : root_;
        if (!spelling) return std::nullopt;
        // Both are written by the updating thread and read by this one while it runs, hence
        // atomic. waited.status can be a plain member because it is read only after the join.
        std::atomic<int> waitsSaid{0};
        std::atomic<bool> decided{false};
        Waited waited;
        std::thread updating([&] {
            const auto nothing = [](const platform::FileRead&) { return std::optional<std::string>(); };
            waited.status =
                platform::updateFile(spelling->string() + "/" + lockedAt, 1000, nothing, [&] { ++waitsSaid; });
            decided = true;
        });
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::seconds(platform::lockPatienceSeconds / 2);
        // Ends at whichever comes first: the update says it waits, it has decided, or the deadline
        // passes. When the other is not to let go, the loop is skipped altogether.
        while (letsGo && waitsSaid == 0 && !decided && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Without letting go, the update runs to its end against the held lock, so decided is true
        // when it is read next. With letting go, decided has to be read before release(): an
        // update still waiting then gives false, and one that went ahead despite the lock gives
        // true. The two conditions are opposites, so the thread is joined exactly once; destroying
        // it unjoined would terminate the program.
        if (!letsGo) updating.join();
        waited.decidedWhileHeld = decided;
        other.release();
        if (letsGo) updating.join();
        waited.waitsSaid = waitsSaid;
        return waited;
    }

private:
    // Names go through onDisk here because std::filesystem needs them as the disk keeps them;
    // gbkPath leaves them in GBK for the calls into the file layer.
    fs::path at(const std::string& name) const { return name.empty() ? root_ : root_ / onDisk(name); }
    // The name as the programs spell it, in the folder.
    std::string gbkPath(const std::string& name) const { return root_.string() + "/" + name; }

    // Declared before root_, which is initialised from its path, and so also destroyed after the
    // other members.
    testing_support::ScratchFolder scratch_;
    fs::path root_;  // where the rows lay out their files: the scratch folder, or a disk of its own in it
    std::vector<platform::Handle> held_;
    std::vector<std::unique_ptr<HeldElsewhere>> others_;
};

// The file system in memory: what the rows lay out is another program's,
// synced; the saves are the file layer's own, over the memory's calls.
class MemoryDisk : public Disk {
public:
    const char* name() const override { return "Memory"; }
    // There is no folder on any real disk to point at, so callers must be ready for null.
    const fs::path* folder() const override { return nullptr; }

    void write(const std::string& name, const std::string& text) override {
        memory_.write(name, platform::textFile(text));
    }
    bool makeFolder(const std::string& name) override { return memory_.makeFolder(name); }
    bool makeLink(const std::string& link, const std::string& target) override {
        return memory_.makeLink(link, target);
    }
    bool hardLink(const std::string& file, const std::string& link) override { return memory_.hardLink(file, link); }
    bool makeFifo(const std::string& name) override { return memory_.makeFifo(name, "", true); }
    bool moveName(const std::string& from, const std::string& to) override { return memory_.renameName(from, to); }
    bool removeName(const std::string& name) override { return memory_.removeName(name); }
    bool copyFile(const std::string& from, const std::string& to) override {
        const std::optional<std::string> text = memory_.textOf(from);
        if (text) memory_.write(to, *text);
        return text.has_value();
    }
    // unlistable is the one fault refused here. smallDisk changes nothing and still reports true,
    // and fillDisk fills the whole memory whatever the name.
    bool fault(Fault fault, const std::string& name) override {
        switch (fault) {
        case Fault::readOnly: return memory_.makeReadOnly(name);
        case Fault::unreadable: return memory_.makeUnreadable(name);
        case Fault::refusesNewFiles: return memory_.refuseNewFiles(name);
        case Fault::unlistable: return false;
        case Fault::someoneElses: return memory_.setKept(name, "someone else's");
        case Fault::appendOnly: return memory_.makeAppendOnly(name);
        case Fault::withoutReserving: memory_.withoutReservations(); return true;
        case Fault::smallDisk: return true;
        case Fault::fillDisk: memory_.fill(); return true;
        }
        return false;
    }
    bool setApart(const std::string& name) override { return memory_.setKept(name, "0600"); }
    // Compares with the very text setApart stores, so the two literals have to change together.
    bool isSetApart(const std::string& name) override { return memory_.keptOf(name) == "0600"; }
    bool setKeptThings(const std::string& name) override { return memory_.setKept(name, "0640 dAS"); }
    std::string keptThings(const std::string& name) override { return memory_.keptOf(name); }
    bool holdLocked(const std::string& name) override { return memory_.lockAsAnother(name, true); }
    bool feedAndStall(const std::string& name) override { return memory_.makeFifo(name, "a\n", true); }

    std::map<std::string, std::string> contents() override { return memory_.contents(); }
    std::string spelled(const std::string& gbkName) const override { return gbkName; }
    std::uint64_t identity(const std::string& name) override { return memory_.identity(name); }
    bool replacesThroughNewFiles() const override { return true; }

    std::optional<Outcome> save(SaveBy how, const std::string& name, const std::string& text,
                                std::optional<std::size_t> sizeLimit) override {
        if (sizeLimit) memory_.setSizeLimit(*sizeLimit);
        const std::string bytes = platform::textFile(text);
        // Replacing hands over the new bytes alone, while the other way goes through an update
        // that puts them after what the file holds: "a\n" on disk and "b\n" saved give "a\nb\n".
        const platform::Status saved =
            how == SaveBy::replacing
                ? platform::replaceFile(memory_, name, bytes, [] {})
                : platform::updateFile(
                      memory_, name, std::size_t{1} << 20,
                      [&](const platform::FileRead& now) { return std::optional(now.bytes + bytes); }, [] {});
        return outcomeOf(told(saved));
    }
    platform::Status::Kind state(const std::string& name) override { return platform::fileState(memory_, name).kind; }
    platform::FileRead read(const std::string& name, std::size_t limit) override {
        return platform::readFile(memory_, name, limit);
    }
    platform::Status update(const std::string& name, const platform::Change& change,
                            const std::function<void()>& whileWaiting) override {
        return platform::updateFile(memory_, name, 1000, change, whileWaiting);
    }
    std::optional<Outcome> saveWhileAnotherActs(SaveBy how, const std::string& name, const std::string& text,
                                                std::optional<std::size_t> sizeLimit,
                                                const std::function<void()>& meanwhile) override {
        bool acted = false;
        memory_.beforeCall = [&](const std::string& call) {
            if (!acted && (call == "sync" || call == "remove")) {
                // Set before the other acts, so that a sync or remove among its own calls does not
                // set it off again. It acts once, ahead of the first such call of the save.
                acted = true;
                memory_.asAnother(meanwhile);
            }
            return false;
        };
        return save(how, name, text, sizeLimit);
    }

    // The other holds the list's own lock; its clock moves only while the
    // update waits, so the other lets go as soon as the update says it waits.
    std::optional<Waited> updateWhileHeld(const std::string& heldAt, const std::string& lockedAt, bool byReader,
                                          bool letsGo, bool throughAnotherSpelling) override {
        // Another spelling is ruled out before the lock is tried, so giving up on that ground
        // leaves nothing locked. A reader passes false here, where holdLocked passes true.
        if (throughAnotherSpelling || !memory_.lockAsAnother(heldAt, !byReader)) return std::nullopt;
        Waited waited;
        bool held = true;
        const auto nothing = [](const platform::FileRead&) { return std::optional<std::string>(); };
        // The callback runs inside updateFile on this same thread, so plain variables do, unlike
        // in RealDisk. held stays true if the update never says it waits or if the other keeps its
        // lock; it turns false only once the lock has been let go, and that is what
        // decidedWhileHeld reports.
        waited.status = platform::updateFile(memory_, lockedAt, 1000, nothing, [&] {
            ++waited.waitsSaid;
            if (letsGo) memory_.letGoAsAnother();
            held = !letsGo;
        });
        waited.decidedWhileHeld = held;
        // Needed for the rows where the other never let go, so that its lock does not outlast the
        // call.
        memory_.letGoAsAnother();
        return waited;
    }

private:
    memory_files::MemoryFileSystem memory_;
};

}  // namespace

std::unique_ptr<Disk> realDisk() { return std::make_unique<RealDisk>(); }
std::unique_ptr<Disk> memoryDisk() { return std::make_unique<MemoryDisk>(); }

// Puts a row's listing into the form contents() gives: names as this disk spells them and texts as
// write() stores them. The marks "->", "/" and "special" pass unchanged, so a row cannot use one
// of them as a file's whole text and have it converted.
std::map<std::string, std::string> expected(const Disk& disk, const std::map<std::string, std::string>& gbk) {
    std::map<std::string, std::string> all;
    for (const auto& [name, text] : gbk)
        all[disk.spelled(name)] = text == "->" || text == "/" || text == "special" ? text : platform::textFile(text);
    return all;
}

}  // namespace files_rows
