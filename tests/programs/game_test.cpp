// The castle graph, the map loader, the warrior and the route answers.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <sstream>

#include "game_menu.h"
#include "game_observer.h"
#include "graph_maker.h"
#include "map_loader.h"
#include "routes.h"
#include "scripted_console.h"
#include "warrior.h"

namespace {

// Every castle with its wealth by letter and its roads: "A0:B10C30 B20:A10".
std::string describe(const Graph& graph) {
    std::ostringstream text;
    for (const auto& [c, roads] : graph.adjacency) {
        // tellp() is 0 until something is written, so the space goes between castles and not
        // before the first. The wealth is looked up by letter, not by the castle's place in a map
        // file.
        text << (text.tellp() > 0 ? " " : "") << c << graph.getWealth(c) << ":";
        for (const Edge& e : roads) text << e.to << e.danger;
    }
    return text.str();
}

// ---- Graph ----

struct GraphCase {
    const char* name;
    // Runs on a fresh graph inside the loop, so the cases stay independent and each makes its
    // calls in the order that matters to it.
    std::function<void(Graph&)> build;
    const char* roads;
};

// A road is kept at both ends, so a repeat must be recognised from either side: after A-B 10,
// adding B-A 3 and A-B 4 changes nothing and both ends still say 10. A road from a castle to
// itself has one end and gets one entry.
TEST(Graph, KeepsOneRoadPerPairBothWays) {
    const GraphCase cases[] = {
        {"new graph", [](Graph&) {}, ""},
        {"vertex added twice keeps its roads",
         [](Graph& g) {
             g.addVertex('A');
             g.addEdge('A', 'B', 10);
             g.addVertex('A');
         },
         "A0:B10 B0:A10"},
        {"repeated road keeps the first danger",
         [](Graph& g) {
             g.addEdge('A', 'B', 10);
             g.addEdge('B', 'A', 3);
             g.addEdge('A', 'B', 4);
         },
         "A0:B10 B0:A10"},
        {"road to an unknown castle creates it",
         [](Graph& g) {
             g.addVertex('A');
             g.addEdge('A', 'B', 10);
         },
         "A0:B10 B0:A10"},
        {"self road is stored once", [](Graph& g) { g.addEdge('C', 'C', 7); }, "C0:C7"},
        {"roads are ordered by far castle",
         [](Graph& g) {
             // Added as D, B, C to show that the order comes from the letters and not from the
             // calls.
             g.addEdge('A', 'D', 1);
             g.addEdge('A', 'B', 2);
             g.addEdge('A', 'C', 3);
         },
         "A0:B2C3D1 B0:A2 C0:A3 D0:A1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Graph graph;
        c.build(graph);
        EXPECT_EQ(describe(graph), c.roads);
    }
}

// These lookups must not create what they look for, as a subscript on a keyed container would. A
// missing road reads as danger -1 and missing wealth as 0. The count is taken again at the end: it
// is 1 for A, so asking about B has not added B.
TEST(Graph, QueriesOnAMissingCastleAddNothing) {
    Graph graph;
    EXPECT_EQ(graph.getVertexNum(), 0);
    EXPECT_TRUE(graph.getVertices().empty());
    EXPECT_FALSE(graph.hasVertex('A'));
    EXPECT_EQ(graph.getDanger('A', 'B'), -1);
    EXPECT_EQ(graph.getWealth('A'), 0);
    graph.addVertex('A');
    EXPECT_FALSE(graph.hasEdge('A', 'B'));
    EXPECT_EQ(graph.getDanger('A', 'B'), -1);
    EXPECT_EQ(graph.getVertexNum(), 1);
}

// A castle with a road to itself appears in its own neighbour list and the road has a danger, yet
// hasEdge denies it. Code that goes through getNeighbors must expect to meet the castle it stands
// on.
TEST(Graph, SelfRoadIsListedButIsNoEdge) {
    Graph graph = makeGraph({}, {{'C', 'C', 7}});
    EXPECT_EQ(graph.getNeighbors('C'), "C");
    EXPECT_FALSE(graph.hasEdge('C', 'C'));
    EXPECT_EQ(graph.getDanger('C', 'C'), 7);
}

TEST(Graph, WealthOutsideTheTableIsZero) {
    Graph graph;
    graph.wealth.fill(5);
    // The index is the letter's distance from A, so '@' lands at -1 and a byte from 0x80 up,
    // negative as a signed char, lands further below. With the table filled with 5, a 0 shows that
    // no entry was read.
    for (char c : {'@', ' ', '\x80', '\xff'}) EXPECT_EQ(graph.getWealth(c), 0) << int(c);
    EXPECT_EQ(graph.getWealth('\x7f'), 5);  // entry 62, the last a signed letter can reach
}

TEST(Graph, KeyLookupAddsACastleToTheCopyOnly) {
    const Graph original = makeGraph({}, {{'A', 'B', 1}});
    Graph copy = original;
    // Unlike the other queries, getNeighbors adds the castle it is asked for, so the count goes
    // from 2 to 3. The original stays at 2, which also shows that a copied Graph shares no castles
    // with its source.
    EXPECT_EQ(copy.getNeighbors('Z'), "");
    EXPECT_TRUE(copy.hasVertex('Z'));
    EXPECT_EQ(copy.getVertexNum(), 3);
    EXPECT_FALSE(original.hasVertex('Z'));
    EXPECT_EQ(original.getVertexNum(), 2);
}

// ---- Map display and loader ----

Graph load(const std::string& text, std::string* errors = nullptr) {
    Graph graph;
    std::istringstream mapFile(text);
    // Made before readMap so that the loader's messages land in it. It ends with this function,
    // which leaves the streams free for the console a caller sets up next.
    ScriptedConsole console;
    readMap(graph, mapFile);
    if (errors) *errors = console.err();
    // Checked on each load, faulty maps included: the loader's messages belong on the error
    // stream, and standard output stays empty.
    EXPECT_EQ(console.out(), "");
    return graph;
}

// The first line gives the number of castles and of roads, then come a letter and a wealth for
// each castle, then two positions and a danger for each road. Positions count from 0 in file
// order, so 1 2 5 joins B and C with danger 5.
const std::string exampleMap = "3 3\nA 0\nB 20\nC 15\n0 1 10\n0 2 30\n1 2 5\n";

TEST(MapDisplay, ShowsEveryCastleAndItsRoads) {
    struct Case {
        const char* name;
        std::string map;
        std::string graphLines;
        char castle;
        std::string neighbors;
    } cases[] = {
        {"example", exampleMap,
         "城堡A(0): [->城堡B 危险值: 10][->城堡C 危险值: 30]\n城堡B(20): [->城堡A 危险值: 10][->城堡C 危险值: 5]\n"
         "城堡C(15): [->城堡A 危险值: 30][->城堡B 危险值: 5]\n",
         'A', "[->城堡B(20):  危险值: 10][->城堡C(15):  危险值: 30]\n"},
        {"empty map", "0 0\n", "", 'A', "\n"},
        {"castle without roads, negative values", "2 1\nA -3\nB 0\n0 0 -7\n",
         "城堡A(-3): [->城堡A 危险值: -7]\n城堡B(0): \n", 'B', "\n"},
        {"castles listed B A C swap wealth of A and B", "3 2\nB 1\nA 2\nC 3\n0 1 4\n1 2 5\n",
         "城堡A(1): [->城堡B 危险值: 4][->城堡C 危险值: 5]\n城堡B(2): [->城堡A 危险值: 4]\n城堡C(3): [->城堡A 危险值: "
         "5]\n",
         'A', "[->城堡B(2):  危险值: 4][->城堡C(3):  危险值: 5]\n"},
        {"castles A and C only", "2 1\nA 1\nC 9\n0 1 4\n",
         "城堡A(1): [->城堡C 危险值: 4]\n城堡C(9): [->城堡A 危险值: 4]\n", 'A', "[->城堡C(0):  危险值: 4]\n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Graph graph = load(c.map);
        ScriptedConsole console;
        graph.printGraph();
        graph.printNeighbors(c.castle);
        // Both displays go into one text, so their order is part of the check. An empty map prints
        // no castle line, and asking it for the neighbours of A gives a bare line end.
        EXPECT_EQ(console.out(), c.graphLines + c.neighbors);
    }
}

// A fault ends the reading but keeps what came before it. A castle is added only once its letter
// and wealth are both read, so a B without a number leaves just A1. When the file ends early, the
// message names the line of the last text: with two castles after the counts that is 3, and the
// final line break does not make it 4.
TEST(MapLoader, ReadsCastlesAndRoadsUpToTheFirstFault) {
    struct Case {
        const char* name;
        // A std::string and not a C string, because one case holds a NUL byte. That case passes
        // its length, 12; without it the text would end at the NUL.
        std::string map;
        const char* graph;
        std::string err;
    } cases[] = {
        {"example", exampleMap, "A0:B10C30 B20:A10C5 C15:A30B5", ""},
        {"counts 0 0", "0 0\n", "", ""},
        {"negative counts", "-2 -1\n", "", ""},
        {"layout is free", "2 1 A 1\tB 2 0 1 3", "A1:B3 B2:A3", ""},
        {"repeated road keeps the first danger", "3 2\nA 0\nB 0\nC 0\n0 2 30\n2 0 7\n", "A0:C30 B0: C0:A30", ""},
        {"self road", "1 1\nA 5\n0 0 7\n", "A5:A7", ""},
        {"letter listed twice is one castle", "2 0\nA 1\nA 2\n", "A1:", ""},
        {"empty file", "", "", "map.txt 在第1行提前结束：缺少城堡数量（整数）。\n"},
        {"count not a number", "\nthree 0\n", "", "map.txt 第2行：此处应为城堡数量（整数）。\n"},
        {"too many castles", "101 0\n", "", "map.txt 第1行：城堡数量应不超过100，读到101。\n"},
        {"fewer castles than announced", "3 0\nA 1\nB 2\n",
         "A1: B2:", "map.txt 在第3行提前结束：缺少第3个城堡的字母。\n"},
        {"castle entry cut short", "2 0\nA 1\nB", "A1:", "map.txt 在第3行提前结束：缺少第2个城堡的财富值（整数）。\n"},
        {"wealth not a number", "2 1\nA 1\nB x\n0 1 5\n",
         "A1:", "map.txt 第3行：此处应为第2个城堡的财富值（整数）。\n"},
        {"wealth at both ends of 32 bits", "2 0\nA 2147483647\nB -2147483648\n", "A2147483647: B-2147483648:", ""},
        {"wealth one above 32 bits", "1 0\nA 2147483648\n", "", "map.txt 第2行：此处应为第1个城堡的财富值（整数）。\n"},
        {"wealth one below 32 bits", "1 0\nA -2147483649\n", "",
         "map.txt 第2行：此处应为第1个城堡的财富值（整数）。\n"},
        {"wealth far below 32 bits", "1 0\nA -99999999999\n", "",
         "map.txt 第2行：此处应为第1个城堡的财富值（整数）。\n"},
        {"danger at both ends of 32 bits", "3 2\nA 0\nB 0\nC 0\n0 1 2147483647\n0 2 -2147483648\n",
         "A0:B2147483647C-2147483648 B0:A2147483647 C0:A-2147483648", ""},
        {"danger one below 32 bits", "2 1\nA 1\nB 2\n0 1 -2147483649\n",
         "A1: B2:", "map.txt 第4行：此处应为第1条道路的危险值（整数）。\n"},
        {"fewer roads than announced", "2 2\nA 0\nB 0\n0 1 5\n", "A0:B5 B0:A5",
         "map.txt 在第4行提前结束：缺少第2条道路的城堡位置（整数）。\n"},
        {"road position past the last castle", "2 3\nA 0\nB 0\n0 1 5\n1 2 5\n0 1 9\n", "A0:B5 B0:A5",
         "map.txt 第5行：城堡位置2超出范围，文件中共有2个城堡（位置从0起算）。\n"},
        {"negative road position", "2 1\nA 0\nB 0\n-1 1 5\n",
         "A0: B0:", "map.txt 第4行：城堡位置-1超出范围，文件中共有2个城堡（位置从0起算）。\n"},
        {"road without castles", "0 1\n0 0 5\n", "",
         "map.txt 第2行：城堡位置0超出范围，文件中共有0个城堡（位置从0起算）。\n"},
        {"danger not a number", "2 1\nA 0\nB 0\n0 1\nfar\n",
         "A0: B0:", "map.txt 第5行：此处应为第1条道路的危险值（整数）。\n"},
        // A number goes on to the next blank: nothing after its digits is left for the next item.
        {"wealth with a fraction", "3 0\nA 0\nB 2.5\nC 1\n",
         "A0:", "map.txt 第3行：此处应为第2个城堡的财富值（整数）。\n"},
        {"count with letters after it", "10abc 0\n", "", "map.txt 第1行：此处应为城堡数量（整数）。\n"},
        {"danger in exponent form", "2 1\nA 0\nB 0\n0 1 1e3\n",
         "A0: B0:", "map.txt 第4行：此处应为第1条道路的危险值（整数）。\n"},
        {"count beyond 32 bits with leading zeros", "0000000000000000000000000000000000001 0\n", "",
         "map.txt 第1行：此处应为城堡数量（整数）。\n"},
        {"explicit plus sign", "+1 0\nA +3\n", "A3:", ""},
        {"NUL byte in a number", std::string("2 0\nA 1\nB \0\n", 12),
         "A1:", "map.txt 第3行：此处应为第2个城堡的财富值（整数）。\n"},
        {"control character as a letter", "1 0\n\x01 5\n", "", "map.txt 第2行：此处应为第1个城堡的字母。\n"},
        // Letters are signed chars everywhere: a byte above 0x7F sorts before A and has no wealth by letter.
        {"letter byte above 0x7F", "3 2\n\xB0 7\nA 1\nB 2\n0 1 5\n1 2 6\n",
         "\xB0"
         "0:A5 A7:\xB0"
         "5B6 B1:A6",
         ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string errors;
        // load fills errors during this check, so the graph has to be compared before the message.
        EXPECT_EQ(describe(load(c.map, &errors)), c.graph);
        EXPECT_EQ(errors, c.err);
    }
}

TEST(MapLoader, FillsTheWholeTableOfAHundredCastles) {
    std::string map = "100 1\n";
    // The codes run from '!' (33) to 33 + 99 = 132, past 0x7F, so the last letters are negative as
    // signed chars. None is a blank and none repeats, which keeps the count at 100.
    for (int i = 0; i < 100; ++i) map += std::string(1, char('!' + i)) + " " + std::to_string(i + 1) + "\n";
    // Joins the first castle to position 99, the highest a map can have, since a count of 101 is
    // refused.
    map += "0 99 4\n";
    std::string errors;
    const Graph graph = load(map, &errors);
    EXPECT_EQ(errors, "");
    EXPECT_EQ(graph.getVertexNum(), 100);
    // The table is filled by place in the file, so the hundredth castle's wealth, 99 + 1 = 100, is
    // in entry 99.
    EXPECT_EQ(graph.wealth[99], 100);
    EXPECT_EQ(graph.getDanger('!', char('!' + 99)), 4);
}

// ---- Warrior ----

TEST(Warrior, MovesPayDangerAndCollectWealth) {
    // moveTo takes danger and wealth from its caller and checks no road, so a move is just these
    // three values and no graph is needed.
    struct Move {
        char castle;
        int danger, wealth;
    };
    struct Case {
        const char* name;
        std::vector<Move> moves;
        // Wider than the int values that go in: two moves with danger INT_MAX take HP to 100 -
        // 4294967294, which 32 bits cannot hold.
        long long hp, wealth;
        char position;
        // Two separate answers that can both be true: at P with HP 100 - 101 = -1 the warrior is
        // dead and has won, and the caller decides which counts first. An HP of 0 is already dead.
        bool dead, won;
    } cases[] = {
        {"new warrior", {}, 100, 0, 'A', false, false},
        {"one move", {{'B', 30, 5}}, 70, 5, 'B', false, false},
        {"castle entered twice counts twice", {{'B', 30, 5}, {'A', 30, 0}, {'B', 30, 5}}, 10, 10, 'B', false, false},
        {"negative danger heals, negative wealth costs", {{'C', -20, -3}}, 120, -3, 'C', false, false},
        {"HP exactly 0 is dead", {{'B', 100, 0}}, 0, 0, 'B', true, false},
        {"at P", {{'P', 10, 1}}, 90, 1, 'P', false, true},
        {"at P without HP", {{'P', 101, 1}}, -1, 1, 'P', true, true},
        {"no overflow past 32 bits",
         {{'B', INT_MAX, INT_MAX}, {'C', INT_MAX, INT_MAX}},
         100 - 2LL * INT_MAX,
         2LL * INT_MAX,
         'C',
         true,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Warrior warrior;
        for (const Move& m : c.moves) warrior.moveTo(m.castle, m.danger, m.wealth);
        EXPECT_EQ(warrior.hp, c.hp);
        EXPECT_EQ(warrior.wealth, c.wealth);
        EXPECT_EQ(warrior.getPosition(), c.position);
        EXPECT_EQ(warrior.isDead(), c.dead);
        EXPECT_EQ(warrior.hasWon(), c.won);
    }
}

// ---- Route answers ----

struct RouteCase {
    const char* name;
    Graph graph;
    std::string out;
};

// GoogleTest finds this function by the argument's type and prints the case's name on a failure,
// instead of the raw bytes of the struct.
void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }

// The result becomes part of the test's name, where GoogleTest accepts only letters, digits and
// underscores and wants no name twice in a suite. New cases must be named accordingly.
std::string caseName(const ::testing::TestParamInfo<RouteCase>& info) { return info.param.name; }

// The remaining HP is 100 minus the total and may go below zero: a total of 130 is shown with -30.
std::string reached(char c, long long total, const std::string& path) {
    return std::string("城堡") + c + "：最小危险值 " + std::to_string(total) + "，剩余血量 " +
           std::to_string(100 - total) + "，路线：" + path + "\n";
}

std::string unreached(char c) { return std::string("城堡") + c + "：从城堡A出发无路可达\n"; }

// Each output starts with the number of castles, unreachable ones included. A castle keeps the
// total of the first pair that leaves for it: with A-B 1, A-C 2 and C-B -10, B settles at 1, C
// follows through B at 1 - 10 = -9, and B stays at 1. Equal totals leave by castle, then by from,
// so D at 15 is reached through B and not through C.
const RouteCase bestHpCases[] = {
    {"WorkedExample",
     makeGraph({{'A', 0}, {'B', 0}, {'C', 0}, {'P', 0}},
               {{'A', 'B', 30}, {'A', 'C', 60}, {'B', 'C', 20}, {'B', 'P', 80}, {'C', 'P', 30}}),
     "4\n" + reached('A', 0, "A") + reached('B', 30, "A -> B") + reached('C', 50, "A -> B -> C") +
         reached('P', 80, "A -> B -> C -> P")},
    {"EqualTotalsLeaveInLetterOrder", makeGraph({}, {{'A', 'B', 5}, {'A', 'C', 5}, {'C', 'B', -10}}),
     "3\n" + reached('A', 0, "A") + reached('B', 5, "A -> B") + reached('C', -5, "A -> B -> C")},
    {"NegativeDangerSettledByTheFirstPair", makeGraph({}, {{'A', 'B', 1}, {'A', 'C', 2}, {'C', 'B', -10}}),
     "3\n" + reached('A', 0, "A") + reached('B', 1, "A -> B") + reached('C', -9, "A -> B -> C")},
    {"EqualPathsGoThroughTheLowerLetter", makeGraph({}, {{'A', 'C', 10}, {'A', 'B', 10}, {'C', 'D', 5}, {'B', 'D', 5}}),
     "4\n" + reached('A', 0, "A") + reached('B', 10, "A -> B") + reached('C', 10, "A -> C") +
         reached('D', 15, "A -> B -> D")},
    {"StartWithoutRoads", makeGraph({{'A', 0}}, {{'B', 'C', 4}}),
     "3\n" + reached('A', 0, "A") + unreached('B') + unreached('C')},
    {"NoCastleA", makeGraph({}, {{'B', 'C', 4}}), "2\n" + unreached('B') + unreached('C')},
    {"EmptyMap", Graph(), "0\n"},
    {"DeadlyTotalsAreKept", makeGraph({}, {{'A', 'B', 60}, {'B', 'C', 70}}),
     "3\n" + reached('A', 0, "A") + reached('B', 60, "A -> B") + reached('C', 130, "A -> B -> C")},
    {"TotalsPast32Bits", makeGraph({}, {{'A', 'B', INT_MAX}, {'B', 'C', INT_MAX}}),
     "3\n" + reached('A', 0, "A") + reached('B', INT_MAX, "A -> B") + reached('C', 2LL * INT_MAX, "A -> B -> C")},
};

// A fixture type of its own lets the same RouteCase serve two suites, each with its own table.
class BestHp : public ::testing::TestWithParam<RouteCase> {};

TEST_P(BestHp, ShowsEachCastlesSafestPath) {
    // GetParam() gives a const reference, so the search works on a copy and the case stays as it
    // was written.
    Graph graph = GetParam().graph;
    ScriptedConsole console;
    // The base observer can be used as it is, so the search runs here with nobody recording.
    GameObserver none;
    graph.searchBestHp('A', none);
    EXPECT_EQ(console.out(), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Routes, BestHp, ::testing::ValuesIn(bestHpCases), caseName);

// Stands between the path and the total when the walk ends without reaching O. The wealth gathered
// up to that point follows it.
const std::string noWay = "\n按此走法无法到达城堡O。\n沿途财富值：";

// Wealth counts on entering a castle, so A's own 9 is left out and that total is 1. After O the
// path ends in P without P's wealth: 8 + 2 = 10, not 20. A P met earlier is an ordinary castle and
// does count, 10 + 1 = 11. A neighbour needs wealth above 0 to be chosen, so neighbours with 0 and
// -1 stop the walk at A.
const RouteCase bestWealthCases[] = {
    {"WorkedExample",
     makeGraph({{'A', 0}, {'B', 5}, {'C', 8}, {'O', 2}, {'P', 10}},
               {{'A', 'B', 1}, {'A', 'C', 1}, {'C', 'O', 1}, {'O', 'P', 1}}),
     "A -> C -> O -> P\n最高财富值：10\n"},
    {"TieGoesToTheLowerLetter",
     makeGraph({{'A', 0}, {'B', 8}, {'C', 8}, {'O', 2}}, {{'A', 'C', 1}, {'A', 'B', 1}, {'B', 'O', 1}}),
     "A -> B -> O -> P\n最高财富值：10\n"},
    {"ONextToA", makeGraph({{'A', 0}, {'B', 3}, {'O', 7}}, {{'A', 'B', 1}, {'A', 'O', 1}}),
     "A -> O -> P\n最高财富值：7\n"},
    {"PBeforeODoesNotStopTheWalk", makeGraph({{'A', 0}, {'O', 1}, {'P', 10}}, {{'A', 'P', 1}, {'P', 'O', 1}}),
     "A -> P -> O -> P\n最高财富值：11\n"},
    {"RoadToItselfIsNeverTaken", makeGraph({{'A', 9}, {'O', 1}}, {{'A', 'A', 1}, {'A', 'O', 1}}),
     "A -> O -> P\n最高财富值：1\n"},
    {"WalkThatWouldLoop", makeGraph({{'A', 0}, {'B', 5}, {'C', 3}}, {{'A', 'B', 1}, {'B', 'C', 1}}),
     "A -> B -> C" + noWay + "8\n"},
    {"DeadEnd", makeGraph({{'A', 0}, {'B', 0}, {'O', -1}}, {{'A', 'B', 1}, {'A', 'O', 1}}), "A" + noWay + "0\n"},
    {"EmptyMap", Graph(), "A" + noWay + "0\n"},
};

class BestWealth : public ::testing::TestWithParam<RouteCase> {};

TEST_P(BestWealth, WalksToTheRichestNeighbour) {
    Graph graph = GetParam().graph;
    ScriptedConsole console;
    GameObserver none;
    // Takes no start castle: the walk begins at A, and an empty map still prints A as its path.
    printBestWealthWalk(graph, none);
    EXPECT_EQ(console.out(), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Routes, BestWealth, ::testing::ValuesIn(bestWealthCases), caseName);

}  // namespace
