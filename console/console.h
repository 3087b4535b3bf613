// Stands in for the platform's command interpreter and terminal: the programs
// clear the screen and wait for a key through here, never through a shell.
#pragma once

namespace console {

// Call once, first thing in main. Reads the locale once; when standard output, the
// error stream or standard input is a UTF-8 terminal, what crosses it is
// converted (the program's GBK out as UTF-8, UTF-8 typed in as GBK). Pipes
// and files, and terminals of any other charset, get the bytes unchanged.
void init();

// Clears the terminal (screen and scrollback, cursor at the top); writes a
// form feed when standard output is redirected.
void clearScreen();

// Prints the pause prompt and, on a terminal, waits for one key press.
void pause();

}  // namespace console
