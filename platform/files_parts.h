// What every platform's files share, behind files.h.
#pragma once

#include <chrono>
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

// A step's status with what the step was doing before the reason of a
// failure, so that it says where it happened ("写入临时文件：No space left on
// device"); the file is named by its part in the save (the file, the
// temporary file, the folder), as the caller's message names the file.
inline Status during(const char* step, Status status) {
    if (status.kind == Status::Kind::failed || status.kind == Status::Kind::unconfirmed)
        status.reason = std::string(step) + "：" + status.reason;
    return status;
}

// What came of a try at saving through a new file: its status, or nothing
// where the file is to be written in place instead (a new file would lose
// something of the old one here, or cannot be made or named).
using Attempt = std::optional<Status>;
inline const Attempt inPlaceInstead;

inline Attempt during(const char* step, Attempt attempt) {
    if (attempt) attempt = during(step, *attempt);
    return attempt;
}

// The steps run in turn until one does not end done: its status, or done.
template <typename... Steps>
Status inTurn(const Steps&... steps) {
    Status status;
    (void)((status = steps(), status.kind == Status::Kind::done) && ...);
    return status;
}

// A file the platform holds open: its own handle, noHandle for none.
inline constexpr std::intptr_t noHandle = -1;

// A file a step opened (its handle), or noHandle and why not.
struct Opened {
    std::intptr_t file = noHandle;
    Status status;
};

// A temporary file made, or nothing where none can be made here (the file
// is then written in place), or why it failed.
struct Made {
    std::intptr_t file = noHandle;
    Attempt status;
};

// The steps of one save of a file, the platform's, each about the one name
// the save is for (see save.cpp for what is done with them). A step that
// fails says why.

class SaveSteps {
public:
    virtual ~SaveSteps() = default;
    // The ending signals wait while what this gives lives.
    virtual std::shared_ptr<void> holdEndingSignals() = 0;
    // What is under the name itself: done where something is (a link to
    // nothing is), missing, or failed where that cannot be told.
    virtual Status look() = 0;
    virtual std::string takenReason() = 0;  // why a name another program took is refused
    // The file the name leads to, opened for writing as the shell's
    // "> name" opens it, but without emptying it; without wait, busy where
    // it is a FIFO that no program reads yet.
    virtual Opened openExisting(bool wait) = 0;
    // The file made where nothing was (else exists), with nothing beside it.
    virtual Opened createExclusive() = 0;
    // The file made by createExclusive removed, while the name still holds it.
    virtual void removeCreated(std::intptr_t file) = 0;
    virtual bool regular(std::intptr_t file) = 0;
    // Refused where the shell's "> name" would refuse the file open (its
    // read-only attribute, which an open for writing may not have shown).
    virtual Status writable(std::intptr_t file) = 0;
    // Whether the name (links followed) leads to the file now.
    virtual bool leadsTo(std::intptr_t file) = 0;
    // Whether a new file taking the file's place would keep everything about
    // it; the place is then the one the temporary file is made beside.
    virtual bool renamable(std::intptr_t file) = 0;
    // Whether the folder lets a new name given be taken back.
    virtual bool takesNewNames() = 0;
    // A hidden file made exclusively beside the place (the name's own where
    // the file was not there), named "." and the place's name (cut where the
    // whole would pass the longest name a folder takes), "." and suffix:
    // exists where a leftover has that name.
    virtual Made createTemporary(const std::string& suffix, bool replacing) = 0;
    // The temporary file given everything of old that taking its place would
    // not keep; nothing where it cannot be.
    virtual Attempt keepEverything(std::intptr_t old, std::intptr_t made, bool held) = 0;
    // The temporary file, closed, takes the place of old: nothing where the
    // file system refuses, so that old is written in place instead (old open
    // again if it was let go); overtaken where held and the name no longer
    // leads to old. held: old is the lock's handle, which may become the
    // new file's.
    virtual Attempt takeName(std::intptr_t& old, bool held) = 0;
    // The temporary file, closed, takes the name only where nothing is there
    // (else exists): nothing where the file system cannot name it so.
    virtual Attempt nameNew() = 0;
    virtual void removeTemporary() = 0;  // only while its name still holds it
    virtual Status syncFolder() = 0;     // done, or unconfirmed
    virtual Status write(std::intptr_t file, const std::string& bytes) = 0;
    virtual Status rewind(std::intptr_t file) = 0;
    virtual Status reserve(std::intptr_t file, std::size_t size) = 0;
    virtual Status cut(std::intptr_t file, std::size_t size) = 0;
    virtual Status sync(std::intptr_t file) = 0;
    virtual Status close(std::intptr_t file) = 0;
};

std::unique_ptr<SaveSteps> platformSaveSteps(const std::string& name);

// The save through steps: replaceFile, createFile (exclusive) and, with
// held the lock's handle, FileLock::replace.
Status save(SaveSteps& steps, const std::string& bytes, bool exclusive, const std::function<void()>& whileWaiting);
Status saveHeld(SaveSteps& steps, std::intptr_t& held, const std::string& bytes);

// The steps of one try at the lock on a file (see FileLock), each
// platform's.
class LockSteps {
public:
    virtual ~LockSteps() = default;
    // The file opened for its lock, or why there is nothing to lock
    // (missing, nothingToLock, failed), or busy: another program holds the
    // file so that it cannot even be opened.
    virtual Opened open(const std::string& name) = 0;
    // done where taken; busy where another program's lock, or its move of a
    // new file over this one, is in the way; nothingToLock where the file
    // takes no lock (a FIFO, a device, a file system without locks).
    virtual Status take(std::intptr_t file) = 0;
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

// The lock's tries through steps, as FileLock takes it: the file held, or
// why not (see FileLock::status).
Opened takeLock(LockSteps& steps, const std::string& name, Patience& patience,
                const std::function<void()>& whileWaiting);

// The steps of one read of a file (see readFile), each platform's.
using Deadline = std::chrono::steady_clock::time_point;

class ReadSteps {
public:
    virtual ~ReadSteps() = default;
    // The file under name opened for reading, without waiting for a FIFO's
    // writer: missing where nothing is there, failed where it cannot be read
    // (a folder among them). A file another save is moving a new file over
    // is waited for.
    virtual Opened open(const std::string& name) = 0;
    // done once the file has bytes to give; missing where it has only its
    // end; busy where neither came by the deadline (a FIFO's writer).
    virtual Status ready(std::intptr_t file, Deadline by) = 0;
    // At most most bytes, as many as there are now: none at the end; busy
    // where none yet.
    virtual FileRead readSome(std::intptr_t file, std::size_t most) = 0;
    virtual void close(std::intptr_t file) = 0;
};

ReadSteps& platformReadSteps();

// fileState and readFile through steps.
Status fileState(ReadSteps& steps, const std::string& name);
FileRead readFile(ReadSteps& steps, const std::string& name, std::size_t limit);

// The steps an update takes (see updateFile): the platform's own, or a
// test's, which acts between them.
class HeldLock {
public:
    virtual ~HeldLock() = default;
    virtual Status status() const = 0;                     // as FileLock::status
    virtual Status replace(const std::string& bytes) = 0;  // as FileLock::replace
};

class UpdateSteps {
public:
    virtual ~UpdateSteps() = default;
    virtual std::unique_ptr<HeldLock> lock(const std::string& name, const std::function<void()>& whileWaiting) = 0;
    virtual FileRead read(const std::string& name, std::size_t limit) = 0;
    virtual Status create(const std::string& name, const std::string& bytes) = 0;
    virtual Status replace(const std::string& name, const std::string& bytes,
                           const std::function<void()>& whileWaiting) = 0;
    virtual Status look(const std::string& name) = 0;
};

// updateFile through steps.
Status updateFile(UpdateSteps& steps, const std::string& name, std::size_t limit, const Change& change,
                  const std::function<void()>& whileWaiting);

}  // namespace platform
