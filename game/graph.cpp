/*
 * Keeps each road twice, once in the set of either end, so that a lookup from a castle needs only
 * that castle's own set. getNeighbors and printNeighbors look up with operator[], which adds an
 * unknown castle without roads to the map; the const queries leave the map as it is.
 */
#include "graph.h"

#include <iostream>

void Graph::addVertex(char c) { adjacency.try_emplace(c); }

void Graph::addEdge(char u, char v, int d) {
    // The first road between two castles stands: after A-B with danger 3, another A-B or B-A with
    // 7 changes nothing.
    if (hasEdge(u, v)) return;
    adjacency[u].insert(Edge(v, d));
    adjacency[v].insert(Edge(u, d));
}

bool Graph::hasEdge(char u, char v) const {
    if (u == v || !hasVertex(v)) return false;
    const auto roads = adjacency.find(u);
    // The 0 is a filler, since roads compare by their far castle alone.
    return roads != adjacency.end() && roads->second.count(Edge(v, 0)) > 0;
}

bool Graph::hasVertex(char c) const { return adjacency.count(c) > 0; }

std::string Graph::getNeighbors(char c) {
    std::string neighbors;
    for (const Edge& e : adjacency[c]) neighbors += e.to;
    return neighbors;
}

std::vector<char> Graph::getVertices() const {
    std::vector<char> vertices;
    for (const auto& entry : adjacency) vertices.push_back(entry.first);
    return vertices;
}

int Graph::getWealth(char c) const {
    const int index = c - 'A';
    return index >= 0 && index < static_cast<int>(wealth.size()) ? wealth[index] : 0;
}

// A graph grown past the table by lookups shows 0 rather than read beyond it.
int Graph::shownWealth(std::size_t k) const { return k < wealth.size() ? wealth[k] : 0; }

int Graph::getDanger(char u, char v) const {
    // Checked first because at throws for a castle the map lacks.
    if (!hasVertex(u) || !hasVertex(v)) return -1;
    const auto& roads = adjacency.at(u);
    const auto road = roads.find(Edge(v, 0));
    return road == roads.end() ? -1 : road->danger;
}

int Graph::getVertexNum() const { return static_cast<int>(adjacency.size()); }

void Graph::printGraph() const {
    // Place in letter order, not letter - 'A': in a map of A and C only, C shows entry 1 here,
    // while getWealth reads entry 2.
    std::size_t k = 0;
    for (const auto& [c, roads] : adjacency) {
        std::cout << "城堡" << c << "(" << shownWealth(k) << "): ";
        for (const Edge& e : roads) std::cout << "[->城堡" << e.to << " 危险值: " << e.danger << "]";
        std::cout << std::endl;
        ++k;
    }
}

void Graph::printNeighbors(char c) {
    for (const Edge& e : adjacency[c])
        std::cout << "[->城堡" << e.to << "(" << getWealth(e.to) << "):  危险值: " << e.danger << "]";
    std::cout << std::endl;
}
