// Fills the castle graph from map.txt in the working folder.
#pragma once

#include <istream>

#include "graph.h"

// Reads map.txt. A file that cannot be opened or read (missing, a folder) is
// reported with "打开文件错误！" and leaves the graph empty. On a terminal, a
// reported fault waits for a key, so that it is read before the first menu
// clears the screen.
void readMap(Graph& graph);

// Reads the map item by item from the stream, holding no more than one item
// at a time. Stops at the first fault, reported on the error stream with its
// line and what was expected; keeps every castle and road completely read
// before it. False when a fault was reported.
bool readMap(Graph& graph, std::istream& mapFile);
