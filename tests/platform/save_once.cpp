// Saves one file once, for tests that act in the middle of a save:
// save_once NAME TEXT replace|create|lock prints the status's kind, a
// digit, and its reason.
#include <algorithm>
#include <iostream>
#include <iterator>
#include <string>

#include "files_faults.h"

int main(int argc, char** argv) {
    using namespace files_faults;
    if (argc != 4) return 2;
    const auto word = std::find(std::begin(saveWords), std::end(saveWords), std::string(argv[3]));
    if (word == std::end(saveWords)) return 2;
    const auto how = static_cast<SaveBy>(word - std::begin(saveWords));
    std::cout << told(saveBy(how, argv[1], platform::textFile(argv[2]))) << std::flush;
    return 0;
}
