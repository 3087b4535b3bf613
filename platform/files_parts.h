// What every platform's files share, behind files.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "files.h"

namespace platform {

// The file a lock was on no longer has the name; nothing of the save took
// its place.
inline Status overtakenSave() { return {Status::Kind::overtaken, "另一程序替换了该文件"}; }

// What came of a try at saving through a new file: its status, or nothing
// where the file is to be written in place instead (a new file would lose
// something of the old one here, or cannot be made or named).
using Attempt = std::optional<Status>;
inline const Attempt inPlaceInstead;

// The steps run in turn until one does not end done: its status, or done.
template <typename... Steps>
Status inTurn(const Steps&... steps) {
    Status status;
    (void)((status = steps(), status.kind == Status::Kind::done) && ...);
    return status;
}

// The steps of one try at the lock on a file (see FileLock), each
// platform's; handles are the platform's own, noHandle for none.
inline constexpr std::intptr_t noHandle = -1;

// What opening a file for its lock found: the file open, or why there is
// nothing to lock (missing, nothingToLock, refused with a reason), or busy:
// another program holds the file so that it cannot even be opened.
struct LockOpening {
    std::intptr_t file = noHandle;
    LockState state = LockState::held;
    std::string reason;
};

// What locking an open file came to: busy where another program's lock, or
// its move of a new file over this one, is in the way; unlocked where the
// file takes no lock (a FIFO, a device, a file system without locks).
enum class Take { taken, busy, unlocked };

class LockSteps {
public:
    virtual ~LockSteps() = default;
    virtual LockOpening open(const std::string& name) = 0;
    virtual Take take(std::intptr_t file) = 0;
    // Whether name leads to the file now: a save may have replaced it.
    virtual bool leadsTo(const std::string& name, std::intptr_t file) = 0;
    virtual void close(std::intptr_t file) = 0;
};

LockSteps& platformLockSteps();

// How long a lock another program holds is waited for: a test gives its own.
class Patience {
public:
    virtual ~Patience() = default;
    virtual bool left() = 0;   // whether to try again
    virtual void pause() = 0;  // between two tries another program held
};

// What the lock's tries came to: the file held (its handle), or the state
// and why.
struct LockTaken {
    std::intptr_t file = noHandle;
    LockState state = LockState::busy;
    std::string reason;
};

// The lock's tries through steps, as FileLock takes it.
LockTaken takeLock(LockSteps& steps, const std::string& name, Patience& patience,
                   const std::function<void()>& whileWaiting);

// The steps an update takes (see updateFile): the platform's own, or a
// test's, which acts between them.
class HeldLock {
public:
    virtual ~HeldLock() = default;
    virtual LockState state() const = 0;
    virtual std::string reason() const = 0;
    virtual Status replace(const std::string& bytes) = 0;  // as FileLock::replace
};

class UpdateSteps {
public:
    virtual ~UpdateSteps() = default;
    virtual std::unique_ptr<HeldLock> lock(const std::string& name, const std::function<void()>& whileWaiting) = 0;
    virtual FileRead read(const std::string& name, std::size_t limit) = 0;
    virtual Status create(const std::string& name, const std::string& bytes) = 0;
    virtual Status replace(const std::string& name, const std::string& bytes) = 0;
    virtual FileState look(const std::string& name) = 0;
};

// updateFile through steps.
Status updateFile(UpdateSteps& steps, const std::string& name, std::size_t limit, const Change& change,
                  const std::function<void()>& whileWaiting);

}  // namespace platform
