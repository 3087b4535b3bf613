#include "map_loader.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

constexpr int maxCastles = 100;

// Reads the whitespace-separated items of the map, remembering where each
// one starts so that a fault can name its line.
class MapReader {
public:
    explicit MapReader(std::istream& mapFile) {
        std::ostringstream all;
        all << mapFile.rdbuf();
        text_ = all.str();
        in_.str(text_);
    }

    template <typename Item>
    bool read(Item& item, const std::string& what) {
        const std::size_t end = offset();
        in_ >> std::ws;
        if (in_.eof()) {
            std::cerr << "map.txt 在第" << lineAt(end) << "行提前结束：缺少" << what << "。" << std::endl;
            return false;
        }
        start_ = offset();
        if (in_ >> item) return true;
        fault("此处应为" + what + "。");
        return false;
    }

    // Reports a fault in the item read last.
    void fault(const std::string& problem) const {
        std::cerr << "map.txt 第" << lineAt(start_) << "行：" << problem << std::endl;
    }

private:
    std::size_t offset() { return in_.eof() ? text_.size() : static_cast<std::size_t>(in_.tellg()); }
    long lineAt(std::size_t offset) const {
        return 1 + std::count(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(offset), '\n');
    }

    std::string text_;
    std::istringstream in_;
    std::size_t start_ = 0;
};

std::string ordinal(int i, const char* item) { return "第" + std::to_string(i + 1) + item; }

// Gives the number of castle entries read completely.
int readCastles(Graph& graph, MapReader& reader, int vertexNum, std::array<char, maxCastles>& castleNames) {
    for (int i = 0; i < vertexNum; ++i) {
        char letter = 0;
        if (!reader.read(letter, ordinal(i, "个城堡的字母"))) return i;
        int wealth = 0;
        if (!reader.read(wealth, ordinal(i, "个城堡的财富值（整数）"))) return i;
        castleNames[i] = letter;
        graph.wealth[i] = wealth;
    }
    return std::max(vertexNum, 0);
}

bool readPosition(MapReader& reader, int road, int vertexNum, int& position) {
    if (!reader.read(position, ordinal(road, "条道路的城堡位置（整数）"))) return false;
    if (position >= 0 && position < vertexNum) return true;
    reader.fault("城堡位置" + std::to_string(position) + "超出范围，文件中共有" + std::to_string(std::max(vertexNum, 0)) +
                 "个城堡（位置从0起算）。");
    return false;
}

void readRoads(Graph& graph, MapReader& reader, int edgeNum, int vertexNum,
               const std::array<char, maxCastles>& castleNames) {
    for (int i = 0; i < edgeNum; ++i) {
        int vertex1 = 0, vertex2 = 0, edge = 0;
        if (!readPosition(reader, i, vertexNum, vertex1) || !readPosition(reader, i, vertexNum, vertex2) ||
            !reader.read(edge, ordinal(i, "条道路的危险值（整数）")))
            return;
        graph.addEdge(castleNames[vertex1], castleNames[vertex2], edge);
    }
}

}  // namespace

void readMap(Graph& graph) {
    std::ifstream mapFile("map.txt");
    if (!mapFile) {
        std::cerr << "打开文件错误！" << std::endl;
        return;
    }
    readMap(graph, mapFile);
}

void readMap(Graph& graph, std::istream& mapFile) {
    MapReader reader(mapFile);
    int vertexNum = 0, edgeNum = 0;
    if (!reader.read(vertexNum, "城堡数量（整数）")) return;
    if (vertexNum > maxCastles) {
        reader.fault("城堡数量应不超过" + std::to_string(maxCastles) + "，读到" + std::to_string(vertexNum) + "。");
        return;
    }
    if (!reader.read(edgeNum, "道路数量（整数）")) return;

    std::array<char, maxCastles> castleNames{};
    const int castles = readCastles(graph, reader, vertexNum, castleNames);
    for (int i = 0; i < castles; ++i) graph.addVertex(castleNames[i]);
    if (castles == std::max(vertexNum, 0)) readRoads(graph, reader, edgeNum, vertexNum, castleNames);
}
