// What Game tells of itself as it runs, for one who follows it (the web
// edition's map picture): each call comes once the console output it goes
// with is written. The base listens to nothing and does nothing; what is
// told is the program's own data, never a copy of its rules.
#pragma once

#include <string>
#include <vector>

#include "game_menu.h"
#include "graph.h"
#include "routes.h"

struct Warrior;

enum class GameEnd { won, lost, stuck };
enum class RouteAnswer { bestHp, bestWealth };

class GameObserver {
public:
    virtual ~GameObserver() = default;
    // Where no one listens, nothing is computed only to be told.
    virtual bool listens() const { return false; }

    // The whole map shown, and the menu then waiting.
    virtual void mapShown(const Graph&) {}
    virtual void menuShown(const std::vector<MenuItem>&) {}
    // A game: its start, each read of a castle (those a move may go to),
    // each move made, its end.
    virtual void gameStarted(const Warrior&) {}
    virtual void castleAsked(const Graph&, const Warrior&, const std::string& /*open*/) {}
    virtual void moved(const Warrior&) {}
    virtual void gameEnded(GameEnd) {}
    // The least-danger search: each step with the queue after it (in heap
    // order, not the order of leaving), then each castle's answer.
    virtual void searchStepped(const SearchStep&, const std::vector<QueuedPair>& /*queue*/) {}
    virtual void searched(const Search&) {}
    // The greedy walk, whole.
    virtual void walked(const Walk&) {}
    // A route answer shown. Where someone listens, both answers were told
    // before it, so that they can be set side by side.
    virtual void answerShown(RouteAnswer) {}
};

// The observer of this edition: none natively; the web edition's tells its
// page (web/page_observer.*).
GameObserver& editionObserver();
