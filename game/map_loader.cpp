#include "map_loader.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <iostream>
#include <string>

#include "files.h"
#include "terminal.h"

namespace {

// Longer than any 32-bit number; a longer item is a fault without reading
// it all, so that no file can make the loader hold more than this.
constexpr std::size_t longestItem = 32;

// Reads the whitespace-separated items of the map straight from the stream,
// counting lines as it goes, so that a fault can name its line.
class MapReader {
public:
    explicit MapReader(std::istream& in) : in_(in) {}

    // The next non-blank character; a control character is no castle letter.
    bool read(char& letter, const std::string& what) {
        if (!startItem(what)) return false;
        letter = static_cast<char>(in_.get());
        if (isControl(letter)) return fault("此处应为" + what + "。");
        return true;
    }

    // A whole signed decimal number that fits in 32 bits, and nothing else up
    // to the next blank: 2.5, 10abc and 1e3 are no numbers.
    bool read(int& number, const std::string& what) {
        if (!startItem(what)) return false;
        std::string item;
        while (item.size() <= longestItem && !isBlank(in_.peek()) && in_.peek() != EOF)
            item += static_cast<char>(in_.get());
        if (!parse(item, number)) return fault("此处应为" + what + "。");
        return true;
    }

    // Reports a fault in the item read last; false, so that a caller can return it.
    bool fault(const std::string& problem) {
        std::cerr << "map.txt 第" << itemLine_ << "行：" << problem << std::endl;
        faulty_ = true;
        return false;
    }

    bool faulty() const { return faulty_; }

private:
    static bool isBlank(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    static bool isControl(char c) { return c >= 0 && c < ' '; }

    static bool parse(const std::string& item, int& number) {
        std::size_t at = item.empty() || (item[0] != '-' && item[0] != '+') ? 0 : 1;
        if (at == item.size() || item.size() > longestItem) return false;
        // Saturates one past the magnitude of INT_MIN: out of range with either sign.
        constexpr long long outOfRange = -static_cast<long long>(INT_MIN) + 1;
        long long value = 0;
        for (; at < item.size(); ++at) {
            if (item[at] < '0' || item[at] > '9') return false;
            value = std::min(value * 10 + (item[at] - '0'), outOfRange);
        }
        if (item[0] == '-') value = -value;
        if (value < INT_MIN || value > INT_MAX) return false;
        number = static_cast<int>(value);
        return true;
    }

    // Skips to the next item; at the end of the file, reports what is missing
    // at the line where the last item ended.
    bool startItem(const std::string& what) {
        const long endLine = line_;
        while (isBlank(in_.peek())) {
            if (in_.get() == '\n') ++line_;
        }
        if (in_.peek() == EOF) {
            std::cerr << "map.txt 在第" << endLine << "行提前结束：缺少" << what << "。" << std::endl;
            faulty_ = true;
            return false;
        }
        itemLine_ = line_;
        return true;
    }

    std::istream& in_;
    long line_ = 1;
    long itemLine_ = 1;
    bool faulty_ = false;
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
    return reader.fault("城堡位置" + std::to_string(position) + "超出范围，文件中共有" +
                        std::to_string(std::max(vertexNum, 0)) + "个城堡（位置从0起算）。");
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

void readItems(Graph& graph, MapReader& reader) {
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

}  // namespace

void readMap(Graph& graph) {
    std::ifstream mapFile;
    if (platform::fileState("map.txt") == platform::FileState::readable) mapFile.open("map.txt");
    const bool read = mapFile.is_open() && readMap(graph, mapFile);
    if (!mapFile.is_open() || mapFile.bad()) std::cerr << "打开文件错误！" << std::endl;
    // The menu clears the screen first: a person gets to read what went wrong.
    if (!read && platform::interactive()) platform::pause();
}

bool readMap(Graph& graph, std::istream& mapFile) {
    MapReader reader(mapFile);
    readItems(graph, reader);
    return !reader.faulty();
}
