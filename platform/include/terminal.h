// The terminal the programs talk to: its charset, clearing it, and the pause.
// Each platform has its own source files behind this header; what differs
// between them is said below, under "POSIX", "Windows" and "Web" (the
// Emscripten build, in a page or run by node).
//
// The programs' text is GBK. What the user sees and types is converted at
// this edge, below the standard streams' formatting, so that field widths
// still count GBK bytes and line up as columns on the screen. Each promise
// names in brackets the test in tests/terminal/ (or tests/platform/) that
// shows it.
#pragma once

#include <functional>
#include <string>

namespace platform {

// Call once, first thing in main, before anything is read or written.
// Where standard output cannot be written, the program ends, once all else
// is done, with the reason on the error stream and status 1, as other tools
// do [BookstoreSafety.UnwritableOutputEndsWithItsReasonAfterTheSave].
//
// POSIX: reads the locale (LC_ALL, else LC_CTYPE, else LANG; none, "C" and
//   "POSIX" count as UTF-8) [UserCharset.FollowsTheFirstLocaleVariableSet].
//   On a UTF-8 terminal the program's output goes out as UTF-8, each
//   character filling the columns of its GBK bytes
//   [ProgramOutput.ReachesTheTerminalAsUtf8, FitGbkColumns], and UTF-8 typed
//   in reaches the program as GBK [TypedInput.ReachesTheProgramAsGbk].
//   Terminals of any other charset, pipes and files get the bytes unchanged
//   [BookstoreRedirected.StaysGbkUnderAUtf8Locale].
// Windows: a console is written and read through its wide-character API, so
//   GBK text shows right whatever the console's code page
//   [GameInWineConsole.PausesForAKeyAndClears]. Pipes and files
//   get the program's bytes, each "\n" as CR LF (the C library's text mode).
// Web: on a page the output goes out as UTF-8, each character filling the
//   columns of its GBK bytes, and the page hands over what is typed as GBK;
//   run by node, the streams are pipes and get the bytes unchanged. Reads
//   wait for the page (or the runner) through Asyncify.
void init();

// True when standard input and standard output are both a terminal (a
// console on Windows): a person is reading the screen and can press a key.
bool interactive();

// Clears the screen and its scrollback and puts the cursor at the top
// [BookstoreAtTerminal/SwitchingAccountClearsTheScreen]. Writes a form feed
// instead when standard output is not a terminal.
void clearScreen();

// Prints the pause prompt and, where standard input is a terminal, waits for
// one key press; then ends the line [Pause.WaitsForOneKeyAndRestoresTheMode,
// Pause.WithoutTerminalDoesNotWait].
//
// POSIX: the key is read in raw mode. The terminal has its usual mode back
//   whenever the program is stopped (Ctrl-Z) or ended by a signal meanwhile
//   [Pause.StoppedAndContinuedUnderJobControl, PauseEnded], and the wait
//   goes on once the program is continued. Keys typed together with the key
//   go on to the next read of standard input [PauseKey, KeyLength].
// Windows: a key press as the command interpreter's pause takes it; a
//   modifier alone (Shift, Ctrl, Alt) is none.
// Web: the page's next key.
void pause();

// For a program about to end with a message on the error stream, before the
// message: where the user ended the input at the terminal (Ctrl-D) while a
// prompt's line was open, that line is ended, so that the message starts on
// a line of its own [BookstoreAtTerminal/CtrlDAtTheLoginEndsThePromptsLine].
// POSIX and Web (on a page): as described. Windows: nothing to do; Ctrl-Z
//   ends the input with Enter, which ends the line.
void endPromptLine();

// After that message, before the program ends: where the program has a
// console window of its own, which closes with it, waits for a key as pause
// does, so that the message can be read.
// Windows: the console belongs to this program alone (started by a double
//   click) [BookstoreInWineConsole.InvalidLoginWaitsForAKeyInItsOwnConsole];
//   from a command prompt, a pipe or a file nothing happens.
// POSIX and Web: nothing happens; the terminal (or the page) outlives the
//   program.
void holdOwnWindow();

// For a page that draws what the program does beside its terminal: one
// event, a line of JSON in the program's GBK, made by event() only where a
// page takes it. The console output stays as it is.
// Web: on a page, the host's tellPage gets it (platform/web/host_interface.md)
//   [Web.Page, map_picture.test.js]; run by node, nothing.
// POSIX and Windows: nothing; there is no page.
void tellPage(const std::function<std::string()>& event);

}  // namespace platform
