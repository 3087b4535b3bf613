// Stands in for the platform's command interpreter: the programs clear the
// screen and wait for a key through here, never through a shell.
#pragma once

namespace console {

// Clears the terminal (screen and scrollback, cursor at the top); writes a
// form feed when standard output is redirected.
void clearScreen();

// Prints the pause prompt and, on a terminal, waits for one key press.
void pause();

}  // namespace console
