// The file system where the programs keep their files: names relative to the
// working folder, spelled in GBK as the programs spell them. Each platform has
// its own source file behind this header; what differs is said under "POSIX"
// and "Windows".
#pragma once

#include <string>

namespace platform {

// Saves text as the whole content of the file called name, as a careful
// editor saves: the save succeeds where opening the file for output would
// and fails where that would (a read-only file, a folder, a link loop). On
// failure, cause holds the system's reason and no temporary file is left.
//
// Where renaming a new file over the old one keeps everything about the
// file, the text goes to a hidden temporary file beside it, created
// exclusively and synced to the disk, which then takes the name; the name
// holds the old text or the new, never a part, whatever happens meanwhile,
// and a failure leaves the old file as it was. Elsewhere the file is
// written in place, as the open-for-output writes it; a failure there can
// leave it part written.
//
// POSIX:
// - The name is given to the system in the user's charset (the locale's).
//   A name that is a link keeps its link; the file it leads to is saved.
// - A replaced file keeps its mode, owner and group. ACLs and extended
//   attributes are not carried over.
// - Written in place: a file with a second hard link; one whose owner or
//   group the user cannot give a new file; one in a folder where no file can
//   be made; a device or a FIFO (whose open may wait for a reader, with the
//   ending signals free).
// - The file is synced before the rename and the folder after it (with
//   F_FULLFSYNC where the system has it); a failed sync is a failed save,
//   though the name may already hold the new text. A folder that cannot be
//   opened for reading is not synced.
// - SIGINT, SIGTERM, SIGHUP and SIGQUIT wait until a regular file is saved;
//   a write past the file-size limit is a failure, not the end of the
//   program.
// Windows:
// - The name is given to the system as UTF-16, so it is the same under any
//   code page. Each "\n" of text is written as CR LF, as in a Windows text
//   file.
// - A replaced file keeps its attributes (hidden, system, archive).
// - Written in place: a file with a second hard link. Everything else goes
//   through the temporary file, so a save fails where the folder refuses new
//   files or the file can be written but not replaced, though the open alone
//   would succeed there.
// - The file is flushed to the disk before the move, and the move is written
//   through. Ctrl-C, Ctrl-Break and closing the console wait for the save.
//   A file that another program holds is waited for about a second.
bool replaceFile(const std::string& name, const std::string& text, std::string& cause);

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
