// Saves ID.txt over and over until something ends it, so that a save is
// nearly always in progress when Ctrl-C comes.
#include <iostream>
#include <string>

#include "files.h"
#include "terminal.h"

int main() {
    platform::init();
    const std::string text(1 << 20, 'x');
    std::string cause;
    if (!platform::replaceFile("ID.txt", text, cause)) return 1;
    std::cout << "saving" << std::endl;  // the first save is done
    while (platform::replaceFile("ID.txt", text, cause)) {}
    std::cerr << cause << std::endl;
    return 1;
}
