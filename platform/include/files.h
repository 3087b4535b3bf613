// The files the programs keep: names relative to the working folder, in GBK.
// Each promise names in brackets the test rows that show it (ctest -R Row);
// what is not promised is said as plainly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "encodings.h"

namespace platform {

// What came of a call on a file: done, or what else and why. The one result
// of every call here. A failure's reason gives what the call was doing, by
// the file's part in it, then the system's words ("写入临时文件：No space left
// on device"); the caller's message names the file.
struct Status {
    // unconfirmed: the name holds the new text, but the system could not
    // confirm that it outlasts a power cut (the folder's sync failed, or the
    // file's where it was written in place).
    // missing: nothing under the name, or a link to nothing. exists:
    // createFile found something there. overtaken: the file a lock was on no
    // longer has the name; nothing of the save took its place. busy: another
    // program held the file past the patience. nothingToLock: a FIFO, a
    // device or a file system without locks.
    enum class Kind { done, unconfirmed, missing, exists, overtaken, busy, nothingToLock, failed };
    Kind kind = Kind::done;
    std::string reason;

    // Whether the call did what it was for: a save's name holds the new
    // text, a read has the bytes, a lock is held.
    explicit operator bool() const { return kind == Kind::done || kind == Kind::unconfirmed; }
};

// Saves bytes as the whole file called name.
// - Succeeds where the shell's "> name" would, links followed, and fails
//   where it would, saying why [RefusesAReadOnlyFile, RefusesAFolder,
//   RefusesAMissingFolder, RefusesALinkLoop, RefusesAnotherUsersFileWhereTheKernelProtectsFiles].
// - The name holds the old text or the new, never a part: the new text is a
//   synced temporary file beside it that then takes the name
//   [ReplacesAFileThroughANewOne, KilledSaveLeavesTheNameWholeAndVisible].
// - A replaced file keeps its mode, owner, group, ACL and attributes
//   [KeepsExactlyTheAclOfAReplacedFile, RootKeepsTheOwnerGroupAndMode,
//   ReadOnlyFileIsRefusedAndOtherAttributesStay]; on Windows its DACL, which
//   no row shows: Wine keeps none of a file's own.
// - Where a new file would lose any of that, or the folder takes no new
//   file, the file is written in place, its space reserved first
//   [WritesAFileWithASecondHardLinkInPlace, WritesABindMountedFileInPlace,
//   KeepsTheOldTextWhenAnInPlaceWriteFindsTheDiskFull].
// - A failure, a failed sync of the new text among them, leaves the old
//   text, no temporary file, and every name another program made
//   [KeepsTheOldTextOnAFullDisk, AFailedSaveNeverRemovesAFileAnotherMade,
//   OfTheNewListIsAFailedSave; in memory at every step, UpdatingThroughSteps].
//   A failed sync of the folder after the rename, or of a file written in
//   place, is unconfirmed, the new text in place
//   [OfTheFolderAfterTheRenameIsAChangeDoneButUnconfirmed, OfAListWrittenInPlaceIsAChangeDoneButUnconfirmed].
// - The ending signals (Ctrl-C, Ctrl-Break, a closed console) wait for the
//   save [EndsAfterTheSaveAndLeavesNoTemporaryFile]; on Windows all three
//   take one handler, and under Wine the row can raise Ctrl-C alone.
// - A FIFO that no program reads yet is waited for, as by the shell, the
//   wait said once through whileWaiting [FifoWithoutAReaderGivesWayToCtrlC].
// Not promised: a kill, an I/O error or a power cut in the middle of an
// in-place write can leave a mixed file; a kill between the sync and the
// rename can leave the temporary file; a FIFO or a device gets the bytes as
// any writer's would, and its reader may hold the write; on the web every
// file is written in place.
Status replaceFile(
    const std::string& name, const std::string& bytes, const std::function<void()>& whileWaiting = [] {});

// The same, only where nothing is there (else exists)
// [ANewFileNeverTakesTheNameOfOneThatArrived]. A file made in place (where
// no temporary file can be) that another program put another file in the
// place of before the write is overtaken [UpdatingThroughSteps].
Status createFile(const std::string& name, const std::string& bytes);

// A lock on the file a list is kept in, for a program that reads the list,
// changes it and saves it back.
// - On the file, whatever link or spelling leads to it [IsOnTheListTwoLinksLeadTo,
//   IsOnTheListWhateverSpellingOfItsFolder].
// - A second lock, or a reader's lock in the way, is waited for, the wait
//   said once through whileWaiting, for lockPatienceSeconds at most (busy)
//   [SecondLockWaitsForTheFirst, WaitsForAReadersLock,
//   GivesUpOnAHolderThatNeverLetsGo].
// - Taken on the file the name leads to once it is taken: a file a save
//   replaced meanwhile, or is moving a new file over, is left for the new
//   one [IsTakenAgainOnAListReplacedWhileTakingIt,
//   ALockTakenDuringAMoveUnderTheLockWaitsForIt; in memory at every step of
//   its tries, UpdatingThroughSteps].
// - Only whoever may write the file takes it (failed, why)
//   [ReadOnlyAccountListIsRefused].
// - Nothing there, or a FIFO, is not waited for (missing, nothingToLock)
//   [FindsTheListMissing, FindsNothingToLockInAFifo].
// Not promised: a FIFO or a device takes no lock; on the web one program
// runs at a time and nothing is locked.
inline constexpr int lockPatienceSeconds = 10;

// Whether a save may go on under a lock that came to status.
inline bool lockAllowsSave(const Status& status) {
    return status.kind != Status::Kind::busy && status.kind != Status::Kind::failed;
}

class FileLock {
public:
    FileLock(const std::string& name, const std::function<void()>& whileWaiting);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // done where held; missing, nothingToLock, busy, or failed and why.
    const Status& status() const { return status_; }
    // Whether a save may go on: all but busy and failed.
    bool allowsSave() const { return lockAllowsSave(status_); }

    // Saves bytes as replaceFile does (a FIFO's wait said through the
    // lock's whileWaiting), over the file locked alone: where the name now
    // leads to another file, or none, nothing is saved there (overtaken),
    // and the caller starts again on what is there
    // [SavesOnlyTheListItLocked]. A file replaced through a new one has the
    // lock's wait carry over to the new file [SavesThroughANewFileWhileHeld,
    // KilledSaveUnderTheLockLeavesTheOldListOrTheNew].
    // Not promised: where the file system cannot swap two names, and on
    // Windows, the name is checked just before the new file takes it, so a
    // file that a program taking no lock puts there in that moment is
    // replaced.
    Status replace(const std::string& bytes);

private:
    std::string name_;
    std::function<void()> whileWaiting_;
    std::intptr_t handle_;
    Status status_;
};

// What is under name for a program about to read it: missing (nothing, or
// a link to nothing), done where it can be read, or failed and why (no
// permission, a folder, a link loop) [TellsWhatIsThere]. A FIFO that gives
// nothing for a second is failed [AFifoWithoutAWriterIsUnreadable].
Status fileState(const std::string& name);

// The file's first limit bytes, read in one open: a file gone between a look
// and the read is missing, never failed. A FIFO that has not ended within a
// second is failed, whatever it gave before [AStalledFifoIsUnreadable]. A
// file another save is replacing is waited for. Another program acting
// before each step, and each step failing, are shown with steps kept in
// memory [ReadingThroughSteps].
struct FileRead {
    Status status;
    std::string bytes;
};
FileRead readFile(const std::string& name, std::size_t limit);

// A file another program may change too, changed as change says: its first
// limit bytes read under the lock on it (see FileLock and readFile), and
// given to change, which gives the bytes to save, or nothing to save nothing
// (done). Where another program made the file first or put another in its
// place meanwhile, the update starts again on that file, change included
// [AnUpdateStartsAgainOnTheListThatTookItsPlace]. A missing file is made
// only where nothing is there; a link to nothing is made through
// [UpdatingAFile]. A wait for another program (its lock, or a FIFO that no
// program reads yet) is said through whileWaiting. Failed, saying why, where
// the lock is not had within its patience, the save fails, or others keep
// changing the file. Another
// program acting before each step (the lock's tries among them), and each
// step failing, are shown with steps kept in memory [UpdatingThroughSteps].
// Not promised: a list another program puts where a link to nothing led,
// just before the update makes the list through that link, is written over;
// where a list is made in place and another program keeps what it read of
// it, the update starts again and applies change again, so change should
// give the same list applied twice (the bookstore's sets one slot).
using Change = std::function<std::optional<std::string>(const FileRead& now)>;
Status updateFile(const std::string& name, std::size_t limit, const Change& change,
                  const std::function<void()>& whileWaiting);

}  // namespace platform
