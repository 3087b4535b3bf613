// The account list in ID.txt, the login and the account items of the main menu.
#pragma once

// Reads the first five words of ID.txt into the account slots, lists them and
// logs in the account the user picks (slot 5 holding the marker creates a new
// account there, saved at once). An ID.txt that cannot be opened or read logs
// in the default account without a list. Does not return for a choice that
// names no account: the program ends at once, with no clean-up, status 3.
void login();

// Replaces ID.txt with the five slots, one a line. Does not return when that
// fails, or when the list was there at login but could not be read: the
// program ends with status 1 after its message, and the old file is unchanged.
void saveAccounts();

// Main menu item 8: a new ID for the logged-in account (the default account
// has no slot), saved as saveAccounts does; confirmed only once it is saved.
void changeAccountId();
