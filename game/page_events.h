// What a page beside the terminal is told of the game, so that it draws
// what the program did and guesses nothing (the web edition's map picture).
// Each event is a line of JSON; the console output stays as it is. Nothing
// is made where no page listens.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "graph.h"

struct Warrior;

// An item of a menu: the number typed and its words, as the menu prints them.
struct MenuItem {
    char key;
    const char* words;
};

// One step of the least-danger search: the pair taken off the queue (its
// total, its castle and the castle it came from), whether it settled the
// castle, and the pairs it pushed (total, castle).
struct SearchStep {
    long long total;
    char castle;
    char from;
    bool settles;
    std::vector<std::pair<long long, char>> pushed;
};

// A castle's answer from the search: its least total danger and its path,
// or none where no road reaches it.
struct Reached {
    char castle;
    bool reached;
    long long total;
    std::string path;  // the letters from the start
};

// The map as the display shows it: each castle with the wealth shown, each
// road once; and where a game starts and is won.
void tellMap(const Graph& graph);
// A menu waits for one of its items.
void tellMenu(const std::vector<MenuItem>& items);
// A game starts with the warrior as he is.
void tellGameStart(const Warrior& warrior);
// The game waits for a castle: those a move may go to, each with its road's
// danger.
void tellAskCastle(const Graph& graph, const Warrior& warrior, const std::string& open);
// A move made: the warrior after it.
void tellMove(const Warrior& warrior);
// The game over: "won", "lost" or "stuck".
void tellGameEnd(const char* how);
// The least-danger search: every step of it and each castle's answer.
struct Search {
    std::vector<SearchStep> steps;
    std::vector<Reached> castles;
};

// The greedy walk: each castle entered with the road's danger (none where
// there is no road), the danger gathered so far and the HP left.
struct WalkStep {
    char to;
    bool road;
    int danger;
    long long spent;
    long long hp;
};
struct Walk {
    std::vector<WalkStep> steps;
    long long total = 0;
    bool reachesO = false;
    std::optional<char> diesAt;  // where a warrior walking it would fall
};

// Both route answers, asked ("bestHp" or "bestWealth") the one shown; each
// made only where a page listens.
void tellRouteAnswers(const char* asked, const std::function<Search()>& search, const std::function<Walk()>& walk);
