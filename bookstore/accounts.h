// The account list in ID.txt, the login and the account items of the main menu.
#pragma once

// Reads the first five words of ID.txt into the account slots, lists them and
// logs in the account the user picks (slot 5 holding the marker creates a new
// account there, saved at once). An ID.txt that cannot be opened or read logs
// in the default account without a list. Does not return for a choice that
// names no account: the program ends at once, with no clean-up, status 3.
void login();

// Replaces ID.txt with the five slots, one a line, under the lock on the list
// itself. Another bookstore may have saved it since this one read it: its
// slots are kept, and this program's changed slot applied, unless both
// changed that slot. A list that is gone is made again only where nothing
// is there; where another program made it first, that list is read under
// its lock and merged as well; so is a list that took the place of the one
// locked in the middle of the save. Unchanged names keep the bytes they had in
// the file, and nothing is written that the login could not read back. A
// wait for another program's lock is said on the error stream. Does not
// return when both changed the slot, when the lock is not had within its
// patience, when the save fails, or when the list was there at login (or is
// now) but could not be read: the program ends with status 1 after its
// message, and the file is as it was. The default account (no list read)
// makes ID.txt only where none is there at any moment of its save.
void saveAccounts();

// Main menu item 8: a new ID for the logged-in account (the default account
// has no slot), saved as saveAccounts does; confirmed only once it is saved.
// An ID longer than the list reader takes, or one the list would not read
// back as typed, is asked for again.
void changeAccountId();
