// The files the programs keep: names relative to the working folder, in GBK.
// Each promise names its rows (ctest -R Row; the memory ones: ctest -L memory).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace platform {

// What came of a call, and why: the step, then the system's words ("写入临时文件：
// No space left on device"). unconfirmed: the name holds the new text, not
// confirmed to outlast a power cut. exists, busy, refused: from the calls
// beneath only (file_system.h), for the policy to act on.
struct Status {
    enum class Kind { done, unconfirmed, missing, exists, busy, refused, failed };
    Kind kind = Kind::done;
    std::string reason;
    explicit operator bool() const { return kind == Kind::done || kind == Kind::unconfirmed; }
};

// What a name leads to for a program about to read it: done, missing (a link
// to nothing too), or failed and why: a folder, no permission, a link loop, a
// FIFO that gives nothing for a second [LookingAtAFile].
Status fileState(const std::string& name);

// A file's first limit bytes, in one open [ReadingAFile, ReadingThroughCalls];
// failed for a FIFO not ended within a second, or a file held longer (Windows).
struct FileRead {
    Status status;
    std::string bytes;
};
FileRead readFile(const std::string& name, std::size_t limit);

// Saves bytes as the whole file called name [SavingAFile, SavingThroughCalls].
// - Succeeds where the shell's "> name" would, links followed; fails where it
//   would, saying why [Refuses*].
// - The name holds the old text or the new whenever the program or the machine
//   stops: the new text is synced in a file of its own, renamed over the old,
//   the folder synced [ReplacesAFileThroughANewOne, StopsBeforeCall*].
// - The file keeps its mode, owner, group, ACL, attributes and inode flags
//   [Keeps*]; where a new file could not, or has no place (a second hard link,
//   a mount point, a folder that takes none, the web), it is written in place
//   [WritesInPlace*, WritesABindMountedFileInPlace].
// - A failure leaves the old bytes, size included [KeepsTheOldText*]; a failed
//   sync once the new text has the name is unconfirmed.
// - Leftovers of killed saves of the file are removed, never a save's under way
//   [RemovesLeftoversOfKilledSaves, KilledSaveLeavesTheNameWholeAndVisible].
// - A FIFO that no program reads yet is waited for, the wait said once through
//   whileWaiting [FifoWithoutAReaderGivesWayToCtrlC].
// Not promised: a write in place killed, cut by a power cut, or failing where
// the old bytes could not be read first can leave a mixed file; without locks,
// leftovers stay; a look at a name that fails is taken to lead where it did.
Status replaceFile(
    const std::string& name, const std::string& bytes, const std::function<void()>& whileWaiting = [] {});

// A file other programs change too, changed as change says: its first limit
// bytes read under a lock, and saved as replaceFile saves (nothing: done)
// [UpdatingAFile, UpdatingThroughCalls].
// - The lock is on ".name.lock" beside the file's place, which no save moves,
//   then on the file itself, whatever link or spelling leads to it; a reader's
//   lock delays it, never lets two past each other [LockingAList].
// - A lock held by another is waited for, the wait said once through
//   whileWaiting, lockPatienceSeconds at most [GivesUpOnAHolderThatNeverLetsGo].
// - Where another program made the file, or put another in its place, the
//   update starts again on it [AnUpdateStartsAgain*]; a missing file is made
//   only where nothing is there; a FIFO or a device is not saved over.
// Not promised: a program that takes no lock and replaces the file between the
// update's last look and its rename loses its change; so can one that may make
// no file in the folder (its update writes in place under the file's lock)
// saving with one that may. The web runs one program at a time, unlocked.
inline constexpr int lockPatienceSeconds = 10;
using Change = std::function<std::optional<std::string>(const FileRead& now)>;
Status updateFile(const std::string& name, std::size_t limit, const Change& change,
                  const std::function<void()>& whileWaiting);

// While one lives, the ending signals (Ctrl-C, SIGTERM, SIGHUP, SIGQUIT; Windows'
// Ctrl-Break, a closed console) wait, but while a save waits for another
// program, and end the program when the last one ends. A caller holds one across
// a save and the words that tell of it [CtrlCInTheMiddleOfASave*, InterruptedSave].
class EndingHeld {
public:
    EndingHeld();
    ~EndingHeld();
    EndingHeld(const EndingHeld&) = delete;
    EndingHeld& operator=(const EndingHeld&) = delete;
};

}  // namespace platform
