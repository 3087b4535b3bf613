/*
 * Reads typed values from standard input for the menus. Numbers go through readNumber, which
 * askNumber repeats until one is accepted, and a read that fails because input has ended exits
 * through endOfInput.
 */
#include "input.h"

#include <cstdlib>
#include <iostream>
#include <limits>

void endOfInput() { std::exit(0); }

namespace {

template <typename Number>
std::optional<Number> readNumber() {
    Number value{};
    if (std::cin >> value) return value;
    if (std::cin.eof()) endOfInput();
    // The error state must be cleared first, because ignore extracts nothing from a failed stream.
    // Typing "abc" thus drops the whole line and yields no value.
    std::cin.clear();
    std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    return std::nullopt;
}

template <typename Number>
Number askNumber(const char* prompt, const std::function<bool(Number)>& acceptable) {
    for (;;) {
        std::cout << prompt;
        const auto value = readNumber<Number>();
        // An empty acceptable, as askDouble passes, lets every parsed number through.
        if (value && (!acceptable || acceptable(*value))) return *value;
        reportInvalidValue();
    }
}

}  // namespace

std::optional<int> readInt() { return readNumber<int>(); }

std::string readWord() {
    std::string word;
    if (!(std::cin >> word)) endOfInput();
    return word;
}

char readAnswer() {
    char answer = 0;
    if (!(std::cin >> answer)) endOfInput();
    return answer;
}

int askInt(const char* prompt, const std::function<bool(int)>& acceptable) { return askNumber(prompt, acceptable); }
double askDouble(const char* prompt) { return askNumber<double>(prompt, nullptr); }

void reportInvalidValue() { std::cerr << "非法值，请重新输入。" << std::endl; }
