// The file system where the programs keep their files: names relative to the
// working folder, spelled in GBK as the programs spell them. One source file
// a platform; what a platform cannot keep is said under it. Each promise
// names in brackets its row in tests/platform/files_test.cpp (or, with a
// suite, the test that shows it).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "encodings.h"

namespace platform {

// What came of a call that can fail: done, or the kind of failure and the
// system's reason for it, in its words.
struct Status {
    // exists: createFile found a file there. overtaken: another program took
    // the lock on the file in the middle of the save, which saved nothing.
    enum class Kind { done, exists, overtaken, failed };
    Kind kind = Kind::done;
    std::string reason;

    explicit operator bool() const { return kind == Kind::done; }
};

// Saves bytes, as they are, as the whole content of the file called name.
// - It succeeds where the shell's "> name" would and fails where that would,
//   saying why [RefusesAReadOnlyFile, RefusesAFolder, RefusesAMissingFolder,
//   RefusesALinkLoop, RefusesAnotherUsers...].
// - The new text goes to a hidden temporary file beside the file, synced,
//   which then takes the name: the name holds the old text or the new, never
//   a part [ReplacesAFileThroughANewOne, InterruptedSave.*]. A kill or a
//   power cut between the two can leave the temporary file beside the old
//   one.
// - A failure leaves the old text [KeepsTheOldTextOnAFullDisk] and no
//   temporary file; no save removes a name it did not make
//   [AFailedSaveNeverRemovesAFileAnotherMade, LeavesLeftoversOfEarlierSavesAlone].
// - A file that is not there is written whole before it gets its name, and
//   only where nothing has taken it [CreatesAMissingFile,
//   ANewFileNeverTakesTheNameOfOneThatArrived]; one that arrived meanwhile is
//   saved as a file that was there [AFileThatArrivedIsSavedAsOneThatWasThere].
// - A replaced file keeps what it had, and gets no more: its mode and ACL
//   [KeepsTheAclOfAReplacedFile, KeepsExactlyTheAclOfAReplacedFile], its
//   owner and group [BookstoreSafety.RootKeepsTheOwnerGroupAndMode].
// - Where a new file would lose something of the old one, the file is
//   written in place, its space reserved first, so that a full disk fails
//   before an old byte is touched [KeepsTheOldTextWhenAnInPlaceWriteFindsTheDiskFull];
//   an I/O error, a kill or a power cut in the middle of that write can
//   leave a mixed file.
//
// POSIX:
// - The name is given in the user's charset [NamesTheFileInTheUsersCharset]
//   and opened as the shell opens it: links are followed
//   [SavesTheFileALinkLeadsTo, CreatesTheFileALinkToNothingLeadsTo] and the
//   kernel's protections apply.
// - Written in place: a file with a second hard link
//   [WritesAFileWithASecondHardLinkInPlace], one whose owner the user cannot
//   give a new file [WritesInPlaceAFileTheUserCannotGiveANewFile], one in a
//   folder where no file can be made or that refuses renames
//   [WritesInPlaceWhereTheFolderRefusesNewFiles, WritesInPlaceInAnAppendOnlyFolder],
//   a mount point [WritesABindMountedFileInPlace]; without reserving where
//   the file system cannot [WritesWithoutReservingWhereSpaceCannotBeReserved].
//   A device or a FIFO gets the bytes as any writer's would.
// - The file is synced before the rename and the folder after it
//   [BookstoreSafety.SaveSyncsTheFileBeforeTheRenameAndTheFolderAfter]; a
//   failed sync is a failed save.
// - SIGINT, SIGTERM, SIGHUP and SIGQUIT wait until a regular file is saved
//   [InterruptedSave.EndsAfterTheSaveAndLeavesNoTemporaryFile]; a write past
//   the file-size limit is a failure, not the end of the program
//   [BookstoreSafety.FileSizeLimitAtItsDefaultIsAReportedFailure].
// - Extended attributes hidden from the user (trusted.*) cannot be kept.
// Windows:
// - The name is given as UTF-16 [NamesTheFileInTheUsersCharset].
// - A file is replaced with ReplaceFileW where it can be, else moved over
//   with the old attributes [InScratchFolder.ReadOnlyFileIsRefusedAndOtherAttributesStay].
//   (Wine's ReplaceFileW refuses a name without its folder: there every
//   replacement is such a move, and the DACL a replaced file had is not
//   kept.)
// - Written in place: a file with a second hard link, one another program
//   holds with read and write sharing
//   [InScratchFolder.FileHeldWithWriteSharingIsWrittenInPlace]. A file held
//   without write sharing is waited for about a second
//   [InScratchFolder.FileHeldByAnotherProgramIsWaitedForAMoment].
// - Ctrl-C, Ctrl-Break and closing the console wait for the save
//   [InterruptedSave.EndsAfterTheSaveAndLeavesNoTemporaryFile, under Wine].
// Web: as POSIX, in Emscripten's file system, except that names are UTF-8,
//   there are no owners, extended attributes, signals or kernel protections,
//   and every file is written in place: the page keeps the folder in the
//   browser's storage only between two reads.
Status replaceFile(const std::string& name, const std::string& bytes);

// The same, for a file that is not there yet: where anything is there under
// name, nothing is written, and the status is exists.
Status createFile(const std::string& name, const std::string& bytes);

// A lock on the file called name itself, for a program that reads the file,
// changes it and saves it back, so that two of them never save over each
// other's change.
// - It is on the file, whatever link, name or spelling of its folder leads
//   to it [IsOnTheListTwoLinksLeadTo, IsOnTheListTwoNamesLeadTo,
//   IsOnTheListWhateverSpellingOfItsFolder, HoldsInAFolderTheUserCannotList].
// - A second lock waits for the first [SecondLockWaitsForTheFirst]; a read
//   lock in its way is waited for too [WaitsForAReadersLock]: a reader can
//   delay a save, never let two writers past each other.
// - A wait is said, once, through whileWaiting, and given up after
//   lockPatienceSeconds (busy) [GivesUpOnAHolderThatNeverLetsGo].
// - Once taken it is checked to be on the file the name leads to now, and
//   taken again where a save replaced the file meanwhile.
// - Where no file is there it is missing, and a save makes the file with
//   createFile [FindsTheListMissing, CreatingAFile.FindsAFileThereAndLeavesIt].
// - Only whoever may write the file can take it (refused, with the reason).
//
// POSIX: a write lock on the whole file (an open file description lock
//   where the system has them). A FIFO or a device has nothing to lock.
// Windows: a byte-range lock far beyond the end of the file, which no read
//   or write meets, on a handle opened for writing.
// Web: one program runs in a page, and Emscripten's file system has no
//   locks between programs: the lock finds nothing to lock.
inline constexpr int lockPatienceSeconds = 10;

enum class LockState {
    held,           // the lock is ours
    missing,        // no file there yet: a save makes it with createFile
    nothingToLock,  // a file that takes no lock (a FIFO, a device)
    busy,           // another program held it past the patience
    refused,        // the file cannot be opened for writing
};

class FileLock {
public:
    FileLock(const std::string& name, const std::function<void()>& whileWaiting);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    LockState state() const { return state_; }
    // Why the file could not be opened for writing (refused), in the
    // system's words.
    const std::string& reason() const { return reason_; }
    // Whether a save may go on: the lock is held or there is nothing to lock.
    bool allowsSave() const { return state_ != LockState::busy && state_ != LockState::refused; }

    // Saves bytes under the name the lock was taken with, as replaceFile
    // does, with the lock held through the save: the file is replaced
    // through a new one, never written in place
    // [FileLock.SavesThroughANewFileWhileHeld,
    // InterruptedSave.KilledSaveUnderTheLockLeavesTheOldListOrTheNew].
    // Windows: no file can be moved over one that any handle holds open, the
    //   lock's own included. So the new file is locked before it takes the
    //   name, and the old one let go at the move: a program waiting for the
    //   lock finds the new file locked. Where another program took the old
    //   file's lock in that moment, nothing is saved (overtaken).
    Status replace(const std::string& bytes);

private:
    std::string name_, reason_;
    std::intptr_t handle_;
    LockState state_;
};

// What is found under name, for a program that is about to read it:
// missing (nothing, or a link to nothing) [NothingIsMissing,
// ALinkToNothingIsMissing], readable [AFileIsReadable], or unreadable, with
// the system's reason: it cannot be opened for reading or is a folder
// [AFileThatCannotBeOpenedIsUnreadable, AFolderIsUnreadable,
// ALinkLoopIsUnreadable].
// POSIX: a FIFO that gives no bytes within a second is unreadable: a read
//   never waits in silence [AFifoWithoutAWriterIsUnreadable].
// Windows: a file held without sharing is waited for as long as a
//   replacement takes [InScratchFolder.AReaderDuringSavesAlwaysFindsTheList].
enum class FileState { missing, readable, unreadable };
struct FileLook {
    FileState state;
    std::string reason;  // why it is unreadable, in the system's words
};
FileLook fileState(const std::string& name);

}  // namespace platform
