// What every platform's files do alike, over the lock, the read and the
// saves each platform gives.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "files.h"
#include "files_parts.h"

namespace platform {

namespace {

// Another program may make the file, or put another in its place, between
// two steps of an update; each time, the update starts again on that file.
constexpr int updatesStartedAgain = 10;

// A file that was missing, made only where nothing is there; a link to
// nothing is made through, as the shell's "> name" would.
Status makeNew(UpdateSteps& steps, const std::string& name, const std::string& bytes) {
    const Status made = steps.create(name, bytes);
    if (made.kind == Status::Kind::exists && steps.look(name) == FileState::missing) return steps.replace(name, bytes);
    return made;
}

// Why the lock let no update go on; nothing where it does.
std::optional<Status> unlocked(const std::string& name, const HeldLock& lock) {
    if (lockAllowsSave(lock.state())) return std::nullopt;
    if (lock.state() == LockState::busy)
        return Status{Status::Kind::failed,
                      "另一程序占用" + name + "已超过" + std::to_string(lockPatienceSeconds) + "秒"};
    return Status{Status::Kind::failed, lock.reason()};
}

class PlatformLock : public HeldLock {
public:
    PlatformLock(const std::string& name, const std::function<void()>& whileWaiting) : lock_(name, whileWaiting) {}
    LockState state() const override { return lock_.state(); }
    std::string reason() const override { return lock_.reason(); }
    Status replace(const std::string& bytes) override { return lock_.replace(bytes); }

private:
    FileLock lock_;
};

class PlatformSteps : public UpdateSteps {
public:
    std::unique_ptr<HeldLock> lock(const std::string& name, const std::function<void()>& whileWaiting) override {
        return std::make_unique<PlatformLock>(name, whileWaiting);
    }
    FileRead read(const std::string& name, std::size_t limit) override { return readFile(name, limit); }
    Status create(const std::string& name, const std::string& bytes) override { return createFile(name, bytes); }
    Status replace(const std::string& name, const std::string& bytes) override { return replaceFile(name, bytes); }
    FileState look(const std::string& name) override { return fileState(name).state; }
};

// A lock another program holds is tried again every 50 ms, for
// lockPatienceSeconds at most, measured on a clock that is never set, so that
// setting the machine's clock meanwhile neither ends it early nor draws it out.
class LockPatience : public Patience {
public:
    bool left() override { return std::chrono::steady_clock::now() < givingUp_; }
    void pause() override { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

private:
    const std::chrono::steady_clock::time_point givingUp_ =
        std::chrono::steady_clock::now() + std::chrono::seconds(lockPatienceSeconds);
};

}  // namespace

LockTaken takeLock(LockSteps& steps, const std::string& name, Patience& patience,
                   const std::function<void()>& whileWaiting) {
    bool told = false;
    while (patience.left()) {
        const LockOpening opened = steps.open(name);
        const Take take = opened.file == noHandle ? Take::busy : steps.take(opened.file);
        if (opened.file == noHandle && opened.state != LockState::busy) return {noHandle, opened.state, opened.reason};
        if (take == Take::taken && steps.leadsTo(name, opened.file)) return {opened.file, LockState::held, ""};
        if (opened.file != noHandle) steps.close(opened.file);
        if (take == Take::unlocked) return {noHandle, LockState::nothingToLock, ""};
        if (take == Take::taken) continue;  // on a file a save has replaced: the new one's turn
        if (!told) whileWaiting();
        told = true;
        patience.pause();
    }
    return {};
}

FileLock::FileLock(const std::string& name, const std::function<void()>& whileWaiting) : name_(name) {
    LockPatience patience;
    LockTaken taken = takeLock(platformLockSteps(), name, patience, whileWaiting);
    handle_ = taken.file;
    state_ = taken.state;
    reason_ = std::move(taken.reason);
}

FileLock::~FileLock() {
    if (handle_ != noHandle) platformLockSteps().close(handle_);  // the lock goes with the file's handle
}

Status updateFile(UpdateSteps& steps, const std::string& name, std::size_t limit, const Change& change,
                  const std::function<void()>& whileWaiting) {
    for (int start = 0; start < updatesStartedAgain; ++start) {
        const std::unique_ptr<HeldLock> lock = steps.lock(name, whileWaiting);
        if (auto refusal = unlocked(name, *lock)) return *refusal;
        const FileRead now = steps.read(name, limit);
        if (now.state == FileState::readable && lock->state() == LockState::missing) continue;  // its lock first
        const std::optional<std::string> bytes = change(now);
        if (!bytes) return {};
        const Status saved = now.state == FileState::missing ? makeNew(steps, name, *bytes) : lock->replace(*bytes);
        if (saved.kind != Status::Kind::exists && saved.kind != Status::Kind::overtaken) return saved;
    }
    return {Status::Kind::failed, "另一程序反复更改" + name};
}

Status updateFile(const std::string& name, std::size_t limit, const Change& change,
                  const std::function<void()>& whileWaiting) {
    PlatformSteps steps;
    return updateFile(steps, name, limit, change, whileWaiting);
}

}  // namespace platform
