// Saves ID.txt over and over until something ends it, so that a save is
// nearly always in progress when Ctrl-C comes. Given "locked", each save is
// an update under the lock on the list, as the bookstore saves it, and the
// text changes between two of different lengths, so that a mixed file would
// show. Given "once", it saves once, as the next program to save the list.
#include <iostream>
#include <optional>
#include <string>

#include "files.h"
#include "terminal.h"

int main(int argc, char** argv) {
    platform::init();
    const std::string how = argc > 1 ? argv[1] : "";
    const bool locked = how == "locked";
    const std::string texts[] = {std::string(1 << 20, 'x'),
                                 locked ? std::string((1 << 20) - 3, 'y') : std::string(1 << 20, 'x')};
    if (how == "once") return platform::replaceFile("ID.txt", texts[0]) ? 0 : 1;
    platform::Status saved;
    for (int round = 0;; ++round) {
        const std::string& text = texts[round % 2];
        const auto next = [&](const platform::FileRead&) { return std::optional(text); };
        if (!(saved = locked ? platform::updateFile("ID.txt", 2 << 20, next, [] {})
                             : platform::replaceFile("ID.txt", text)))
            break;
        if (round == 0) std::cout << "saving" << std::endl;  // the first save is done
    }
    std::cerr << saved.reason << std::endl;
    return 1;
}
