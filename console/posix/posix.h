// What the POSIX side of the console module shares between its files.
#pragma once

#include <csignal>
#include <string>

namespace console {

// Signals that end the program: a pause gives the terminal its mode back
// before they do, and a file replacement finishes first.
inline constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The locale in effect for character types: LC_ALL, else LC_CTYPE, else
// LANG (the first that is set and not empty); "" when none is.
std::string localeName();

// A file name as the program spells it (GBK) in the user's charset, which is
// what the file system and every other program on the machine expect.
std::string nativeName(const std::string& name);

// Keys read together with the pause's key, after it, go back to standard
// input for the next prompt.
void handBackAfterKey(const std::string& typed);

}  // namespace console
