// The two route answers of the best-route submenu. The least-danger search
// is an operation of the graph (Graph::searchBestHp, declared in graph.h);
// both are defined in routes.cpp.
#pragma once

#include "graph.h"

// The greedy richest-neighbour walk from A until it stands at O, closed by P,
// with the wealth gathered. A walk that has no richer neighbour to go to, or
// would stand again where it stood (and so repeat forever), stops and says so.
void printBestWealthWalk(Graph& graph);
