// Saves ID.txt over and over until something ends it, so that a save is
// nearly always in progress when Ctrl-C comes.
#include <iostream>
#include <string>

#include "console.h"

int main() {
    console::init();
    const std::string text(1 << 20, 'x');
    std::string cause;
    std::cout << "saving" << std::endl;
    while (console::replaceFile("ID.txt", text, cause)) {
    }
    std::cerr << cause << std::endl;
    return 1;
}
