// The bookstore's entry: banner, login and the main menu.
#pragma once

#include <functional>

enum class MenuExit { quit, switchAccount };

// Banner, login and main menu, again for each switch of account; returns when
// the user leaves with 0. The login and a failed save of the account list may
// end the program instead (accounts.h).
void enterStore();
void showBanner();
// The main menu for the logged-in user, until 0 or item 9.
MenuExit storeMenu();

// Asks which kind to work on until 0: 1 runs onBooks, 2 onPeriodicals. The
// heading and the three option lines are written once, in fields of 20.
void kindMenu(const char* heading, const char* prompt, const std::function<void()>& onBooks,
              const std::function<void()>& onPeriodicals);
