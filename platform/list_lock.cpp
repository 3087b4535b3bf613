// The lock an update holds on a list, the same on every platform. It is on a
// lock file beside the list's place (".ID.txt.lock"), which no save moves or
// replaces, so that every bookstore locks the same thing whatever the saves do
// with names; it is removed by its holder when done, and a lock taken on a
// lock file that left its name meanwhile is tried again. It is then on the
// list itself, so that a reader's lock delays it and a list that two names in
// two folders lead to (written in place) is one list. Where no lock file can
// be made beside the list, its own lock alone is had, and the list is written
// in place, so that the lock never moves.
#include <chrono>
#include <string>

#include "file_policy.h"

namespace platform {

namespace {

constexpr auto lockPause = std::chrono::milliseconds(50);

// ".ID.txt.lock" beside the file at place, within the longest name a folder takes.
std::string lockPathOf(const std::string& place) { return folderOf(place) + "." + cut(baseOf(place), 249) + ".lock"; }

}  // namespace

void ListLock::letGo() {
    list_.reset();
    listLocked_ = false;
    if (lockFile_ && same(fs_.look(lockPath_, false), fs_.look(lockFile_.get()))) fs_.remove(lockPath_);
    lockFile_.reset();
}

Status ListLock::take(const std::function<void()>& whileWaiting) {
    const Time givingUp = fs_.now() + std::chrono::seconds(lockPatienceSeconds);
    bool told = false;
    for (;;) {
        Status status;
        const Try tried = tryOnce(status);
        if (tried == Try::held) return {};
        if (tried == Try::failed) return status;
        letGo();
        if (fs_.now() >= givingUp)
            return {Status::Kind::failed,
                    "另一程序占用" + name_ + "已超过" + std::to_string(lockPatienceSeconds) + "秒"};
        if (status.kind == Status::Kind::busy && !told) whileWaiting();
        told = told || status.kind == Status::Kind::busy;
        waitingAllowsEnding([&] { fs_.sleep(lockPause); });
    }
}

ListLock::Try ListLock::tryOnce(Status& status) {
    std::string place;
    if (status = placeOf(fs_, name_, place); !status) {
        status = during("查找该文件", status);
        return Try::failed;
    }
    lockPath_ = lockPathOf(place);
    const Opened opened = folderKeepsNames(fs_, place) ? Opened{noHandle, {Status::Kind::refused, ""}}
                                                       : fs_.open(lockPath_, Access::write, false);
    if (opened.status) {
        lockFile_.reset(opened.file);
        status = fs_.lock(lockFile_.get());
        if (status.kind == Status::Kind::busy) return Try::again;
        if (!status) {
            letGo();  // a file system without locks: no lock file stays
        } else if (!same(fs_.look(lockPath_, false), fs_.look(lockFile_.get()))) {
            lockFile_.reset();  // removed by its holder meanwhile
            return Try::again;
        }
    }
    std::string now;
    if (!placeOf(fs_, name_, now) || now != place) return Try::again;  // a link changed while it was taken
    return tryTheList(status);
}

ListLock::Try ListLock::tryTheList(Status& status) {
    found_ = fs_.look(name_, true);
    if (found_.status.kind == Status::Kind::missing) return Try::held;  // made under the lock on its place
    if (!found_.status) {
        status = during("查找该文件", found_.status);
        return Try::failed;
    }
    if (found_.kind != Found::Kind::regular) {
        found_.status = {Status::Kind::failed, "不是普通文件"};  // a FIFO, a device, a folder: nothing to save over
        return Try::held;
    }
    const Opened opened = fs_.open(name_, Access::change, false);
    if (opened.status.kind == Status::Kind::missing || opened.status.kind == Status::Kind::busy) {
        status = opened.status;  // gone meanwhile, or held by another program without sharing (Windows)
        return Try::again;
    }
    if (!opened.status) {
        status = during("打开该文件", opened.status);
        return Try::failed;
    }
    list_.reset(opened.file);
    found_ = fs_.look(list_.get());
    status = fs_.lock(list_.get());
    if (status.kind == Status::Kind::busy) return Try::again;
    listLocked_ = static_cast<bool>(status);
    status = {};
    return same(fs_.look(name_, true), found_) ? Try::held : Try::again;  // replaced while it was taken
}

bool ListLock::takeListAgain() {
    const Opened opened = fs_.open(name_, Access::change, false);
    if (!opened.status) return false;
    list_.reset(opened.file);
    if (!same(fs_.look(list_.get()), found_)) return false;
    const Status taken = fs_.lock(list_.get());
    listLocked_ = static_cast<bool>(taken);
    return taken.kind != Status::Kind::busy;
}

}  // namespace platform
