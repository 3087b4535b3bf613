// Small castle maps for the game's tests, made in one line each.
#pragma once

#include <initializer_list>
#include <utility>

#include "graph.h"

struct Road {
    char u, v;
    int danger;
};

// Castles with their wealth stored by letter, as a map listing A, B, C, ... gives it.
inline Graph makeGraph(std::initializer_list<std::pair<char, int>> castles, std::initializer_list<Road> roads) {
    Graph graph;
    for (auto [c, wealth] : castles) {
        graph.addVertex(c);
        graph.wealth[c - 'A'] = wealth;
    }
    for (const Road& r : roads) graph.addEdge(r.u, r.v, r.danger);
    return graph;
}
