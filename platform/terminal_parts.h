// What each platform supplies for the parts of the terminal that are the
// same everywhere (terminal.cpp): whether the streams reach a person, how a
// screen is cleared, how a key is waited for.
#pragma once

#include <string>

namespace platform {

// Standard output, or standard input, is a terminal (a console on Windows,
// the page in a browser).
bool outputIsTerminal();
bool inputIsTerminal();

// The terminal's screen and scrollback cleared, the cursor at the top.
void clearTerminal();

// One key press at the terminal.
void waitForKey();

// The user ended the input at the terminal (Ctrl-D on an empty line).
bool inputEndedAtTerminal();

// At the program's end, once everything else is done: where standard output
// could not be written, says why on the error stream and ends with status 1,
// as other tools do. Each platform's init hands it to atexit first, so that
// it runs last.
void checkOutputAtExit();

// Whether a page beside the terminal takes the program's events, and one
// handed over.
bool pageListens();
void sendToPage(const std::string& event);

}  // namespace platform
