// A save, the same on every platform over the calls of file_system.h. The new
// text is written whole to a file of the save's own beside the file, synced,
// renamed over it (or, where nothing is there, named where nothing has taken
// the name), and the folder synced, so that the name holds the old text or
// the new whenever the program or the machine stops. Where a new file would
// lose something of the old one, or has no place here, the file is written in
// place: its space set aside first, its old bytes put back where the write
// fails.
#include <algorithm>
#include <cctype>
#include <optional>
#include <random>
#include <string>

#include "file_policy.h"

namespace platform {

namespace {

// A file of a save's own for the file at place is this and six letters
// (".ID.txt.saving-Ab12Cd"), within the longest name a folder takes.
const std::string savingMark = ".saving-";
constexpr std::size_t suffixLength = 6;

std::string temporaryStart(const std::string& place) {
    return "." + cut(baseOf(place), 255 - 1 - savingMark.size() - suffixLength) + savingMark;
}

bool isTemporary(const std::string& name, const std::string& start) {
    return name.size() == start.size() + suffixLength && name.compare(0, start.size(), start) == 0 &&
           std::all_of(name.begin() + static_cast<long>(start.size()), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Leftovers of killed saves of the file at place: files of a save's own that
// no save holds locked, and second names a save gave the file itself and
// could not take back; removed while their name still holds what was seen.
void removeLeftovers(FileSystem& fs, const std::string& place) {
    const std::string folder = folderOf(place), start = temporaryStart(place);
    for (const std::string& name : fs.names(folder)) {
        if (!isTemporary(name, start)) continue;
        const Open file(fs, fs.open(folder + name, Access::read, false).file);
        if (!file) continue;
        const Found found = fs.look(file.get());
        const bool leftOver = same(found, fs.look(place, false)) || fs.lock(file.get()).kind == Status::Kind::done;
        if (found.kind == Found::Kind::regular && leftOver && same(fs.look(folder + name, false), found))
            fs.remove(folder + name);
    }
}

// A file of the save's own beside place, under a name no other has, locked so
// that no other save takes it for a leftover; refused where none can be made
// here, or where the folder would keep it.
Status makeTemporary(FileSystem& fs, const std::string& place, Access access, Open& file, std::string& path) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    if (folderKeepsNames(fs, place)) return {Status::Kind::refused, ""};
    std::mt19937 random(std::random_device{}());
    for (int tries = 0; tries < 100; ++tries) {
        std::string suffix(suffixLength, ' ');
        for (char& letter : suffix) letter = letters[random() % (sizeof letters - 1)];
        path = folderOf(place) + temporaryStart(place) + suffix;
        const Opened made = fs.open(path, access, false);
        if (made.status.kind == Status::Kind::exists) continue;  // a leftover's name
        if (!made.status) return made.status;
        file.reset(made.file);
        // Taken for a leftover by another save between the two calls: another name.
        const bool locked = fs.lock(file.get()).kind != Status::Kind::busy;
        const Found named = fs.look(path, false);
        if (locked && same(named, fs.look(file.get()))) return {};
        if (!named.status && named.status.kind != Status::Kind::missing) fs.remove(path);  // ours, as far as is known
        file.reset();
    }
    return {Status::Kind::refused, ""};
}

Status writeWhole(FileSystem& fs, Handle file, const std::string& bytes) {
    if (const Status written = fs.write(file, 0, bytes); !written) return during("写入临时文件", written);
    return during("同步临时文件", fs.sync(file));
}

// A failed sync once the new text has the name: done, but unconfirmed.
Status confirmed(const char* step, const Status& synced) {
    return synced ? Status{} : Status{Status::Kind::unconfirmed, std::string(step) + "：" + synced.reason};
}

// A file that is not there, made in place where no file of the save's own
// can be named: made exclusively, so a failed write removes it again; another
// program's put in its place has the name (exists).
Status createInPlace(FileSystem& fs, const std::string& place, const std::string& bytes) {
    const Opened made = fs.open(place, Access::create, false);
    if (!made.status) return made.status.kind == Status::Kind::exists ? made.status : during("新建该文件", made.status);
    const Open file(fs, made.file);
    const Found ours = fs.look(file.get());
    if (const Status written = fs.write(file.get(), 0, bytes); !written) {
        if (same(fs.look(place, false), ours)) fs.remove(place);
        return during("写入该文件", written);
    }
    const Status synced = confirmed("同步该文件", fs.sync(file.get()));
    // Another's in its place has the name; where a look fails, it is ours as far as is known.
    const Found named = fs.look(place, false);
    if (ours.status && named.status.kind != Status::Kind::failed && !same(named, ours))
        return {Status::Kind::exists, ""};
    return synced.kind == Status::Kind::done ? confirmed("同步所在文件夹", fs.syncFolder(folderOf(place))) : synced;
}

// A file that is not there: written whole to a file of the save's own, then
// named only where nothing has taken the name (else exists).
Status saveNew(FileSystem& fs, const std::string& place, const std::string& bytes) {
    Open made(fs);
    std::string path;
    Status status = makeTemporary(fs, place, Access::create, made, path);
    if (status.kind == Status::Kind::refused) return createInPlace(fs, place, bytes);
    if (!status) return during("新建临时文件", status);
    status = writeWhole(fs, made.get(), bytes);
    if (status) status = fs.link(path, place);
    fs.remove(path);
    if (status.kind == Status::Kind::refused) return createInPlace(fs, place, bytes);
    if (!status) return status.kind == Status::Kind::exists ? status : during("以临时文件命名该文件", status);
    return confirmed("同步所在文件夹", fs.syncFolder(folderOf(place)));
}

// The file a save is over: the one the name led to, open for writing; under
// a lock, the list locked, and only while the name still leads to it.
class Over {
public:
    Over(FileSystem& fs, const std::string& name, std::string place, ListLock* lock, Handle opened)
        : fs_(fs),
          name_(name),
          place_(std::move(place)),
          lock_(lock),
          own_(fs, opened),
          found_(lock ? lock->list() : fs.look(opened)) {}

    const std::string& name() const { return name_; }
    const std::string& place() const { return place_; }
    const Found& found() const { return found_; }
    Handle handle() const { return lock_ ? lock_->listHandle() : own_.get(); }
    bool mayReplace() const { return found_.links == 1 && (!lock_ || lock_->mayReplace()); }
    bool stillOurs() const { return !lock_ || same(fs_.look(name_, true), found_); }

    // Let go before the rename (Windows replaces no file held open), and taken
    // again to be written in place after all: under the lock only the same
    // file (else exists); else what the name leads to now.
    void letGo() { lock_ ? lock_->letGoOfList() : own_.reset(); }
    Status takeAgain() {
        if (lock_) return lock_->takeListAgain() ? Status{} : Status{Status::Kind::exists, ""};
        const Opened opened = fs_.open(name_, Access::write, false);
        if (!opened.status) return during("打开该文件", opened.status);
        own_.reset(opened.file);
        found_ = fs_.look(opened.file);
        return {};
    }

private:
    FileSystem& fs_;
    const std::string& name_;
    std::string place_;
    ListLock* lock_;
    Open own_;
    Found found_;
};

// Replaced through a file of the save's own given everything of the old one;
// refused where that cannot be here (the old is then open for a write in place).
Status replaceThroughNew(FileSystem& fs, Over& over, const std::string& bytes) {
    Open made(fs);
    std::string path;
    const Status status = makeTemporary(fs, over.place(), Access::createPrivate, made, path);
    if (!status) return status.kind == Status::Kind::refused ? status : during("新建临时文件", status);
    const auto giveUp = [&](const Status& why) {
        fs.remove(path);
        return why;
    };
    if (const Status kept = fs.keep(over.handle(), made.get()); !kept)
        return giveUp(kept.kind == Status::Kind::refused ? kept : during("让临时文件保有该文件的属性", kept));
    if (const Status written = writeWhole(fs, made.get(), bytes); !written) return giveUp(written);
    over.letGo();  // the last look comes just before the rename
    if (!over.stillOurs()) return giveUp({Status::Kind::exists, ""});
    const Status renamed = fs.rename(path, over.place());
    if (renamed) return confirmed("同步所在文件夹", fs.syncFolder(folderOf(over.place())));
    fs.remove(path);
    if (renamed.kind != Status::Kind::refused && renamed.kind != Status::Kind::busy)
        return during("以临时文件替换该文件", renamed);
    const Status again = over.takeAgain();
    return again ? Status{Status::Kind::refused, ""} : again;
}

// The bytes a write in place would overwrite, read through a handle of their
// own on the same file; nothing where it cannot be read.
std::optional<std::string> oldBytes(FileSystem& fs, const Over& over, std::size_t count) {
    const Open reading(fs, fs.open(over.name(), Access::read, false).file);
    if (!reading || !same(fs.look(reading.get()), over.found())) return std::nullopt;
    const FileRead read = readOpen(fs, reading.get(), std::min<std::uint64_t>(count, over.found().size));
    return read.status ? std::optional(read.bytes) : std::nullopt;
}

// Written in place: the space set aside first, so that a full disk fails
// before an old byte is touched, then the bytes, the rest cut off, synced. A
// failure puts back the old bytes and size; so does a file that left the name
// meanwhile under a lock (exists: the update starts again).
Status writeInPlace(FileSystem& fs, Over& over, const std::string& bytes) {
    if (!over.stillOurs()) return {Status::Kind::exists, ""};
    const Handle file = over.handle();
    const std::optional<std::string> old = oldBytes(fs, over, bytes.size());
    const auto putBack = [&](const Status& why) {
        if (old) fs.write(file, 0, *old);
        fs.resize(file, over.found().size);
        return why;
    };
    if (const Status reserved = fs.reserve(file, bytes.size()); reserved.kind == Status::Kind::failed)
        return putBack(during("预留空间", reserved));
    if (const Status written = fs.write(file, 0, bytes); !written) return putBack(during("写入该文件", written));
    if (const Status cut = fs.resize(file, bytes.size()); !cut) return putBack(during("截断该文件", cut));
    if (!over.stillOurs()) return putBack({Status::Kind::exists, ""});
    return confirmed("同步该文件", fs.sync(file));
}

Status saveOver(FileSystem& fs, Over& over, const std::string& bytes) {
    if (over.mayReplace())
        if (const Status replaced = replaceThroughNew(fs, over, bytes); replaced.kind != Status::Kind::refused)
            return replaced;
    return writeInPlace(fs, over, bytes);
}

// The file there opened as the shell's "> name" opens it: a FIFO that no
// program reads yet is waited for, the wait said; a file another program
// holds for a moment (Windows) is tried again for about a second.
Opened openToWrite(FileSystem& fs, const std::string& name, const std::function<void()>& whileWaiting) {
    Opened opened = fs.open(name, Access::write, false);
    if (opened.status.kind == Status::Kind::busy && fs.look(name, true).kind == Found::Kind::fifo) {
        whileWaiting();
        waitingAllowsEnding([&] { opened = fs.open(name, Access::write, true); });
        return opened;
    }
    return retriedWhileHeld(fs, name, Access::write, opened);
}

}  // namespace

Status save(FileSystem& fs, const std::string& name, const std::string& bytes, ListLock* lock,
            const std::function<void()>& whileWaiting) {
    const EndingHeld ending;
    std::string place;
    if (const Status found = placeOf(fs, name, place); !found) return during("查找该文件", found);
    removeLeftovers(fs, place);
    if (lock) {
        if (lock->list().status.kind == Status::Kind::missing) return saveNew(fs, place, bytes);
        Over over(fs, name, place, lock, noHandle);
        return saveOver(fs, over, bytes);
    }
    // A link to nothing is made through below, as the shell's "> name" makes it.
    if (fs.look(name, false).status.kind == Status::Kind::missing) {
        const Status made = saveNew(fs, place, bytes);
        if (made.kind != Status::Kind::exists) return made;  // else made meanwhile: saved as a file that was there
    }
    const Opened opened = openToWrite(fs, name, whileWaiting);
    if (!opened.status) return during("打开该文件", opened.status);
    Over over(fs, name, place, nullptr, opened.file);
    if (over.found().kind != Found::Kind::regular)  // a FIFO, a device: as any writer's
        return during("写入该文件", fs.write(over.handle(), 0, bytes));
    return saveOver(fs, over, bytes);
}

}  // namespace platform
