// Saves one file once, for tests that act in the middle of a save:
// save_once NAME TEXT create|replace prints 1, or 0 and the cause.
#include <iostream>
#include <string>

#include "files.h"

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    std::string cause;
    const bool saved = std::string(argv[3]) == "create" ? platform::createFile(argv[1], argv[2], cause)
                                                        : platform::replaceFile(argv[1], argv[2], cause);
    std::cout << (saved ? "1" : "0") << cause << std::flush;
    return 0;
}
