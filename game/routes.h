// The two route answers of the best-route submenu. The least-danger search
// is an operation of the graph (Graph::searchBestHp, declared in graph.h);
// both are defined in routes.cpp.
#pragma once

#include "graph.h"
#include "page_events.h"

// The least-danger search from start as the program runs it: every pair
// taken off its queue, and each castle's least total danger and path.
Search searchFrom(Graph& graph, char start);

// The greedy walk, step by step (see printBestWealthWalk).
Walk greedyWalk(Graph& graph);

// The greedy richest-neighbour walk from A until it stands at O, closed by P,
// with the wealth gathered. A walk that has no richer neighbour to go to, or
// would stand again where it stood (and so repeat forever), stops and says so.
void printBestWealthWalk(Graph& graph);
