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
Status makeNew(UpdateSteps& steps, const std::string& name, const std::string& bytes,
               const std::function<void()>& whileWaiting) {
    const Status made = steps.create(name, bytes);
    if (made.kind == Status::Kind::exists && steps.look(name).kind == Status::Kind::missing)
        return steps.replace(name, bytes, whileWaiting);
    return made;
}

class PlatformLock : public HeldLock {
public:
    PlatformLock(const std::string& name, const std::function<void()>& whileWaiting) : lock_(name, whileWaiting) {}
    Status status() const override { return lock_.status(); }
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
    Status replace(const std::string& name, const std::string& bytes,
                   const std::function<void()>& whileWaiting) override {
        return replaceFile(name, bytes, whileWaiting);
    }
    Status look(const std::string& name) override { return fileState(name); }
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

// How long a file may take to give its bytes (a FIFO's writer) before it
// counts as unreadable: a read never waits in silence, and a FIFO that gives
// a few bytes and then stalls is no exception.
constexpr auto readPatience = std::chrono::seconds(1);

// A file the read steps opened, closed at the end of its scope.
class Reading {
public:
    Reading(ReadSteps& steps, std::intptr_t file) : steps_(steps), file_(file) {}
    ~Reading() { steps_.close(file_); }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
    std::intptr_t get() const { return file_; }

private:
    ReadSteps& steps_;
    std::intptr_t file_;
};

Status late(bool gaveSome) { return {Status::Kind::failed, gaveSome ? "一秒内没有读完" : "一秒内没有读到任何内容"}; }

// The bytes of an open file up to limit, within the read's patience.
FileRead readOpen(ReadSteps& steps, std::intptr_t file, std::size_t limit) {
    const Deadline by = std::chrono::steady_clock::now() + readPatience;
    std::string bytes;
    while (bytes.size() < limit) {
        const Status ready = steps.ready(file, by);
        if (ready.kind == Status::Kind::busy) return {late(!bytes.empty()), ""};
        if (ready.kind == Status::Kind::failed) return {during("等待该文件的内容", ready), ""};
        FileRead piece = steps.readSome(file, limit - bytes.size());
        if (piece.status.kind == Status::Kind::busy) continue;  // taken by another reader: wait again
        if (!piece.status) return {during("读取该文件", piece.status), ""};
        if (piece.bytes.empty()) break;
        bytes += piece.bytes;
    }
    return {{}, std::move(bytes)};
}

}  // namespace

Status fileState(ReadSteps& steps, const std::string& name) {
    const Opened opened = steps.open(name);
    if (opened.file == noHandle) return during("打开该文件", opened.status);
    const Reading file(steps, opened.file);
    const Status ready = steps.ready(file.get(), std::chrono::steady_clock::now() + readPatience);
    if (ready.kind == Status::Kind::failed) return during("等待该文件的内容", ready);
    return ready ? ready : late(false);
}

FileRead readFile(ReadSteps& steps, const std::string& name, std::size_t limit) {
    const Opened opened = steps.open(name);
    if (opened.file == noHandle) return {during("打开该文件", opened.status), ""};
    const Reading file(steps, opened.file);
    return readOpen(steps, file.get(), limit);
}

Status fileState(const std::string& name) { return fileState(platformReadSteps(), name); }

FileRead readFile(const std::string& name, std::size_t limit) { return readFile(platformReadSteps(), name, limit); }

Opened takeLock(LockSteps& steps, const std::string& name, Patience& patience,
                const std::function<void()>& whileWaiting) {
    bool told = false;
    while (patience.left()) {
        const Opened opened = steps.open(name);
        if (opened.file == noHandle && opened.status.kind != Status::Kind::busy)
            return {noHandle, during("打开该文件", opened.status)};
        const Status taken = opened.file == noHandle ? opened.status : steps.take(opened.file);
        if (taken && steps.leadsTo(name, opened.file)) return opened;
        if (opened.file != noHandle) steps.close(opened.file);
        if (taken.kind == Status::Kind::nothingToLock) return {noHandle, taken};
        if (taken) continue;  // on a file a save has replaced: the new one's turn
        if (!told) whileWaiting();
        told = true;
        patience.pause();
    }
    return {noHandle,
            {Status::Kind::busy, "另一程序占用" + name + "已超过" + std::to_string(lockPatienceSeconds) + "秒"}};
}

FileLock::FileLock(const std::string& name, const std::function<void()>& whileWaiting)
    : name_(name), whileWaiting_(whileWaiting) {
    LockPatience patience;
    Opened taken = takeLock(platformLockSteps(), name, patience, whileWaiting);
    handle_ = taken.file;
    status_ = std::move(taken.status);
}

FileLock::~FileLock() {
    if (handle_ != noHandle) platformLockSteps().close(handle_);  // the lock goes with the file's handle
}

Status updateFile(UpdateSteps& steps, const std::string& name, std::size_t limit, const Change& change,
                  const std::function<void()>& whileWaiting) {
    for (int start = 0; start < updatesStartedAgain; ++start) {
        const std::unique_ptr<HeldLock> lock = steps.lock(name, whileWaiting);
        if (!lockAllowsSave(lock->status())) return lock->status();
        const FileRead now = steps.read(name, limit);
        if (now.status && lock->status().kind == Status::Kind::missing) continue;  // its lock first
        const std::optional<std::string> bytes = change(now);
        if (!bytes) return {};
        const Status saved = now.status.kind == Status::Kind::missing ? makeNew(steps, name, *bytes, whileWaiting)
                                                                      : lock->replace(*bytes);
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
