// The bookstore's entry: banner, login and the main menu.
#pragma once

enum class MenuExit { quit, switchAccount };

void enterStore();
void showBanner();
MenuExit storeMenu();
