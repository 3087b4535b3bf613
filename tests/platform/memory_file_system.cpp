/*
 * Keeps a whole file system in tables in memory, so that a save can be failed, raced by another
 * program or cut off at a chosen call. Names live in the entries of folder nodes, text and flags
 * in the nodes, and positions and locks in the open handles; find() turns a path into a folder, a
 * name and a node for the rest. File calls pass failing() first, which counts them and runs the
 * beforeCall hook. Nodes hold current and synced states, and crash() falls back to the synced one.
 * Changes to files the program neither made nor properly locked and read are noted in wrongs_, but
 * still happen.
 */
#include "memory_file_system.h"

#include <algorithm>

namespace memory_files {

namespace {

// The kernel's own words, so that a row reads the same in memory and on disk.
const char* const noEntry = "No such file or directory";
const char* const denied = "Permission denied";
const char* const isFolder = "Is a directory";
const char* const notFolder = "Not a directory";
const char* const loop = "Too many levels of symbolic links";
const char* const full = "No space left on device";
const char* const tooLarge = "File too large";
const char* const tooLong = "File name too long";

Status failed(const char* why) { return {Status::Kind::failed, why}; }

// The slash added at the end closes the last part, and empty parts are dropped: "/a//b/" gives
// "a", "b". A leading slash leaves no trace, so a caller that cares about it has to look at the
// text itself.
std::vector<std::string> partsOf(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path + "/") {
        if (c != '/') {
            part += c;
        } else if (!part.empty()) {
            parts.push_back(part);
            part.clear();
        }
    }
    return parts;
}

// find() starts here for absolute and relative paths alike, so the working folder is the root. The
// constructor's first node has to be the one with this number.
constexpr std::uint64_t root = 1;

Found lookFailed() {
    Found found;
    found.status = failed("look失败");
    return found;
}

}  // namespace

MemoryFileSystem::MemoryFileSystem() { newNode(Found::Kind::folder); }

// Numbers go up and are not used again, so a number stands for one file for good. With no parent
// given, a folder is its own parent, which keeps ".." at the root from leading anywhere else.
std::uint64_t MemoryFileSystem::newNode(Found::Kind kind, std::uint64_t parent) {
    Node& node = nodes_[++lastNode_];
    node.kind = kind;
    node.parent = parent ? parent : lastNode_;
    node.madeByProgram = !actingAsAnother_;
    return lastNode_;
}

// Has to run before a call looks up handles or nodes, because the hook may change them, even crash
// the system. A call by another program is neither counted nor given to the hook, but after a
// crash it fails like the rest.
bool MemoryFileSystem::failing(const std::string& call) {
    if (crashed_) return true;
    if (actingAsAnother_) return false;
    ++calls_;
    const bool fails = beforeCall && beforeCall(call);
    // crashed_ is read again here: a hook that calls crash() and returns false must still stop the
    // call that it was run for, as its handle is gone.
    return fails || crashed_;
}

// What a path leads to, from the working folder: its last name's folder and
// the node there, links followed on the way (and at the end, where asked).
MemoryFileSystem::Where MemoryFileSystem::find(const std::string& path, bool followLast) const {
    // Three results matter to callers: a node when the name exists; no node but a good status when
    // only the last name is absent, with folder and name set for creating it; and a bad status
    // when the way there fails.
    Where where;
    where.folder = root;
    std::vector<std::string> parts = partsOf(path);
    int hops = 0;
    for (std::size_t at = 0; at < parts.size(); ++at) {
        const std::string& part = parts[at];
        const bool last = at + 1 == parts.size();
        const Node& folder = nodes_.at(where.folder);
        if (part.size() > 255) {
            where.status = failed(tooLong);
            return where;
        }
        // A path ending in "." or ".." yields the folder as its node and leaves the name empty.
        if (part == "." || part == "..") {
            if (part == "..") where.folder = folder.parent;
            if (last) where.node = where.folder;
            continue;
        }
        const auto entry = folder.entries.find(part);
        if (entry == folder.entries.end()) {
            where.name = part;
            where.node.reset();
            if (!last) where.status = {Status::Kind::missing, ""};  // a folder on the way
            return where;
        }
        const Node& node = nodes_.at(entry->second);
        if (node.kind == Found::Kind::link && (!last || followLast)) {
            // Counts links followed over the whole path, not per name: 40 are allowed and the next
            // fails, so a link to itself ends here instead of looping for ever.
            if (++hops > 40) {
                where.status = failed(loop);
                return where;
            }
            // The link's target takes the place of its name, and what followed it stays behind:
            // "a/l/b" with l leading to "c/d" goes on from folder a with "c/d/b". A relative
            // target therefore starts in the link's own folder, an absolute one at the root.
            std::vector<std::string> rest = partsOf(node.target);
            if (!node.target.empty() && node.target[0] == '/') where.folder = root;
            rest.insert(rest.end(), parts.begin() + static_cast<long>(at) + 1, parts.end());
            parts = rest;
            // The loop's increment wraps this to 0, so the walk starts again at the first of the
            // new parts.
            at = static_cast<std::size_t>(-1);
            continue;
        }
        if (last) {
            where.name = part;
            where.node = entry->second;
        } else if (node.kind != Found::Kind::folder) {
            where.status = failed(notFolder);
            return where;
        } else {
            where.folder = entry->second;
        }
    }
    // No parts are left for "", "/" or a link to "/", where the loop has not set a node: the
    // folder reached is the answer.
    if (parts.empty()) where.node = where.folder;
    return where;
}

// Counted from the folders each time rather than stored, so no call that adds or drops a name has
// a counter to keep right.
std::uint64_t MemoryFileSystem::linksOf(std::uint64_t node) const {
    std::uint64_t links = 0;
    for (const auto& [number, folder] : nodes_)
        for (const auto& [name, held] : folder.entries) links += held == node;
    return links;
}

// A file takes space while it has a name or an open handle, so removing an open file frees nothing
// until its last handle closes. Its share is the larger of text and reservation: 3 bytes written
// of 10 reserved take 10. Several names for one file count once.
std::uint64_t MemoryFileSystem::used() const {
    std::uint64_t total = 0;
    for (const auto& [number, node] : nodes_) {
        const std::uint64_t which = number;  // a lambda takes no structured binding in C++17
        const bool open =
            std::any_of(handles_.begin(), handles_.end(), [&](const auto& file) { return file.second.node == which; });
        if (open || linksOf(which) > 0) total += std::max<std::uint64_t>(node.data.size(), node.reserved);
    }
    return total;
}

// The node's number serves as the file's identity, so two hard links report the same one, and a
// file replaced by rename reports a new one.
Found MemoryFileSystem::foundOf(std::uint64_t number) const {
    const Node& node = nodes_.at(number);
    Found found;
    found.kind = node.kind;
    found.volume = 1;
    found.file = number;
    found.links = linksOf(number);
    found.size = node.data.size();
    found.target = node.target;
    found.keepsNames = node.keepsNames;
    return found;
}

// An empty locked means no lock, false a shared one and true an exclusive one. A shared request
// meets only exclusive locks, while an exclusive request meets both. Locks belong to handles, so a
// second handle of the same program conflicts too; the excepted handle may lock again.
bool MemoryFileSystem::conflicts(std::uint64_t node, Handle except, bool forWriting) const {
    return std::any_of(handles_.begin(), handles_.end(), [&](const auto& open) {
        return open.first != except && open.second.node == node && open.second.locked &&
               (forWriting || *open.second.locked);
    });
}

// A change to a file the program did not make: only to the one it locked
// and read, while it holds the lock.
void MemoryFileSystem::changes(std::uint64_t number, const char* how) {
    const Node& node = nodes_.at(number);
    if (actingAsAnother_ || node.madeByProgram || allowed.count(number)) return;
    // Any handle of the program on this file will do, not just the one written through, but its
    // lock must be exclusive: value_or(false) turns down a shared lock as well as none. Without
    // lock support, only the reading is asked for.
    const bool locked = !locks_ || std::any_of(handles_.begin(), handles_.end(), [&](const auto& open) {
        return open.second.node == number && !open.second.another && open.second.locked.value_or(false);
    });
    if (!(locked && readUnderLock_.count(number)))
        wrongs_.push_back(std::string(how) + " a file it had not locked and read");
}

// Checks nothing: callers have settled existence, permission and conflicts before this. Each
// handle starts unlocked and at the file's first byte.
Handle MemoryFileSystem::opened(std::uint64_t node, bool forWriting, bool another) {
    handles_[++lastHandle_] = {node, forWriting, another || actingAsAnother_, std::nullopt, 0};
    return lastHandle_;
}

platform::Opened MemoryFileSystem::open(const std::string& path, Access access, bool wait) {
    if (failing("open")) return {platform::noHandle, failed("open失败")};
    const bool creating = access == Access::create || access == Access::createPrivate;
    // Creating must not follow a link in the last place: even a link that leads nowhere makes the
    // name taken. Other kinds of access follow it, so one that may make the file makes it where
    // the link points.
    const Where where = find(path, !creating);
    if (where.status.kind == Status::Kind::missing)  // a folder on the way
        return {platform::noHandle,
                access == Access::read || access == Access::change ? where.status : failed(noEntry)};
    if (!where.status) {
        // Only a creating call tells a name that is too long as refused; elsewhere the same reason
        // is a plain failure.
        const bool refused = creating && where.status.reason == tooLong;
        return {platform::noHandle, {refused ? Status::Kind::refused : Status::Kind::failed, where.status.reason}};
    }
    if (where.node && creating) return {platform::noHandle, {Status::Kind::exists, "File exists"}};
    if (!where.node) {
        if (access == Access::read || access == Access::change)
            return {platform::noHandle, {Status::Kind::missing, ""}};
        if (nodes_.at(where.folder).noNewFiles)
            return {platform::noHandle, {creating ? Status::Kind::refused : Status::Kind::failed, denied}};
        // The new name is only in the current entries. Until syncFolder() on its folder, a crash
        // takes the name away, even if the file's own bytes were synced.
        const std::uint64_t made = newNode(Found::Kind::regular, where.folder);
        nodes_[made].kept = access == Access::createPrivate ? "0600" : "0644";
        nodes_[where.folder].entries[where.name] = made;
        return {opened(made, true), {}};
    }
    const Node& node = nodes_.at(*where.node);
    const bool forWriting = access != Access::read;
    if (node.kind == Found::Kind::folder) return {platform::noHandle, failed(isFolder)};
    if (node.unshared) return {platform::noHandle, {Status::Kind::busy, "另一程序占用该文件"}};
    // Each direction asks for its own flag only: an unreadable file can still be opened for
    // writing, and a read-only one for reading.
    if (forWriting ? node.readOnly : node.unreadable) return {platform::noHandle, failed(denied)};
    if (node.kind == Found::Kind::fifo && forWriting && !wait)
        return {platform::noHandle, {Status::Kind::busy, "No such device or address"}};  // no reader yet
    return {opened(*where.node, forWriting), {}};
}

// Gives at most the asked number of bytes and moves the handle on; the end is told by a further
// call that returns missing. Ten bytes read four at a time come as 4, 4 and 2, then missing.
Status MemoryFileSystem::read(Handle file, std::string& bytes, std::size_t most, platform::Time by) {
    if (failing("read")) return failed("read失败");
    OpenFile& open = handles_.at(file);
    const Node& node = nodes_.at(open.node);
    const std::string& text = node.kind == Found::Kind::fifo ? node.fifoGives : node.data;
    if (open.at >= text.size()) {
        // A stalling fifo keeps its writer without sending more, so the reader waits out its time:
        // the clock jumps to the deadline and the answer is busy. The max keeps the clock from
        // going back when the deadline has already passed.
        if (node.kind != Found::Kind::fifo || !node.fifoStalls) return {Status::Kind::missing, ""};
        clock_ = std::max(clock_, std::chrono::duration_cast<std::chrono::milliseconds>(by.time_since_epoch()));
        return {Status::Kind::busy, ""};
    }
    // Where the file system takes no locks, reading it is all a program can do.
    if (!open.another && (!locks_ || std::any_of(handles_.begin(), handles_.end(), [&](const auto& other) {
            // Needs an exclusive lock held at the time of the read, though it may be on another of
            // the program's handles. Text read before the lock was taken does not count, since it
            // may have changed in between.
            return other.second.node == open.node && !other.second.another && other.second.locked.value_or(false);
        })))
        readUnderLock_.insert(open.node);
    const std::string piece = text.substr(open.at, most);
    bytes += piece;
    open.at += piece.size();
    return {};
}

Status MemoryFileSystem::write(Handle file, std::uint64_t at, std::string_view bytes) {
    if (failing("write")) return failed("write失败");
    const OpenFile& open = handles_.at(file);
    if (!open.forWriting) return failed("Bad file descriptor");
    Node& node = nodes_.at(open.node);
    if (node.kind == Found::Kind::fifo) return {};  // to its reader
    // Noted before the limits are looked at, so a write that then fails for want of space is still
    // a wrong.
    changes(open.node, "wrote into");
    std::size_t count = bytes.size();
    const char* stopped = nullptr;
    if (sizeLimit_ && at + count > *sizeLimit_) {
        // Only the part below the limit is written: with a limit of 10, five bytes at 8 become
        // two.
        count = at >= *sizeLimit_ ? 0 : static_cast<std::size_t>(*sizeLimit_ - at);
        stopped = tooLarge;
    }
    const std::uint64_t have = std::max<std::uint64_t>(node.data.size(), node.reserved);
    // Space already reserved is already counted in used(), so writing into it does not grow the
    // file: with 3 bytes of text and 10 reserved, seven more at 3 need nothing and succeed even on
    // a full disk.
    const std::uint64_t grows = at + count > have ? at + count - have : 0;
    if (capacity_ && grows > 0 && used() + grows > *capacity_) {
        const std::uint64_t room = *capacity_ > used() ? *capacity_ - used() : 0;
        count -= static_cast<std::size_t>(grows - room);
        stopped = full;
    }
    // A write that starts past the end leaves zeros in the gap: at 5 in a 3-byte file, bytes 3 and
    // 4 are zero.
    if (node.data.size() < at + count) node.data.resize(at + count, '\0');
    node.data.replace(at, count, bytes.substr(0, count));
    // The bytes that fitted stay in the file even when a failure is returned, so a caller must
    // expect a partly written file.
    return stopped ? failed(stopped) : Status{};
}

Status MemoryFileSystem::resize(Handle file, std::uint64_t size) {
    if (failing("resize")) return failed("resize失败");
    Node& node = nodes_.at(handles_.at(file).node);
    if (sizeLimit_ && size > *sizeLimit_) return failed(tooLarge);
    // Setting the size the file already has changes nothing, and needs no lock.
    if (size != node.data.size()) changes(handles_.at(file).node, "cut");
    node.data.resize(size, '\0');
    // Cutting a file also gives back the space reserved beyond the new size.
    node.reserved = std::min<std::uint64_t>(node.reserved, size);
    return {};
}

// Changes only the space taken, not the text or the size that look() tells. Asking for no more
// than the file has succeeds without doing anything.
Status MemoryFileSystem::reserve(Handle file, std::uint64_t size) {
    if (failing("reserve")) return failed("reserve失败");
    if (!reservations_) return {Status::Kind::refused, "Operation not supported"};
    Node& node = nodes_.at(handles_.at(file).node);
    const std::uint64_t have = std::max<std::uint64_t>(node.data.size(), node.reserved);
    if (size <= have) return {};
    // With a capacity of 100, 60 used and 10 of those in this file, asking for 70 needs 60 more
    // but finds 40: the file ends up with 50 reserved and the call fails as full.
    const std::uint64_t room = capacity_ ? (*capacity_ > used() ? *capacity_ - used() : 0) : size - have;
    node.reserved = have + std::min(room, size - have);  // what it got, it keeps
    return node.reserved < size ? failed(full) : Status{};
}

// Makes the bytes lasting but not the name, which needs syncFolder(). Later writes are again lost
// in a crash until the next sync.
Status MemoryFileSystem::sync(Handle file) {
    if (failing("sync")) return failed("sync失败");
    Node& node = nodes_.at(handles_.at(file).node);
    node.synced = node.data;
    return {};
}

Status MemoryFileSystem::close(Handle file) {
    const bool fails = failing("close");
    // The lock is part of the handle, so it goes at the same time, and so does the space of a file
    // with no name left.
    if (!crashed_) handles_.erase(file);  // a file is let go even where its close fails
    return fails ? failed("close失败") : Status{};
}

// Goes by the handle's node and not by a path, so after a rename it still tells about the file
// that was opened. Comparing it with a look at the path shows whether the name now leads to
// another file.
Found MemoryFileSystem::look(Handle file) {
    if (failing("look")) return lookFailed();
    return foundOf(handles_.at(file).node);
}

Found MemoryFileSystem::look(const std::string& path, bool followLinks) {
    if (failing("look")) return lookFailed();
    const Where where = find(path, followLinks);
    Found found;
    if (!where.status)
        found.status = where.status;
    else if (!where.node)
        found.status = {Status::Kind::missing, ""};
    else
        found = foundOf(*where.node);
    return found;
}

// A failed call, a missing folder and an empty one all give an empty list, so the caller cannot
// tell them apart.
std::vector<std::string> MemoryFileSystem::names(const std::string& folder) {
    std::vector<std::string> all;
    if (failing("names")) return all;
    const Where where = find(folder, true);
    if (!where.node || nodes_.at(*where.node).kind != Found::Kind::folder) return all;
    for (const auto& [name, node] : nodes_.at(*where.node).entries) all.push_back(name);
    return all;
}

Status MemoryFileSystem::rename(const std::string& from, const std::string& to) {
    if (failing("rename")) return failed("rename失败");
    // Neither last name is followed: renaming a link moves the link itself, and a link at the
    // target is replaced, not the file behind it.
    const Where source = find(from, false), target = find(to, false);
    if (!source.node) return source.status ? failed(noEntry) : source.status;
    if (!target.status) return target.status;
    if (nodes_.at(source.folder).keepsNames || nodes_.at(target.folder).keepsNames)
        return {Status::Kind::refused, "Operation not permitted"};
    if (nodes_.at(source.folder).noRenames || nodes_.at(target.folder).noRenames)
        return {Status::Kind::refused, "Invalid cross-device link"};
    if (target.node) {
        // Unlike a write into the file, replacing it asks only that it was read under the lock at
        // some time since the last restart; the lock need not still be held.
        if (!actingAsAnother_ && !nodes_.at(*target.node).madeByProgram && !allowed.count(*target.node) &&
            !readUnderLock_.count(*target.node))
            wrongs_.push_back("replaced a file it had not locked and read");
    }
    const std::uint64_t moving = *source.node;
    // Erasing comes first so that renaming a name to itself keeps it. Neither folder is synced:
    // between two folders, syncing only the target's can bring both names back after a crash.
    nodes_[source.folder].entries.erase(source.name);
    nodes_[target.folder].entries[target.name] = moving;
    return {};
}

Status MemoryFileSystem::link(const std::string& from, const std::string& to) {
    if (failing("link")) return failed("link失败");
    if (!links_) return {Status::Kind::refused, "Operation not permitted"};
    // A link given as the source is not followed: the new name leads to the link itself.
    const Where source = find(from, false), target = find(to, false);
    if (!source.node) return failed(noEntry);
    if (target.node) return {Status::Kind::exists, "File exists"};
    if (!target.status) return target.status;
    if (nodes_.at(target.folder).noNewFiles) return failed(denied);
    nodes_[target.folder].entries[target.name] = *source.node;
    return {};
}

Status MemoryFileSystem::remove(const std::string& path) {
    if (failing("remove")) return failed("remove失败");
    const Where where = find(path, false);
    if (!where.node) return where.status ? Status{Status::Kind::missing, ""} : where.status;
    if (nodes_.at(where.folder).keepsNames) return failed("Operation not permitted");
    const std::uint64_t node = *where.node;
    // For a removal a shared lock is enough, and the file need not have been read, unlike a write
    // into it.
    const bool held = !locks_ || std::any_of(handles_.begin(), handles_.end(), [&](const auto& open) {
        return open.second.node == node && !open.second.another && open.second.locked;
    });
    if (!actingAsAnother_ && !nodes_.at(node).madeByProgram && !allowed.count(node) && !held)
        wrongs_.push_back("removed a file it had not made or locked");
    // Only the name goes. The node stays in the table, so open handles go on reading and writing
    // it.
    nodes_[where.folder].entries.erase(where.name);
    return {};
}

Status MemoryFileSystem::keep(Handle from, Handle to) {
    if (failing("keep")) return failed("keep失败");
    const std::string& kept = nodes_.at(handles_.at(from).node).kept;
    // Text that setKept() gave a file can contain these words to stand for an owner the program
    // may not pass on; the target then keeps what it had.
    if (kept.find("someone else's") != std::string::npos) return {Status::Kind::refused, "Operation not permitted"};
    nodes_.at(handles_.at(to).node).kept = kept;
    return {};
}

Status MemoryFileSystem::syncFolder(const std::string& folder) {
    if (failing("syncFolder")) return failed("syncFolder失败");
    const Where where = find(folder, true);
    if (!where.node) return failed(noEntry);
    Node& node = nodes_.at(*where.node);
    // Copies names only, not the bytes behind them: a new file written with "abc" but not synced
    // comes back after a crash with its name and no text.
    node.syncedEntries = node.entries;
    return {};
}

// Does not wait: a conflict is told as busy at once. The handle's access picks the kind of lock,
// exclusive if opened for writing and shared if for reading.
Status MemoryFileSystem::lock(Handle file) {
    failing("lock");  // a boundary, never a failure
    if (crashed_) return failed("crashed");
    if (!locks_) return {Status::Kind::refused, "No locks available"};
    OpenFile& open = handles_.at(file);
    if (conflicts(open.node, file, open.forWriting)) return {Status::Kind::busy, "Resource temporarily unavailable"};
    open.locked = open.forWriting;
    return {};
}

platform::Time MemoryFileSystem::now() { return platform::Time(clock_); }

// Only moves the clock, so waits and timeouts pass at once in real time and come out the same on
// each run.
void MemoryFileSystem::sleep(std::chrono::milliseconds time) { clock_ += time; }

// What another program does, synced as it goes: its folder's sync makes
// every name there lasting, this program's too.
void MemoryFileSystem::write(const std::string& path, const std::string& text) {
    const Act act(*this);
    const Where where = find(path, true);
    if (!where.status) return;
    // A new node takes over the name, as when a program saves by replacing: handles on the old
    // file keep its old text, and identity() of the path changes.
    const std::uint64_t made = newNode(Found::Kind::regular, where.folder);
    nodes_[made].data = nodes_[made].synced = text;
    nodes_[where.folder].entries[where.name] = made;
    nodes_[where.folder].syncedEntries = nodes_[where.folder].entries;
}

// Keeps the node, so identity, links and handles stay and those handles see the new text. It goes
// straight to the node without failing() or changes(), so it is neither counted nor noted.
void MemoryFileSystem::writeInPlace(const std::string& path, const std::string& text) {
    const Where where = find(path, true);
    if (!where.node) return write(path, text);
    nodes_[*where.node].data = nodes_[*where.node].synced = text;
}

bool MemoryFileSystem::put(const std::string& path, Found::Kind kind, const std::string& target) {
    const Act act(*this);
    const Where where = find(path, false);
    // The last link is not followed, so a link that leads nowhere also counts as a taken name.
    if (!where.status || where.node) return false;
    const std::uint64_t made = newNode(kind, where.folder);
    nodes_[made].target = target;
    nodes_[where.folder].entries[where.name] = made;
    nodes_[where.folder].syncedEntries = nodes_[where.folder].entries;
    return true;
}

bool MemoryFileSystem::makeFolder(const std::string& path) { return put(path, Found::Kind::folder, ""); }
bool MemoryFileSystem::makeLink(const std::string& path, const std::string& target) {
    return put(path, Found::Kind::link, target);
}

bool MemoryFileSystem::makeFifo(const std::string& path, const std::string& gives, bool stalls) {
    if (!put(path, Found::Kind::fifo, "")) return false;
    Node& fifo = nodes_.at(*find(path, false).node);
    fifo.fifoGives = gives;
    fifo.fifoStalls = stalls;
    return true;
}

bool MemoryFileSystem::hardLink(const std::string& file, const std::string& link) {
    const Act act(*this);
    const Where source = find(file, false), target = find(link, false);
    if (!source.node || !target.status || target.node) return false;
    nodes_[target.folder].entries[target.name] = *source.node;
    nodes_[target.folder].syncedEntries = nodes_[target.folder].entries;
    return true;
}

// Drops the name now and in the synced state, so a crash does not bring it back. A handle on the
// file stays good.
bool MemoryFileSystem::removeName(const std::string& path) {
    const Where where = find(path, false);
    if (!where.node) return false;
    nodes_[where.folder].entries.erase(where.name);
    nodes_[where.folder].syncedEntries = nodes_[where.folder].entries;
    return true;
}

bool MemoryFileSystem::renameName(const std::string& from, const std::string& to) {
    const Where source = find(from, false), target = find(to, false);
    if (!source.node || !target.status) return false;
    nodes_[source.folder].entries.erase(source.name);
    nodes_[target.folder].entries[target.name] = *source.node;
    // Synced after both changes, so a crash shows the whole rename and not the name in both places
    // or in none.
    for (const std::uint64_t folder : {source.folder, target.folder})
        nodes_[folder].syncedEntries = nodes_[folder].entries;
    return true;
}

// Leaves a handle in the table that holds the lock until letGoAsAnother(). It returns false if the
// program already holds a conflicting lock.
bool MemoryFileSystem::lockAsAnother(const std::string& path, bool forWriting) {
    const Where where = find(path, true);
    if (!where.node || nodes_.at(*where.node).kind != Found::Kind::regular || conflicts(*where.node, 0, forWriting))
        return false;
    const Handle held = opened(*where.node, forWriting, true);
    handles_[held].locked = forWriting;
    return true;
}

// Closes each handle of another program, including those opened inside asAnother(), and not just
// the locked ones.
void MemoryFileSystem::letGoAsAnother() {
    for (auto open = handles_.begin(); open != handles_.end();)
        open = open->second.another ? handles_.erase(open) : std::next(open);
}

bool MemoryFileSystem::lockedByAnyone(const std::string& path) const {
    const Where where = find(path, true);
    return where.node && std::any_of(handles_.begin(), handles_.end(), [&](const auto& open) {
               return open.second.node == *where.node && open.second.locked;
           });
}

bool MemoryFileSystem::holdUnshared(const std::string& path) { return flag(path, &Node::unshared); }
bool MemoryFileSystem::makeReadOnly(const std::string& path) { return flag(path, &Node::readOnly); }
bool MemoryFileSystem::makeUnreadable(const std::string& path) { return flag(path, &Node::unreadable); }
bool MemoryFileSystem::refuseNewFiles(const std::string& folder) { return flag(folder, &Node::noNewFiles); }
bool MemoryFileSystem::refuseRenames(const std::string& folder) { return flag(folder, &Node::noRenames); }
bool MemoryFileSystem::makeAppendOnly(const std::string& folder) { return flag(folder, &Node::keepsNames); }

// Follows links, so the flag lands on the file or folder behind the path. It stays with the node:
// a file that later replaces the name does not have it.
bool MemoryFileSystem::flag(const std::string& path, bool Node::*which) {
    const Where where = find(path, true);
    if (!where.node) return false;
    nodes_[*where.node].*which = true;
    return true;
}

void MemoryFileSystem::setCapacity(std::uint64_t bytes) { capacity_ = bytes; }
// Leaves no room to grow, while overwriting existing bytes and writing into reserved space still
// work.
void MemoryFileSystem::fill() { capacity_ = used(); }
void MemoryFileSystem::setSizeLimit(std::uint64_t bytes) { sizeLimit_ = bytes; }
void MemoryFileSystem::withoutReservations() { reservations_ = false; }
void MemoryFileSystem::withoutLinks() { links_ = false; }
void MemoryFileSystem::withoutLocks() { locks_ = false; }

bool MemoryFileSystem::setKept(const std::string& path, const std::string& what) {
    const Where where = find(path, true);
    if (!where.node) return false;
    nodes_[*where.node].kept = what;
    return true;
}

void MemoryFileSystem::asAnother(const std::function<void()>& what) {
    const Act act(*this);
    what();
}

// Each node goes back to its last synced bytes and names, and a file never synced becomes empty.
// Clearing the handles drops the locks too. File calls then fail until restart().
void MemoryFileSystem::crash() {
    for (auto& [number, node] : nodes_) {
        node.data = node.synced;
        node.entries = node.syncedEntries;
        node.reserved = 0;
    }
    handles_.clear();
    crashed_ = true;
}

void MemoryFileSystem::restart() {
    crashed_ = false;
    // A restarted program knows nothing of earlier reads, so it has to lock and read another's
    // file again before changing it. Files made before the crash still count as its own.
    readUnderLock_.clear();
}

// Makes the present state the one a crash returns to, without counted calls, for example after
// laying out the files a test starts from.
void MemoryFileSystem::settle() {
    for (auto& [number, node] : nodes_) {
        node.synced = node.data;
        node.syncedEntries = node.entries;
    }
}

// Goes one level deep and does not follow the links it lists: a link, folder or fifo shows as a
// mark in place of text.
std::map<std::string, std::string> MemoryFileSystem::contents(const std::string& folder) const {
    std::map<std::string, std::string> all;
    const Where where = find(folder, true);
    if (!where.node) return all;
    for (const auto& [name, number] : nodes_.at(*where.node).entries) {
        const Node& node = nodes_.at(number);
        all[name] = node.kind == Found::Kind::link     ? "->"
                    : node.kind == Found::Kind::folder ? "/"
                    : node.kind == Found::Kind::fifo   ? "special"
                                                       : node.data;
    }
    return all;
}

// No value means missing or not a regular file, which keeps an absent file apart from an empty
// one.
std::optional<std::string> MemoryFileSystem::textOf(const std::string& path) const {
    const Where where = find(path, true);
    if (!where.node || nodes_.at(*where.node).kind != Found::Kind::regular) return std::nullopt;
    return nodes_.at(*where.node).data;
}

// Leaves out the handles of other programs, so a count above zero after a finished save means the
// program still has a file open.
std::size_t MemoryFileSystem::programsOpenFiles() const {
    return static_cast<std::size_t>(
        std::count_if(handles_.begin(), handles_.end(), [](const auto& open) { return !open.second.another; }));
}

// Gives 0 where nothing is found. Otherwise it is the same number as look() tells, so it shows
// whether a save kept the file or replaced it.
std::uint64_t MemoryFileSystem::identity(const std::string& path) const {
    const Where where = find(path, true);
    return where.node.value_or(0);
}

std::string MemoryFileSystem::keptOf(const std::string& path) const {
    const Where where = find(path, true);
    return where.node ? nodes_.at(*where.node).kept : "";
}

}  // namespace memory_files
