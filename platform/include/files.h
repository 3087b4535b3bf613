// The files the programs keep: names relative to the working folder, in GBK.
// Each promise names in brackets its rows (ctest -R Row; those in memory run
// alone with ctest -L memory); what is not promised is said as plainly.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace platform {

// What came of a call. A failure's reason says what the call was doing, then
// the system's words ("写入临时文件：No space left on device"); the caller
// names the file. exists, busy and refused come only from the calls beneath
// the ones below (file_system.h), which act on them.
struct Status {
    // unconfirmed: the name holds the new text, but the system could not
    // confirm that it outlasts a power cut. missing: nothing under the name.
    enum class Kind { done, unconfirmed, missing, exists, busy, refused, failed };
    Kind kind = Kind::done;
    std::string reason;

    // Whether the call did what it was for.
    explicit operator bool() const { return kind == Kind::done || kind == Kind::unconfirmed; }
};

// What a name leads to for a program about to read it: done, missing (also a
// link to nothing), or failed and why (a folder, no permission, a link loop,
// a FIFO that gives nothing for a second) [LookingAtAFile].
Status fileState(const std::string& name);

// The file's first limit bytes, read in one open [ReadingAFile]. A FIFO that
// has not ended within a second is failed, whatever it gave [AStalledFifoIsUnreadable].
// A file another program holds for a moment is waited for, up to a second.
struct FileRead {
    Status status;
    std::string bytes;
};
FileRead readFile(const std::string& name, std::size_t limit);

// Saves bytes as the whole file called name.
// - Succeeds where the shell's "> name" would, links followed, and fails where
//   it would, saying why [SavingAFile: Refuses*].
// - The name holds the old text or the new, never a part, whenever the program
//   or the machine stops: the new text is a synced file of its own beside the
//   file, renamed over it [SavingAFile, SavingThroughCalls: a crash at each call].
// - The file replaced keeps its mode, owner, group, ACL, attributes and inode
//   flags [Keeps*]; where a new file could not, or has no place (a second hard
//   link, a mount point, a folder that takes no new file, the web), the file is
//   written in place [WritesInPlace*].
// - A failure leaves the old bytes, size included, and every other program's
//   file [KeepsTheOldText*, SavingThroughCalls]; a failed sync of the folder
//   after the rename, or of a file written in place, is unconfirmed.
// - A leftover of a killed save of the same file is removed, never the file
//   of a save under way [RemovesLeftoversOfKilledSaves, SavingThroughCalls].
// - A FIFO that no program reads yet is waited for, as by the shell, the wait
//   said once through whileWaiting [FifoWithoutAReaderGivesWayToCtrlC].
// Not promised: a kill, an I/O error or a power cut in the middle of a write
// in place can leave a mixed file; so can a write failure where the old bytes
// could not be read first (a file the user may write but not read).
Status replaceFile(
    const std::string& name, const std::string& bytes, const std::function<void()>& whileWaiting = [] {});

// A file other programs change too: its first limit bytes read under a lock,
// given to change, which gives the bytes to save, or nothing (done).
// - The lock is on the file, whatever link or spelling of its folder leads to
//   it, and on the place it is kept in (a hidden ".name.lock" beside it for
//   the save), so that a save never moves it [LockingAList, UpdatingThroughCalls].
// - Whoever may read the file can lock it for reading: that delays an update,
//   never lets two past each other [WaitsForAReadersLock].
// - A lock held by another is waited for, the wait said once through
//   whileWaiting, for lockPatienceSeconds at most [GivesUpOnAHolderThatNeverLetsGo].
// - A file that is missing is made only where nothing is there; where another
//   program made it, or put another file in its place, meanwhile, the update
//   starts again on that file [UpdatingAFile, UpdatingThroughCalls].
// - A FIFO or a device is read as failed ("不是普通文件"): nothing is saved over it.
// - Failed, saying why, where the lock is not had in time, the save fails, or
//   others keep changing the file; otherwise as replaceFile.
// Not promised: a program that takes no lock and replaces the file in the
// moment between the update's last look and its rename loses its change; so
// does one that may make no file in the folder (it writes in place under the
// file's own lock) and saves at the same moment as one that may. On the web
// one program runs at a time and nothing is locked.
inline constexpr int lockPatienceSeconds = 10;
using Change = std::function<std::optional<std::string>(const FileRead& now)>;
Status updateFile(const std::string& name, std::size_t limit, const Change& change,
                  const std::function<void()>& whileWaiting);

// While one lives, the ending signals (Ctrl-C, SIGTERM, SIGHUP, SIGQUIT; on
// Windows Ctrl-Break and a closed console too) wait, except while a save
// waits for another program; one that came ends the program once the last
// ends. A save holds one itself; a caller holds one across a save and the
// words that tell of it [EndsAfterTheSaveIsTold].
class EndingHeld {
public:
    EndingHeld();
    ~EndingHeld();
    EndingHeld(const EndingHeld&) = delete;
    EndingHeld& operator=(const EndingHeld&) = delete;
};

}  // namespace platform
