// The bookstore's entry: banner, login and the main menu.
#pragma once

#include <functional>

enum class MenuExit { quit, switchAccount };

void enterStore();
void showBanner();
MenuExit storeMenu();

// Asks which kind to work on until 0: 1 runs onBooks, 2 onPeriodicals. The
// heading and the three option lines are written once, in fields of 20.
void kindMenu(const char* heading, const char* prompt, const std::function<void()>& onBooks,
              const std::function<void()>& onPeriodicals);
