// Saves ID.txt over and over until something ends it, so that a save is
// nearly always in progress when Ctrl-C comes.
#include <iostream>
#include <string>

#include "files.h"
#include "terminal.h"

int main() {
    platform::init();
    const std::string text(1 << 20, 'x');
    if (!platform::replaceFile("ID.txt", text)) return 1;
    std::cout << "saving" << std::endl;  // the first save is done
    platform::Status saved;
    while ((saved = platform::replaceFile("ID.txt", text))) {}
    std::cerr << saved.reason << std::endl;
    return 1;
}
