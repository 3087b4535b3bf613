// The game's screens. Each takes the graph by value, so nothing a screen
// does to its copy reaches the menu that called it.
#pragma once

#include "graph.h"

class GameObserver;

// An item of a menu: the number typed and its words, as the menu prints them.
struct MenuItem {
    char key;
    const char* words;
};

class GameMenu {
public:
    // observer is told what each screen does (game_observer.h).
    explicit GameMenu(GameObserver& observer) : observer_(observer) {}

    // Never returns: ends the process with status 0 on choice 0 and on a read
    // that finds no number (a letter, the end of input). Other numbers are
    // answered and the menu drawn again.
    [[noreturn]] void mainMenu(Graph graph);
    // Returns on choice 0 and on a read that finds no number.
    void routeMenu(Graph graph);
    // One game from A; returns after a win, a loss or a trapped warrior (each
    // with its pause), or at once at the end of input.
    void play(Graph graph);
    // The least total danger from A to every castle, then a pause (routes.cpp).
    void showBestHp(Graph graph);
    // The greedy richest-neighbour walk, then a pause (routes.cpp).
    void showBestWealth(Graph graph);

private:
    GameObserver& observer_;
};
