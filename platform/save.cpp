// A save, the same on every platform, over each platform's steps. A new text
// is written whole under a name of the save's own, synced, and only then
// takes the name, so that the name holds the old text or the new, never a
// part. Where a new file would lose something about the old one, or cannot
// be made or named here, the file is written in place, its space reserved
// first. Under the lock, only the file locked is replaced or written.
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <utility>

#include "files.h"
#include "files_parts.h"

namespace platform {

namespace {

// A handle of the steps', closed at the end of its scope.
class Open {
public:
    Open(SaveSteps& steps, std::intptr_t file) : steps_(steps), file_(file) {}
    ~Open() {
        if (file_ != noHandle) steps_.close(file_);
    }
    Open(const Open&) = delete;
    Open& operator=(const Open&) = delete;

    std::intptr_t& get() { return file_; }
    // Closed, and whether the close itself failed (a write a file server
    // refused shows only there).
    Status close() { return steps_.close(std::exchange(file_, noHandle)); }

private:
    SaveSteps& steps_;
    std::intptr_t file_;
};

// A temporary file of this save's own: under a random name, another tried
// where a leftover of an earlier save has it.
Made createTemporary(SaveSteps& steps, bool replacing) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::mt19937 random(std::random_device{}());
    for (int tries = 0; tries < 100; ++tries) {
        std::string suffix(6, ' ');
        for (char& letter : suffix) letter = letters[random() % (sizeof letters - 1)];
        Made made = steps.createTemporary(suffix, replacing);
        if (made.file != noHandle || !made.status || made.status->kind != Status::Kind::exists) return made;
    }
    return {noHandle, inPlaceInstead};  // as in a folder that takes no new file
}

// Written through file from its start: the space reserved, so that a full
// disk fails before an old byte is touched, the bytes, the rest cut off,
// synced. An I/O error, a kill or a power cut in the middle can leave a
// mixed file. A failed sync leaves the new text under the name, unconfirmed.
Status writeInPlace(SaveSteps& steps, std::intptr_t file, const std::string& bytes) {
    const Status written = inTurn([&] { return during("预留空间", steps.reserve(file, bytes.size())); },
                                  [&] { return during("写入该文件", steps.rewind(file)); },
                                  [&] { return during("写入该文件", steps.write(file, bytes)); },
                                  [&] { return during("截断该文件", steps.cut(file, bytes.size())); });
    if (!written) return written;
    Status synced = during("同步该文件", steps.sync(file));
    if (synced.kind == Status::Kind::failed) synced.kind = Status::Kind::unconfirmed;
    return synced;
}

// The text written whole to a temporary file, synced, the file closed.
Status writeWhole(SaveSteps& steps, Open& file, const std::string& bytes) {
    return inTurn([&] { return during("写入临时文件", steps.write(file.get(), bytes)); },
                  [&] { return during("同步临时文件", steps.sync(file.get())); },
                  [&] { return during("关闭临时文件", file.close()); });
}

// A file that is not there, made and written in place, where no temporary
// file can be made or named: made by this save, so a failed write removes it
// again. Another program may take the file for a list that was there and
// put its own in its place before the write: then this text is in no file
// under the name (overtaken).
Status createInPlace(SaveSteps& steps, const std::string& bytes) {
    const Opened made = steps.createExclusive();
    if (made.file == noHandle) return during("新建该文件", made.status);
    Open file(steps, made.file);
    const Status written = writeInPlace(steps, file.get(), bytes);
    if (!written) steps.removeCreated(file.get());
    if (!written) return written;
    if (!steps.leadsTo(file.get())) return overtakenSave();
    const Status closed = during("关闭该文件", file.close());
    return closed ? written : closed;
}

// A file that was not there: written whole under a temporary name, then
// given the name where nothing has taken it meanwhile (else exists).
Status saveNew(SaveSteps& steps, const std::string& bytes) {
    if (!steps.takesNewNames()) return createInPlace(steps, bytes);  // every temporary file would stay
    const Made made = createTemporary(steps, false);
    if (made.file == noHandle) return made.status ? during("新建临时文件", *made.status) : createInPlace(steps, bytes);
    Attempt named;
    {
        Open file(steps, made.file);
        named = writeWhole(steps, file, bytes);
    }
    if (*named) named = during("以临时文件命名该文件", steps.nameNew());
    if (!named || !*named) steps.removeTemporary();
    if (!named) return createInPlace(steps, bytes);
    return *named ? during("同步所在文件夹", steps.syncFolder()) : *named;
}

// Written to a temporary file given everything about old, synced, and put
// in old's place; nothing where a new file would lose something here, or
// cannot be made or named (old is then written in place).
Attempt replaceThroughNew(SaveSteps& steps, std::intptr_t& old, const std::string& bytes, bool held) {
    const Made made = createTemporary(steps, true);
    if (made.file == noHandle) return during("新建临时文件", made.status);
    Attempt attempt;
    {
        Open file(steps, made.file);
        attempt = during("让临时文件保有该文件的属性", steps.keepEverything(old, file.get(), held));
        if (attempt && *attempt) attempt = writeWhole(steps, file, bytes);
    }
    if (attempt && *attempt) attempt = during("以临时文件替换该文件", steps.takeName(old, held));
    if (!attempt || !*attempt) {
        steps.removeTemporary();
        return attempt;
    }
    return during("同步所在文件夹", steps.syncFolder());  // so that the new name lasts
}

// A regular file that is there, open as file: replaced where a new file
// keeps everything about it, written in place elsewhere. held: file holds
// the lock, and only that file may be replaced or written (else overtaken).
Status saveRegular(SaveSteps& steps, std::intptr_t& file, const std::string& bytes, bool held) {
    if (held && !steps.leadsTo(file)) return overtakenSave();
    if (Status refused = steps.writable(file); !refused) return during("打开该文件", refused);
    if (steps.renamable(file))
        if (const Attempt attempt = replaceThroughNew(steps, file, bytes, held)) return *attempt;
    const Status written = writeInPlace(steps, file, bytes);
    // Written into the file held; where the name now leads elsewhere, the
    // list there has not had this change.
    return !written || !held || steps.leadsTo(file) ? written : overtakenSave();
}

}  // namespace

Status save(SaveSteps& steps, const std::string& bytes, bool exclusive, const std::function<void()>& whileWaiting) {
    const Status look = steps.look();
    const bool there = look.kind != Status::Kind::missing;
    if (!look && there) return during("查找该文件", look);
    if (!there) {
        Status made;
        {
            const auto saving = steps.holdEndingSignals();
            made = saveNew(steps, bytes);
        }
        if (made.kind != Status::Kind::exists || exclusive) return made;
        // Another program made it meanwhile: saved as a file that was there.
    } else if (exclusive) {
        return {Status::Kind::exists, steps.takenReason()};
    }
    Opened opened = steps.openExisting(false);
    if (opened.status.kind == Status::Kind::busy) {  // a FIFO that no program reads yet
        whileWaiting();
        opened = steps.openExisting(true);
    }
    if (opened.file == noHandle) return during("打开该文件", opened.status);
    Open file(steps, opened.file);
    if (!steps.regular(file.get()))  // a FIFO, a device: as any writer's
        return during("写入该文件", steps.write(file.get(), bytes));
    const auto saving = steps.holdEndingSignals();
    return saveRegular(steps, file.get(), bytes, false);
}

Status saveHeld(SaveSteps& steps, std::intptr_t& held, const std::string& bytes) {
    if (Status look = steps.look(); !look && look.kind != Status::Kind::missing) return during("查找该文件", look);
    const auto saving = steps.holdEndingSignals();
    return saveRegular(steps, held, bytes, true);
}

Status replaceFile(const std::string& name, const std::string& bytes, const std::function<void()>& whileWaiting) {
    return save(*platformSaveSteps(name), bytes, false, whileWaiting);
}

Status createFile(const std::string& name, const std::string& bytes) {
    return save(*platformSaveSteps(name), bytes, true, [] {});
}

// A file replaced through a new one has the lock carry over to the new file
// where the platform needs it (Windows); a lock lost on the way is busy.
Status FileLock::replace(const std::string& bytes) {
    if (handle_ == noHandle) return replaceFile(name_, bytes, whileWaiting_);
    const Status saved = saveHeld(*platformSaveSteps(name_), handle_, bytes);
    if (handle_ == noHandle) status_ = {Status::Kind::busy, ""};
    return saved;
}

}  // namespace platform
