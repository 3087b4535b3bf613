// The game's screens. Each takes the graph by value, so nothing a screen
// does to its copy reaches the menu that called it.
#pragma once

#include "graph.h"

class GameMenu {
public:
    // Ends the process with status 0 on choice 0 or on a read that finds no number.
    [[noreturn]] void mainMenu(Graph graph);
    // Returns on choice 0 or on a read that finds no number.
    void routeMenu(Graph graph);
    // One game from A; ends on a win, a loss, a trapped warrior or the end of input.
    void play(Graph graph);
    void showBestHp(Graph graph);
    void showBestWealth(Graph graph);
};

// The greedy richest-neighbour walk from A to O, closed by P, with its wealth;
// a walk that would never stand at O stops and says so.
void printBestWealthWalk(Graph& graph);
