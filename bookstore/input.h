// Console reads of the bookstore. The end of input ends the program at once
// (status 0); a typed entry that is not a number gives no value and the rest
// of its line is dropped, so no menu can spin on a failed stream.
#pragma once

#include <functional>
#include <optional>
#include <string>

std::optional<int> readInt();
std::optional<double> readDouble();
// One whitespace-delimited word.
std::string readWord();
// The first non-blank character, as for a yes/no answer.
char readAnswer();

// Writes prompt and reads a number, asking again after an invalid entry and
// after a number that acceptable (when given) refuses.
int askInt(const char* prompt, const std::function<bool(int)>& acceptable = nullptr);
double askDouble(const char* prompt);

void reportInvalidValue();  // "非法值，请重新输入。" on the error stream

[[noreturn]] void endOfInput();
