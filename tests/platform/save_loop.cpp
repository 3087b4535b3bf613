// Saves ID.txt over and over until something ends it, so that a save is
// nearly always in progress when Ctrl-C comes. Given "locked", each save is
// made under the lock on the list, as the bookstore saves it, and the text
// changes between two of different lengths, so that a mixed file would show.
#include <iostream>
#include <optional>
#include <string>

#include "files.h"
#include "terminal.h"

int main(int argc, char** argv) {
    platform::init();
    const bool locked = argc > 1 && std::string(argv[1]) == "locked";
    const std::string texts[] = {std::string(1 << 20, 'x'),
                                 locked ? std::string((1 << 20) - 3, 'y') : std::string(1 << 20, 'x')};
    platform::Status saved;
    for (int round = 0;; ++round) {
        std::optional<platform::FileLock> lock;
        if (locked) lock.emplace("ID.txt", [] {});
        if (!(saved = lock ? lock->replace(texts[round % 2]) : platform::replaceFile("ID.txt", texts[round % 2])))
            break;
        if (round == 0) std::cout << "saving" << std::endl;  // the first save is done
    }
    std::cerr << saved.reason << std::endl;
    return 1;
}
