// Console reads of the bookstore. Every read here ends the program through
// endOfInput when the input has ended; a typed entry that is not a number
// gives no value and the rest of its line is dropped, so no menu can spin on
// a failed stream.
#pragma once

#include <functional>
#include <optional>
#include <string>

// A number, or nothing for an entry that is not one.
std::optional<int> readInt();
// One whitespace-delimited word.
std::string readWord();
// The first non-blank character, as for a yes/no answer.
char readAnswer();

// Writes prompt and reads a number, asking again after an invalid entry and
// after a number that acceptable (when given) refuses, each time with
// "非法值，请重新输入。" on the error stream first.
int askInt(const char* prompt, const std::function<bool(int)>& acceptable = nullptr);
double askDouble(const char* prompt);

void reportInvalidValue();  // "非法值，请重新输入。" on the error stream

// The user's input has ended: ends the program with status 0.
[[noreturn]] void endOfInput();
