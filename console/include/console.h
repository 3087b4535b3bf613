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

// Replaces the file called name (GBK, as the program spells it; the file
// system gets it in the user's charset) so that it holds exactly text: a
// temporary file in the same folder, synced and renamed over the name. A name
// that is a link keeps it (the file linked to is replaced), an existing file
// keeps its permissions, and a device gets the bytes written in place.
// False, with the system's reason in cause, when that failed; the old file
// is then as it was and no temporary file is left.
bool replaceFile(const std::string& name, const std::string& text, std::string& cause);

}  // namespace console
