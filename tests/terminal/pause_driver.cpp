// Test-only program: a pause between two lines, then one word read back, so
// a test sees the pause wait, end on one key and leave what came after it.
// The last line is left in the buffer for the end of the program to flush.
#include <iostream>
#include <string>

#include "terminal.h"

int main() {
    platform::init();
    std::cout << "暂停之前" << std::endl;
    platform::pause();
    std::cout << "暂停之后" << std::endl;
    std::string word;
    if (std::cin >> word) std::cout << "读到：" << word << '\n';
    return 0;
}
