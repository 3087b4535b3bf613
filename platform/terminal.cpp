// The parts of the terminal that are the same on every platform; each
// platform supplies what differs (terminal_parts.h).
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

}  // namespace platform
