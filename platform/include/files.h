// The file system where the programs keep their files: names relative to the
// working folder, spelled in GBK as the programs spell them. Each platform has
// its own source file behind this header; what differs is said under
// "POSIX", "Windows" and "Web".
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

// Saves bytes as the whole content of the file called name, as a careful
// editor saves: the save succeeds where the shell's "> name" would and fails
// where that would (a read-only file, a folder, a link loop, a link or file
// the kernel protects). On failure, the status gives the system's reason and
// no temporary file is left. Every step is decided by what the save holds open
// (the folder, the file), never by a name looked at earlier, since another
// program may act between any two steps.
//
// A file that is not there is written whole under a hidden temporary name
// and only then given its name, where nothing has taken it meanwhile; a save
// never removes a name it did not make. Where renaming a new file over an
// old one keeps everything about the file, the text goes to a hidden
// temporary file beside it, created exclusively and synced to the disk,
// which then takes the name; the name holds the old text or the new, never a
// part, whatever happens meanwhile, and a failure leaves the old file as it
// was. A power cut or a kill between the two (the new text synced, then
// named) can leave the hidden temporary file beside the old one. Elsewhere the file is written in place: the space for
// the new text is reserved first where the file system can, so that a full disk or a size limit fails before an old
// byte is touched; an I/O error, a kill or a power cut in the middle of that write can still leave a mixed file.
//
// POSIX:
// - The name is given to the system in the user's charset (the locale's) and
//   opened as the shell opens it, so the kernel follows links and applies its
//   protections (fs.protected_symlinks, _regular, _fifos). A name that is a
//   link keeps its link; the file it leads to is saved. A new file gets the
//   mode and ACL that the umask or the folder's default ACL give it.
// - A replaced file keeps its owner, group, mode, ACLs and every other
//   extended attribute the user can read, and gets no other (a folder's
//   default ACL is not added to it); attributes hidden from the user
//   (trusted.* to all but root) cannot be seen, so cannot be kept.
// - Written in place: a file with a second hard link; one whose owner or
//   group the user cannot give a new file, or one of whose extended
//   attributes cannot be copied; one in a folder where no file can be made,
//   or that refuses renames (append-only, immutable, sticky); a mount point
//   (a bind-mounted file). A device or a FIFO gets the bytes as any writer's
//   would (its open may wait for a reader, with the ending signals free). A
//   file system that cannot reserve space (ramfs, NFSv3, many FUSE ones) is
//   written without reserving it, as the shell would.
// - The file is synced before the rename and the folder after it (with
//   F_FULLFSYNC where the system has it); a failed sync is a failed save,
//   though the name may already hold the new text. A folder that cannot be
//   opened for reading is not synced.
// - SIGINT, SIGTERM, SIGHUP and SIGQUIT wait until a regular file is saved;
//   a write past the file-size limit is a failure, not the end of the
//   program.
// Windows:
// - The name is given to the system as UTF-16, so it is the same under any
//   code page.
// - A replaced file keeps its DACL, owner, attributes and alternate streams
//   (ReplaceFileW); where that cannot be done, the new file is moved over it
//   with the old attributes, given only in the last step before the move, so
//   that a temporary file left by a kill is hidden. Under the lock
//   (FileLock::replace) the new file gets the old one's DACL and attributes
//   and is moved over it. (Wine's ReplaceFileW refuses a name without its
//   folder: there every replacement is such a move.)
// - Written in place: a file with a second hard link; one that another
//   program holds open with read and write sharing, so that it cannot be
//   replaced; one in a folder where no file can be made; one whose temporary
//   name would pass the longest path. A file held without write sharing is
//   waited for about a second, then the save fails.
// - The file is flushed to the disk before the move, and the move is written
//   through. Ctrl-C, Ctrl-Break and closing the console wait for the save.
// Web: as POSIX, in Emscripten's file system (the page's folder in the
//   browser's storage, or the working folder through node): names always in
//   UTF-8, no extended attributes, no signals, no kernel protections, and in
//   the page no links (Emscripten's follow neither a link to nothing nor a
//   loop as a kernel does). Every
//   file is written in place: the page keeps the folder in the browser's
//   storage only between two reads, never in the middle of a save.
//
// bytes are written as they are: a text file's are textFile's (encodings.h).
Status replaceFile(const std::string& name, const std::string& bytes);

// The same, for a file that is not there yet: where anything is there under
// name, nothing is written, and the status is exists.
Status createFile(const std::string& name, const std::string& bytes);

// A lock on the file called name itself (the file a link leads to), for a
// program that reads the file, changes it and saves it back, so that two of
// them never save over each other's change. It is held from its making until
// its end, through the save that replaces the file: once taken it is checked
// to be on the file the name leads to now, and taken again where a save
// replaced the file meanwhile. The lock is the program's answer to what it
// found; a save goes on only where it holds or there is nothing to lock.
//
// Only whoever may write the file can take the lock, and a wait for another
// program's lock is never silent: whileWaiting is called once when one has
// to be waited for, and after lockPatienceSeconds the lock gives up (busy).
// A program stopped or hung in the middle of its save thus holds the others
// back for that long at most.
//
// POSIX: a write lock on the whole file (an open file description lock
//   where the system has them, so that closing another descriptor of the
//   file keeps it). The file is opened for writing to be locked. Any lock in
//   its way is waited for, a read lock too, which whoever may read the file
//   can take: a reader can delay a save for the patience, never let two
//   writers past each other. A FIFO or a device has nothing to lock.
// Windows: a byte-range lock beyond the end of the file, which nobody's
//   reads or writes meet, on a handle opened for writing; it holds across a
//   network share and whatever the spelling of the name. The system lets a
//   handle opened for reading take such a lock too: whoever may read the
//   list can hold a save back for the patience at most.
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
    // does, with the lock held through the save.
    // Windows: a file that any handle holds open cannot be replaced, the
    //   lock's own handle included. So the new file is locked before it takes
    //   the name, and the old one let go at the move: a program waiting for
    //   the lock finds the new file locked until this one ends. Where another
    //   program opened the old file in that moment and keeps its lock,
    //   nothing is saved (overtaken).
    Status replace(const std::string& bytes);

private:
    std::string name_, reason_;
    std::intptr_t handle_;
    LockState state_;
};

// What is found under name, for a program that is about to read it.
//
// POSIX: missing when nothing is there, or a link to nothing; unreadable
//   when it cannot be opened for reading (no permission, a link loop) or is
//   a folder. A FIFO is readable where it gives bytes within a second, and
//   unreadable where it gives none: a read never waits in silence.
// Windows: missing when neither the file nor its folder exists; unreadable
//   when it cannot be opened for reading (held without sharing for longer
//   than a replacement takes, no access, a link to nothing) or is a folder.
enum class FileState { missing, readable, unreadable };
struct FileLook {
    FileState state;
    std::string reason;  // why it is unreadable, in the system's words
};
FileLook fileState(const std::string& name);

}  // namespace platform
