// Fills the castle graph from map.txt in the working folder.
#pragma once

#include <istream>

#include "graph.h"

// Reports a missing file with "打开文件错误！" and leaves the graph empty.
void readMap(Graph& graph);

// Stops at the first fault, reported on the error stream with its line and
// what was expected; keeps every castle and road completely read before it.
void readMap(Graph& graph, std::istream& mapFile);
