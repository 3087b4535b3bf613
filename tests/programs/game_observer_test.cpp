// What Game tells its observer, and the page's events made of it: a wrong
// or missing event fails here, natively, not only in a browser.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "game_menu.h"
#include "game_observer.h"
#include "graph_maker.h"
#include "page_observer.h"
#include "routes.h"
#include "scripted_console.h"
#include "warrior.h"

namespace {

// A-B 30, A-C 60, B-C 20, B-P 80, C-P 30: the search takes two pairs it has
// already settled, (60, C) and (110, P).
Graph workedExample() {
    // The wealth figures steer the greedy walk, which pays no heed to danger: from A it takes C (8
    // over B's 5), from C it takes B (5 over A's 0 and P's 2). Several tests spell out these
    // numbers, so changing a road or a wealth here breaks their expected texts.
    return makeGraph({{'A', 0}, {'B', 5}, {'C', 8}, {'P', 2}},
                     {{'A', 'B', 30}, {'A', 'C', 60}, {'B', 'C', 20}, {'B', 'P', 80}, {'C', 'P', 30}});
}

// Written without separators, so (110PB) reads as P reached from B at a total of 110. The start
// names itself as its own from, as in (0AA).
std::string pair(const QueuedPair& p) { return "(" + std::to_string(p.total) + p.castle + p.from + ")"; }

// Each event as a line of words; the queue written in the order it will
// leave, sorted here by total, then castle, then from.
class Recorder : public GameObserver {
public:
    // A recorder that does not listen still records the calls it gets. The flag only changes the
    // answer of listens(), which lets a test see what the caller leaves out on that answer.
    explicit Recorder(bool listening = true) : listening_(listening) {}
    std::vector<std::string> events;

    bool listens() const override { return listening_; }
    void mapShown(const Graph& graph) override { events.push_back("map " + std::to_string(graph.getVertexNum())); }
    void menuShown(const std::vector<MenuItem>& items) override {
        std::string keys;
        // Only the keys are kept, so the wording of the items can change without failing a test
        // that uses this recorder.
        for (const MenuItem& item : items) keys += item.key;
        events.push_back("menu " + keys);
    }
    void gameStarted(const Warrior& w) override { events.push_back("game " + warrior(w)); }
    void castleAsked(const Graph&, const Warrior& w, const std::string& open) override {
        events.push_back("ask " + warrior(w) + " open " + open);
    }
    void moved(const Warrior& w) override { events.push_back("move " + warrior(w)); }
    void gameEnded(GameEnd how) override {
        events.push_back(std::string("end ") + (how == GameEnd::won ? "won" : how == GameEnd::lost ? "lost" : "stuck"));
    }
    void searchStepped(const SearchStep& step, const std::vector<QueuedPair>& queue) override {
        // The queue arrives const and in no order this test relies on, so a copy is sorted. Total
        // and castle alone could tie, and std::sort would then leave the order of the tied pairs
        // open.
        std::vector<QueuedPair> leaving = queue;
        std::sort(leaving.begin(), leaving.end(), [](const QueuedPair& a, const QueuedPair& b) {
            return a.total != b.total     ? a.total < b.total
                   : a.castle != b.castle ? a.castle < b.castle
                                          : a.from < b.from;
        });
        // Pushed pairs keep the order in which they arrive, unlike the queue, so the expected text
        // also fixes the order in which the search offers them.
        std::string line = "take " + pair(step.taken) + (step.settles ? " settles" : " stale") + " push";
        for (const QueuedPair& p : step.pushed) line += " " + pair(p);
        line += " queue";
        for (const QueuedPair& p : leaving) line += " " + pair(p);
        events.push_back(line);
    }
    void searched(const Search& search) override {
        events.push_back("searched " + std::to_string(search.castles.size()));
    }
    void walked(const Walk& walk) override {
        // Each step becomes the neighbours compared, then the one chosen: B5C8>C is B with 5
        // against C with 8, C taken. A step with nothing compared leaves only its arrow, as in the
        // >P after O.
        std::string line = "walked";
        for (const WalkStep& step : walk.steps) {
            line += " ";
            for (const auto& [c, wealth] : step.compared) line += c + std::to_string(wealth);
            line += std::string(">") + step.to;
        }
        if (!walk.reachesO) {
            line += " stops among ";
            for (const auto& [c, wealth] : walk.comparedAtTheEnd) line += c + std::to_string(wealth);
            // The optional tells the two reasons to stop apart: it holds the castle the walk would
            // enter again, or is empty when no neighbour qualifies. The test on the same line must
            // come before the dereference.
            line += walk.wouldRepeat ? std::string(" again ") + *walk.wouldRepeat : " none richer";
        }
        events.push_back(line);
    }
    void answerShown(RouteAnswer asked) override {
        events.push_back(asked == RouteAnswer::bestHp ? "answer bestHp" : "answer bestWealth");
    }

private:
    static std::string warrior(const Warrior& w) {
        return std::string(1, w.position) + " " + std::to_string(w.hp) + " " + std::to_string(w.wealth);
    }
    bool listening_;
};

using Events = std::vector<std::string>;

// Taking B at 30 offers C at 30 + 20 = 50, below the 60 of the direct road, so (60CA) is stale
// when it leaves. In the same way P settles at 50 + 30 = 80 and (110PB) is stale. No pair is
// pushed back to a settled castle.
const Events workedSearch{
    "take (0AA) settles push (30BA) (60CA) queue (30BA) (60CA)",
    "take (30BA) settles push (50CB) (110PB) queue (50CB) (60CA) (110PB)",
    "take (50CB) settles push (80PC) queue (60CA) (80PC) (110PB)",
    "take (60CA) stale push queue (80PC) (110PB)",
    "take (80PC) settles push queue (110PB)",
    "take (110PB) stale push queue",
    "searched 4",
};

Events joined(std::initializer_list<Events> parts) {
    Events all;
    for (const Events& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(GameObserver, IsToldEveryStepOfTheSearchWithTheWholeQueue) {
    Graph graph = workedExample();
    Recorder recorder;
    // The search prints its result besides telling the observer, so a scripted console takes the
    // output, though only the events are checked here.
    ScriptedConsole console;
    graph.searchBestHp('A', recorder);
    EXPECT_EQ(recorder.events, workedSearch);
}

// The answer asked for is worked out first, and the other one after it only for a listening
// observer. answerShown closes each sequence, so by then whatever the observer will be told has
// arrived.
TEST(GameObserver, IsToldBothAnswersOnlyWhereItListens) {
    const Events walk{"walked B5C8>C A0B5P2>B stops among A0C8P2 again C"};
    struct Case {
        const char* name;
        bool listening;
        // A pointer to member lets one loop drive both menu entries. They take the graph by value,
        // so each call gets its own.
        void (GameMenu::*show)(Graph);
        Events told;
    } const cases[] = {
        {"least danger, listening", true, &GameMenu::showBestHp, joined({workedSearch, walk, {"answer bestHp"}})},
        {"greedy walk, listening", true, &GameMenu::showBestWealth,
         joined({walk, workedSearch, {"answer bestWealth"}})},
        {"least danger, no one listening", false, &GameMenu::showBestHp, joined({workedSearch, {"answer bestHp"}})},
        {"greedy walk, no one listening", false, &GameMenu::showBestWealth, joined({walk, {"answer bestWealth"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder recorder(c.listening);
        ScriptedConsole console;
        GameMenu menu(recorder);
        (menu.*c.show)(workedExample());
        EXPECT_EQ(recorder.events, c.told);
    }
}

// B's wealth of 0 is not enough to be chosen, so the second walk ends at A without a step. In the
// last case reaching O ends the comparing, and P is added as a final step even with no road to it.
TEST(GameObserver, IsToldTheWholeWalkAndWhyItStops) {
    struct Case {
        const char* name;
        Graph graph;
        const char* told;
    } const cases[] = {
        {"a neighbour it stood at before", workedExample(), "walked B5C8>C A0B5P2>B stops among A0C8P2 again C"},
        {"no neighbour with wealth", makeGraph({{'A', 0}, {'B', 0}}, {{'A', 'B', 1}}),
         "walked stops among B0 none richer"},
        {"O, then P without a road", makeGraph({{'A', 0}, {'O', 4}, {'P', 0}}, {{'A', 'O', 1}}), "walked O4>O >P"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Graph graph = c.graph;
        Recorder recorder;
        greedyWalk(graph, recorder);
        EXPECT_EQ(recorder.events, Events{c.told});
    }
}

// A castle is asked for before the read, so a refused entry shows as one more ask with the state
// unchanged. In the won game Z and a are refused; c then gives HP 100 - 60 = 40 and wealth 8, and
// p gives 40 - 30 = 10 and 8 + 2 = 10. With empty input the ask is told and no end follows.
TEST(GameObserver, IsToldEachReadOfACastleEachMoveAndTheEnd) {
    struct Case {
        const char* name;
        const char* typed;
        Events told;
    } const cases[] = {
        {"a won game, wrong entries asked again",
         "Z a c p\n",
         {"game A 100 0", "ask A 100 0 open BC", "ask A 100 0 open BC", "ask A 100 0 open BC", "move C 40 8",
          "ask C 40 8 open ABP", "move P 10 10", "end won"}},
        {"a lost game",
         "b c b c\n",
         {"game A 100 0", "ask A 100 0 open BC", "move B 70 5", "ask B 70 5 open ACP", "move C 50 13",
          "ask C 50 13 open ABP", "move B 30 18", "ask B 30 18 open ACP", "move C 10 26", "ask C 10 26 open ABP"}},
        {"input ends", "", {"game A 100 0", "ask A 100 0 open BC"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder recorder;
        ScriptedConsole console(c.typed);
        GameMenu(recorder).play(workedExample());
        EXPECT_EQ(recorder.events, c.told);
    }
}

TEST(GameObserver, IsToldAStuckWarrior) {
    Recorder recorder;
    ScriptedConsole console;
    // A has no road, so the game ends before a castle is asked for and the console needs no input.
    GameMenu(recorder).play(makeGraph({{'A', 0}, {'B', 0}}, {{'B', 'C', 1}}));
    EXPECT_EQ(recorder.events, (Events{"game A 100 0", "end stuck"}));
}

TEST(GameObserver, IsToldEachMenu) {
    Recorder recorder;
    // 9 is no item, so the menu is shown once more, and 0 leaves it: two reads, two events.
    ScriptedConsole console("9\n0\n");
    GameMenu(recorder).routeMenu(workedExample());
    EXPECT_EQ(recorder.events, (Events{"menu 120", "menu 120"}));
}

// ---- The page's events ----

struct Page {
    std::vector<std::string> events;
    // Counted apart from events, so a test can tell that the text was never built, not merely that
    // it was not stored.
    int made = 0;
    bool taking = true;
    // The observer hands over a function that builds the text, so nothing is built while the page
    // is not taking events. The lambda keeps this, so a Page must stay where it was made: the
    // observer of a copy would still write to the first one.
    PageObserver observer{[this](const std::function<std::string()>& make) {
        if (!taking) return;
        ++made;
        events.push_back(make());
    }};
};

TEST(PageObserver, MakesTheRoutesEventOfBothAnswersWithEveryStep) {
    Page page;
    ScriptedConsole console;
    GameMenu(page.observer).showBestWealth(workedExample());
    // An ASSERT, because the next check reads events[0] and must not run on an empty list. Both
    // answers go into one event, so the count is 1 although the search and the walk both ran.
    ASSERT_EQ(page.events.size(), 1U);
    // In the castle list hp is 100 minus the total. In the walk, spent adds up the dangers, 60 +
    // 20 = 80, and total the wealth collected, 8 + 5 = 13. diesAt is null because HP is still 20
    // where the walk stops.
    EXPECT_EQ(
        page.events[0],
        "{\"event\":\"routes\",\"asked\":\"bestWealth\",\"bestHp\":{\"steps\":["
        "{\"total\":0,\"castle\":\"A\",\"from\":\"A\",\"settles\":true,\"pushed\":[[30,\"B\",\"A\"],[60,\"C\",\"A\"]],"
        "\"queue\":[[30,\"B\",\"A\"],[60,\"C\",\"A\"]]},"
        "{\"total\":30,\"castle\":\"B\",\"from\":\"A\",\"settles\":true,\"pushed\":[[50,\"C\",\"B\"],[110,\"P\",\"B\"]]"
        ","
        "\"queue\":[[50,\"C\",\"B\"],[60,\"C\",\"A\"],[110,\"P\",\"B\"]]},"
        "{\"total\":50,\"castle\":\"C\",\"from\":\"B\",\"settles\":true,\"pushed\":[[80,\"P\",\"C\"]],"
        "\"queue\":[[60,\"C\",\"A\"],[80,\"P\",\"C\"],[110,\"P\",\"B\"]]},"
        "{\"total\":60,\"castle\":\"C\",\"from\":\"A\",\"settles\":false,\"pushed\":[],"
        "\"queue\":[[80,\"P\",\"C\"],[110,\"P\",\"B\"]]},"
        "{\"total\":80,\"castle\":\"P\",\"from\":\"C\",\"settles\":true,\"pushed\":[],\"queue\":[[110,\"P\",\"B\"]]},"
        "{\"total\":110,\"castle\":\"P\",\"from\":\"B\",\"settles\":false,\"pushed\":[],\"queue\":[]}],"
        "\"castles\":[{\"castle\":\"A\",\"total\":0,\"hp\":100,\"path\":\"A\"},"
        "{\"castle\":\"B\",\"total\":30,\"hp\":70,\"path\":\"AB\"},"
        "{\"castle\":\"C\",\"total\":50,\"hp\":50,\"path\":\"ABC\"},"
        "{\"castle\":\"P\",\"total\":80,\"hp\":20,\"path\":\"ABCP\"}]},"
        "\"bestWealth\":{\"start\":\"A\",\"hp\":100,\"steps\":["
        "{\"compared\":[[\"B\",5],[\"C\",8]],\"to\":\"C\",\"danger\":60,\"spent\":60,\"hp\":40},"
        "{\"compared\":[[\"A\",0],[\"B\",5],[\"P\",2]],\"to\":\"B\",\"danger\":20,\"spent\":80,\"hp\":20}],"
        "\"total\":13,\"reachesO\":false,\"comparedAtTheEnd\":[[\"A\",0],[\"C\",8],[\"P\",2]],"
        "\"wouldRepeat\":\"C\",\"diesAt\":null}}");
}

TEST(PageObserver, MakesEachEventOfAGame) {
    Page page;
    ScriptedConsole console("x c p\n");
    // The warrior reaches P with HP below zero: 100 - 95 = 5, then 5 - 30 = -25. The end is still
    // won, which holds only while arrival at P is judged before death.
    GameMenu(page.observer).play(makeGraph({{'A', 0}, {'C', 8}, {'P', 2}}, {{'A', 'C', 95}, {'C', 'P', 30}}));
    EXPECT_EQ(page.events, (std::vector<std::string>{
                               R"({"event":"game","at":"A","hp":100,"wealth":0})",
                               R"({"event":"ask","at":"A","hp":100,"wealth":0,"open":[["C",95]]})",
                               R"({"event":"ask","at":"A","hp":100,"wealth":0,"open":[["C",95]]})",
                               R"({"event":"move","at":"C","hp":5,"wealth":8})",
                               R"({"event":"ask","at":"C","hp":5,"wealth":8,"open":[["A",95],["P",30]]})",
                               R"({"event":"move","at":"P","hp":-25,"wealth":10})",
                               R"({"event":"end","how":"won"})",
                           }));
}

TEST(PageObserver, MakesTheMapAndTheMenuWithEachRoadOnce) {
    Page page;
    ScriptedConsole console("0\n");
    GameMenu(page.observer).routeMenu(makeGraph({{'A', 3}, {'B', 0}}, {{'A', 'B', 7}, {'B', 'B', 2}}));
    // The menu does not send the map, so mapShown is called directly. A-B is stored at both ends
    // but must appear once, and dropping the second copy must not lose the road from B to itself.
    // The goal is P even though this map has no P.
    page.observer.mapShown(makeGraph({{'A', 3}, {'B', 0}}, {{'A', 'B', 7}, {'B', 'B', 2}}));
    EXPECT_EQ(
        page.events,
        (std::vector<std::string>{
            R"({"event":"menu","items":[["1","生命值最高"],["2","财富值最高"],["0","返回上层子菜单"]]})",
            R"({"event":"map","castles":[["A",3],["B",0]],"roads":[["A","B",7],["B","B",2]],"start":"A","goal":"P"})",
        }));
}

TEST(PageObserver, MakesNothingWhereNoPageTakesIt) {
    Page page;
    page.taking = false;
    ScriptedConsole console("c p\n");
    GameMenu menu(page.observer);
    // A whole game and a route answer both pass through the observer while the page refuses, so
    // the count covers game, move and route events alike.
    menu.play(workedExample());
    menu.showBestHp(workedExample());
    EXPECT_EQ(page.made, 0);
}

}  // namespace
