// The file system where the programs keep their files: names relative to the
// working folder, spelled in GBK as the programs spell them. Each platform has
// its own source file behind this header; what differs is said under
// "POSIX", "Windows" and "Web".
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Saves text as the whole content of the file called name, as a careful
// editor saves: the save succeeds where the shell's "> name" would and fails
// where that would (a read-only file, a folder, a link loop, a link or file
// the kernel protects). On failure, cause holds the system's reason and no
// temporary file is left.
//
// Where renaming a new file over the old one keeps everything about the
// file, the text goes to a hidden temporary file beside it, created
// exclusively and synced to the disk, which then takes the name; the name
// holds the old text or the new, never a part, whatever happens meanwhile,
// and a failure leaves the old file as it was. Elsewhere the file is written
// in place: the space for the new text is reserved first, so that a full
// disk or a size limit fails before an old byte is touched; only an I/O
// error in the middle of the write can then leave a mixed file.
//
// POSIX:
// - The name is given to the system in the user's charset (the locale's) and
//   opened as the shell opens it, so the kernel follows links and applies its
//   protections (fs.protected_symlinks, _regular, _fifos). A name that is a
//   link keeps its link; the file it leads to is saved. A new file gets the
//   mode and ACL that the umask or the folder's default ACL give it.
// - A replaced file keeps its owner, group, mode, ACLs and every other
//   extended attribute.
// - Written in place: a file with a second hard link; one whose owner or
//   group the user cannot give a new file, or one of whose extended
//   attributes cannot be copied; one in a folder where no file can be made,
//   or that refuses renames (append-only, immutable, sticky); a mount point
//   (a bind-mounted file). A device or a FIFO gets the bytes as any writer's
//   would (its open may wait for a reader, with the ending signals free).
// - The file is synced before the rename and the folder after it (with
//   F_FULLFSYNC where the system has it); a failed sync is a failed save,
//   though the name may already hold the new text. A folder that cannot be
//   opened for reading is not synced.
// - SIGINT, SIGTERM, SIGHUP and SIGQUIT wait until a regular file is saved;
//   a write past the file-size limit is a failure, not the end of the
//   program. A new file the save made is removed again when it fails.
// Windows:
// - The name is given to the system as UTF-16, so it is the same under any
//   code page. Each "\n" of text is written as CR LF, as in a Windows text
//   file.
// - A replaced file keeps its attributes (hidden, system, archive), given to
//   the temporary file before it takes the name.
// - Written in place: a file with a second hard link; one that another
//   program holds open with read and write sharing, so that it cannot be
//   replaced; one in a folder where no file can be made; one whose temporary
//   name would pass the longest path. A file held without write sharing is
//   waited for about a second, then the save fails.
// - The file is flushed to the disk before the move, and the move is written
//   through. Ctrl-C, Ctrl-Break and closing the console wait for the save.
// Web: as POSIX, in Emscripten's file system (the page's folder in the
//   browser's storage, or the working folder through node): names always in
//   UTF-8, no extended attributes, no signals, no kernel protections. Every
//   file is written in place: the page keeps the folder in the browser's
//   storage only between two reads, never in the middle of a save.
bool replaceFile(const std::string& name, const std::string& text, std::string& cause);

// The same, for a file that is not there yet: where anything is there under
// name, nothing is written, and cause says the file exists.
bool createFile(const std::string& name, const std::string& text, std::string& cause);

// A lock that the programs' saves of files in the folder of name honour: it
// is held from its making until its end, and another program's lock on the
// same folder waits meanwhile. It outlives the replacement of the file.
//
// POSIX: flock on the folder; a folder that cannot be read is not locked.
// Web: Emscripten's flock, which locks nothing: one program runs in a page.
// Windows: a named mutex of the folder's full path, for the session.
class FileLock {
public:
    explicit FileLock(const std::string& name);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    std::intptr_t handle_;
};

// What is found under name, for a program that is about to read it.
//
// POSIX: missing when nothing is there, or a link to nothing; unreadable
//   when it cannot be opened for reading (no permission, a link loop) or is
//   a folder. A FIFO is readable and its open does not wait.
// Windows: missing when neither the file nor its folder exists; unreadable
//   when it cannot be opened for reading (held without sharing, no access, a
//   link to nothing) or is a folder.
enum class FileState { missing, readable, unreadable };
FileState fileState(const std::string& name);

}  // namespace platform
