// Saves one file once, for tests that act in the middle of a save:
// save_once NAME TEXT create|replace prints 1, or 0 and the cause.
#include <iostream>
#include <string>

#include "files.h"

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::string bytes = platform::textFile(argv[2]);
    const platform::Status saved =
        std::string(argv[3]) == "create" ? platform::createFile(argv[1], bytes) : platform::replaceFile(argv[1], bytes);
    std::cout << (saved ? "1" : "0") << saved.reason << std::flush;
    return 0;
}
