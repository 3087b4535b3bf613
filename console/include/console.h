// Stands in for the platform: the terminal or console the programs talk to,
// and the file system where they keep their files. The programs clear the
// screen, wait for a key and replace files through here, never through a shell.
#pragma once

#include <string>

namespace console {

// Call once, first thing in main. Reads the locale once (no locale, "C" and
// "POSIX" count as UTF-8). On a UTF-8 terminal what crosses it is converted:
// the program's GBK out as UTF-8, each character filling the columns of its
// GBK bytes, and UTF-8 typed in as GBK. Pipes and files, and terminals of
// any other charset, get the bytes unchanged.
void init();

// True when standard input and standard output are both a terminal: a person
// is reading the screen and can press a key.
bool interactive();

// Clears the terminal (screen and scrollback, cursor at the top); writes a
// form feed when standard output is redirected.
void clearScreen();

// Prints the pause prompt and, on a terminal, waits for one key press. The
// terminal has its usual mode back whenever the program is stopped or ended
// meanwhile, and the wait goes on after the program is continued.
void pause();

// Saves text as the whole content of the file called name (GBK, as the
// program spells it; the file system gets it in the user's charset), as a
// careful editor saves:
// - It succeeds exactly where opening the file for output would, and fails
//   where that would: a read-only file, a folder, a link loop. On failure
//   cause holds the system's reason and no temporary file is left; the file
//   is as it was, unless it was being written in place (below).
// - Where renaming a new file over the old one keeps everything about it, the
//   text goes to a hidden temporary file in the same folder, created
//   exclusively and synced, which is then renamed over the name, and the
//   folder is synced (Windows: the move is written through): the name never
//   holds part of a text, whatever happens meanwhile. The ending signals
//   (POSIX) or console events (Windows) wait for the save.
// - Elsewhere the file is written in place, as the open-for-output would:
//   a file with a second hard link, and on POSIX one whose owner or group the
//   user cannot give a new file, one in a folder where no file can be made or
//   renamed over it, a device or a FIFO (whose open may wait for a reader,
//   with the ending signals free). A failure there can leave it part written.
// On POSIX a name that is a link keeps its link; the file it leads to is the
// one saved. A replaced file keeps its permissions, owner and group (POSIX)
// or its attributes (Windows); ACLs and extended attributes are not carried
// over. On Windows, a file another program holds open is waited for about a
// second.
bool replaceFile(const std::string& name, const std::string& text, std::string& cause);

// Whether the file called name can be read: missing (nothing by that name,
// or a link to nothing), readable, or there but unreadable (no permission,
// a folder, a link loop).
enum class FileState { missing, readable, unreadable };
FileState fileState(const std::string& name);

}  // namespace console
