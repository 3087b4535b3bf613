// The two route answers of the best-route submenu. The least-danger search
// is an operation of the graph (Graph::searchBestHp, declared in graph.h);
// both are defined in routes.cpp.
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "graph.h"

class GameObserver;

// A pair on the search's queue: a total danger, the castle it reaches and
// the castle it came from. Pairs leave by total, then castle, then from.
struct QueuedPair {
    long long total;  // wide, so that no map's dangers can overflow a sum
    char castle;
    char from;  // the start names itself
};
inline bool operator>(const QueuedPair& a, const QueuedPair& b) {
    return std::tie(a.total, a.castle, a.from) > std::tie(b.total, b.castle, b.from);
}

// One step of the search: the pair taken off the queue, whether it settled
// its castle (the first pair for a castle does), and the pairs it pushed.
struct SearchStep {
    QueuedPair taken;
    bool settles;
    std::vector<QueuedPair> pushed;
};

// A castle's answer: its least total danger and its path, or none where no
// road reaches it.
struct Reached {
    char castle;
    bool reached;
    long long total;
    std::string path;  // the letters from the start
};

// Each castle there was before the search, in letter order.
struct Search {
    std::vector<Reached> castles;
};

// A step of the greedy walk: the neighbours it compared (castle, wealth),
// the castle entered with its road's danger (none where there is no road),
// the danger gathered so far and the HP a warrior walking it has left.
struct WalkStep {
    std::vector<std::pair<char, int>> compared;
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
    // Where the walk stopped short of O: the neighbours compared, and the
    // richest, where it had stood there before (none: none had wealth).
    std::vector<std::pair<char, int>> comparedAtTheEnd;
    std::optional<char> wouldRepeat;
    std::optional<char> diesAt;  // where a warrior walking it would fall
};

// The least-danger search from start as the program runs it; observer is
// told every step, with the queue after it, and then the answer.
Search searchFrom(Graph& graph, char start, GameObserver& observer);

// The greedy walk, step by step (see printBestWealthWalk); observer is told
// the whole walk.
Walk greedyWalk(Graph& graph, GameObserver& observer);

// The greedy richest-neighbour walk from A until it stands at O, closed by P,
// with the wealth gathered. A walk that has no richer neighbour to go to, or
// would stand again where it stood (and so repeat forever), stops and says so.
void printBestWealthWalk(Graph& graph, GameObserver& observer);
