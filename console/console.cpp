#include "console.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>

namespace console {

void clearScreen() {
    if (isatty(STDOUT_FILENO))
        std::cout << "\x1b[H\x1b[2J\x1b[3J";
    else
        std::cout << '\f';
    std::cout.flush();
}

namespace {

// One key in raw mode: no Enter needed, nothing echoed. A key that sends
// several bytes (arrows, a multi-byte character) arrives in one read.
void waitForKey() {
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    char key[32];
    [[maybe_unused]] ssize_t n = read(STDIN_FILENO, key, sizeof key);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

}  // namespace

void pause() {
    std::cout << "请按任意键继续. . ." << std::flush;
    if (isatty(STDIN_FILENO)) waitForKey();
    std::cout << std::endl;
}

}  // namespace console
