// The castle map: castles named by one letter with a wealth value, and
// undirected roads between them with a danger value. A plain value type:
// every screen works on its own copy.
#pragma once

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

class GameObserver;

struct Edge {
    char to;
    int danger;

    Edge(char to, int danger) : to(to), danger(danger) {}

    // Only the far castle orders roads, so a castle's set holds one road per
    // neighbour and a second road to the same castle is refused.
    bool operator<(const Edge& other) const { return to < other.to; }
};

// A map holds at most this many castles.
constexpr int maxCastles = 100;

// Every game starts at the first castle and is won at the goal; a player may
// name the castles from the one to the other.
constexpr char startCastle = 'A';
constexpr char goalCastle = 'P';

class Graph {
public:
    // Filled by the loader by file position; read by letter - 'A' and, in
    // printGraph, by place in letter order. These agree for maps listing A, B, C, ...
    std::array<int, maxCastles> wealth{};
    // Looking a letter up by key makes it a castle without roads in this copy.
    std::map<char, std::set<Edge>> adjacency;

    void addVertex(char c);
    void addEdge(char u, char v, int d);
    bool hasEdge(char u, char v) const;
    bool hasVertex(char c) const;
    std::string getNeighbors(char c);
    std::vector<char> getVertices() const;
    // 0 for a character outside the table.
    int getWealth(char c) const;
    // The wealth the whole map shows for the castle in place k of letter
    // order: the table's entry k, 0 past the table.
    int shownWealth(std::size_t k) const;
    // -1 when there is no such road.
    int getDanger(char u, char v) const;
    int getVertexNum() const;

    void printGraph() const;
    void printNeighbors(char c);
    // Prints the castle count, then the least total danger from start to
    // every castle with the HP left and the path; a castle no road reaches is
    // said to be out of reach; observer is told the search. Defined with the
    // other route answer (routes.h).
    void searchBestHp(char start, GameObserver& observer);
};
