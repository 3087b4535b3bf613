// What the POSIX side of the platform module shares between its files.
#pragma once

#include <csignal>
#include <string>

#include "text.h"

namespace platform {

// Signals that end the program: a pause gives the terminal its mode back
// before they do, and a file replacement finishes first.
inline constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The charset of the user's locale, which the terminal and the file names
// are in: the locale in effect for character types (LC_ALL, else LC_CTYPE,
// else LANG, the first set and not empty). None, "C" and "POSIX" mean UTF-8,
// as current language runtimes take them; a codeset other than UTF-8 gets
// the program's GBK bytes.
Charset userCharset();

// Keys read together with the pause's key, after it, go back to standard
// input for the next prompt.
void handBackAfterKey(const std::string& typed);

}  // namespace platform
