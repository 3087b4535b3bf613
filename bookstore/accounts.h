// The account list in ID.txt, the login and the account items of the main menu.
#pragma once

void login();
void saveAccounts();
void changeAccountId();
