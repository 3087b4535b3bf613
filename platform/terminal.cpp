// The parts of the terminal that are the same on every platform; each
// platform supplies what differs (terminal_parts.h).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "terminal.h"
#include "terminal_parts.h"

namespace platform {

bool interactive() { return inputIsTerminal() && outputIsTerminal(); }

void clearScreen() {
    std::cout.flush();
    if (outputIsTerminal())
        clearTerminal();
    else
        std::cout << '\f' << std::flush;
}

void pause() {
    std::cout << "请按任意键继续. . ." << std::flush;
    if (inputIsTerminal()) waitForKey();
    std::cout << std::endl;
}

void endPromptLine() {
    static bool ended = false;  // once: the input ends only once
    if (ended || !inputEndedAtTerminal() || !outputIsTerminal()) return;
    std::cout << std::endl;
    ended = true;
}

void tellPage(const std::function<std::string()>& event) {
    if (pageListens()) sendToPage(event());
}

void checkOutputAtExit() {
    std::cout.flush();
    if (!std::cout.fail() && std::fflush(stdout) == 0) return;
    // The failed write's reason is gone: one more byte asks the system again.
    std::cout.clear();
    errno = 0;
    const bool failedAgain = std::fputc('\n', stdout) == EOF || std::fflush(stdout) != 0;
    const char* reason = failedAgain && errno != 0 ? std::strerror(errno) : "Input/output error";
    std::cerr << "无法写入标准输出（" << reason << "）。" << std::endl;
    std::_Exit(1);
}

}  // namespace platform
