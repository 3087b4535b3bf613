#include "map_loader.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <iostream>
#include <string>

#include "encodings.h"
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

// A map an editor saved in UTF-16 (letters, digits and blanks), read piece
// by piece as the UTF-8 (that is, ASCII) text it holds.
class Utf16Map : public std::streambuf {
public:
    Utf16Map(std::istream& file, platform::Encoding encoding) : file_(file), encoding_(encoding) {}

protected:
    // cppcheck-suppress unusedFunction ; the stream library calls it
    int_type underflow() override {
        char raw[4096];
        while (gptr() == egptr()) {
            file_.read(raw, sizeof raw);
            const auto got = static_cast<std::size_t>(file_.gcount());
            if (got == 0) return traits_type::eof();
            std::string bytes = carried_ + std::string(raw, got);
            carried_.clear();
            if (bytes.size() % 2) {  // half a unit: with the next piece
                carried_ = bytes.back();
                bytes.pop_back();
            }
            text_ = platform::asUtf8(bytes, encoding_);
            setg(text_.data(), text_.data(), text_.data() + text_.size());
        }
        return traits_type::to_int_type(*gptr());
    }

private:
    std::istream& file_;
    platform::Encoding encoding_;
    std::string carried_, text_;
};

// The map's own encoding, told by the mark an editor may have put first: a
// UTF-8 mark is passed over; a UTF-16 file is read through its text.
// Anything else is read as it stands.
bool readMarkedMap(Graph& graph, std::ifstream& mapFile) {
    char start[3] = {};
    mapFile.read(start, sizeof start);
    const platform::Encoding encoding =
        platform::encodingOf(std::string_view(start, static_cast<std::size_t>(mapFile.gcount())));
    mapFile.clear();
    if (encoding == platform::Encoding::utf8WithMark) return readMap(graph, mapFile);
    mapFile.seekg(0);
    if (encoding != platform::Encoding::utf16le && encoding != platform::Encoding::utf16be)
        return readMap(graph, mapFile);
    mapFile.close();
    mapFile.open("map.txt", std::ios::binary);
    Utf16Map text(mapFile, encoding);
    std::istream textStream(&text);
    const bool read = readMap(graph, textStream);
    if (textStream.bad()) mapFile.setstate(std::ios::badbit);
    return read;
}

}  // namespace

void readMap(Graph& graph) {
    std::ifstream mapFile;
    if (platform::fileState("map.txt")) mapFile.open("map.txt");
    const bool read = mapFile.is_open() && readMarkedMap(graph, mapFile);
    if (!mapFile.is_open() || mapFile.bad()) std::cerr << "打开文件错误！" << std::endl;
    // The menu clears the screen first: a person gets to read what went wrong.
    if (!read && platform::interactive()) platform::pause();
}

bool readMap(Graph& graph, std::istream& mapFile) {
    MapReader reader(mapFile);
    readItems(graph, reader);
    return !reader.faulty();
}
