#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <queue>
#include <set>
#include <tuple>
#include <vector>

#include "game_menu.h"
#include "page_events.h"
#include "routes.h"
#include "terminal.h"
#include "warrior.h"

namespace {

const char* const arrow = " -> ";

struct Settled {
    long long total;  // wide, so that no map's dangers can overflow a sum
    char from;        // the castle the path arrived from; the start names itself
};

// Pairs leave the queue by total, then letter, and the first pair for a castle
// settles it. The castle a pair came from only orders otherwise equal pairs.
// Each pair taken is a step in steps, for the page that replays the search.
std::map<char, Settled> settleTotals(Graph& graph, char start, std::vector<SearchStep>& steps) {
    using Candidate = std::tuple<long long, char, char>;  // total, castle, from
    std::priority_queue<Candidate, std::vector<Candidate>, std::greater<>> q;
    std::map<char, Settled> dis;
    q.emplace(0, start, start);
    while (!q.empty()) {
        const auto [total, u, from] = q.top();
        q.pop();
        SearchStep& step = steps.emplace_back(SearchStep{total, u, from, false, {}});
        if (!dis.try_emplace(u, Settled{total, from}).second) continue;
        step.settles = true;
        for (const Edge& v : graph.adjacency[u]) {
            if (dis.count(v.to) != 0) continue;
            q.emplace(total + v.danger, v.to, u);
            step.pushed.emplace_back(total + v.danger, v.to);
        }
    }
    return dis;
}

// The letters of the path from the start to castle.
std::string pathTo(const std::map<char, Settled>& dis, char castle) {
    std::string path(1, castle);
    for (char c = castle; dis.at(c).from != c;) {
        c = dis.at(c).from;
        path.insert(path.begin(), c);
    }
    return path;
}

std::string withArrows(const std::string& path) {
    std::string shown(1, path.front());
    for (std::size_t i = 1; i < path.size(); ++i) shown += arrow + std::string(1, path[i]);
    return shown;
}

// The richest neighbour other than the castle itself, if any has wealth above 0.
std::optional<char> richestNeighbor(Graph& graph, char cur_pos) {
    int best = 0;
    std::optional<char> max_weal_pos;
    for (char x : graph.getNeighbors(cur_pos)) {
        if (graph.getWealth(x) > best && x != cur_pos) {
            best = graph.getWealth(x);
            max_weal_pos = x;
        }
    }
    return max_weal_pos;
}

}  // namespace

// The search from start, and the answer of each castle there was before it
// (a start that is no castle becomes one in the search's lookups), in
// letter order.
Search searchFrom(Graph& graph, char start) {
    Search search;
    const std::vector<char> castles = graph.getVertices();
    const auto dis = settleTotals(graph, start, search.steps);
    for (char c : castles) {
        const auto found = dis.find(c);
        if (found == dis.end())
            search.castles.push_back({c, false, 0, ""});
        else
            search.castles.push_back({c, true, found->second.total, pathTo(dis, c)});
    }
    return search;
}

void Graph::searchBestHp(char start) {
    std::cout << getVertexNum() << std::endl;
    for (const Reached& castle : searchFrom(*this, start).castles) {
        if (!castle.reached) {
            std::cout << "城堡" << castle.castle << "：从城堡" << start << "出发无路可达" << std::endl;
            continue;
        }
        std::cout << "城堡" << castle.castle << "：最小危险值 " << castle.total << "，剩余血量 "
                  << startHp - castle.total << "，路线：" << withArrows(castle.path) << std::endl;
    }
}

// The walk is determined by the castle it stands on, so standing again
// where it stood before would repeat forever.
Walk greedyWalk(Graph& graph) {
    Walk walk;
    char cur_pos = startCastle;
    Warrior walker;  // one walking it, whose HP the walk itself never looks at
    const auto step = [&](char to) {
        const bool road = graph.hasEdge(cur_pos, to);
        const int danger = road ? graph.getDanger(cur_pos, to) : 0;
        walker.moveTo(to, danger, 0);
        walk.steps.push_back({to, road, danger, startHp - walker.hp, walker.hp});
        // As in a game: HP at 0 or below loses, but at the goal the game is won.
        if (!walk.diesAt && walker.isDead() && !walker.hasWon()) walk.diesAt = to;
    };
    std::set<char> stood{cur_pos};
    while (cur_pos != 'O') {
        const auto next = richestNeighbor(graph, cur_pos);
        if (!next || !stood.insert(*next).second) return walk;
        walk.total += graph.getWealth(*next);
        step(*next);
        cur_pos = *next;
    }
    step(goalCastle);
    walk.reachesO = true;
    return walk;
}

void printBestWealthWalk(Graph& graph) {
    const Walk walk = greedyWalk(graph);
    std::cout << startCastle;
    for (const WalkStep& step : walk.steps) std::cout << arrow << step.to;
    if (walk.reachesO)
        std::cout << std::endl << "最高财富值：" << walk.total << std::endl;
    else
        std::cout << std::endl << "按此走法无法到达城堡O。" << std::endl << "沿途财富值：" << walk.total << std::endl;
}

namespace {

// Both answers for the page, the one asked shown, so that it can set them side by side.
void tellRoutes(const char* asked, Graph& graph) {
    tellRouteAnswers(
        asked, [&] { return searchFrom(graph, startCastle); }, [&] { return greedyWalk(graph); });
}

}  // namespace

void GameMenu::showBestHp(Graph graph) {
    std::cout << "最佳生命值路径结果如下：" << std::endl;
    graph.searchBestHp(startCastle);
    tellRoutes("bestHp", graph);
    platform::pause();
}

void GameMenu::showBestWealth(Graph graph) {
    printBestWealthWalk(graph);
    tellRoutes("bestWealth", graph);
    platform::pause();
}
