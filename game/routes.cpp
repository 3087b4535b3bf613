#include "routes.h"

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "game_menu.h"
#include "game_observer.h"
#include "terminal.h"
#include "warrior.h"

namespace {

const char* const arrow = " -> ";

// Pairs leave the queue in their order (routes.h), and the first pair for a
// castle settles it: each castle's is kept. The queue is a heap in a
// vector, so that the observer can be shown it whole at every step.
std::map<char, QueuedPair> settleTotals(Graph& graph, char start, GameObserver& observer) {
    const std::greater<> later;
    std::vector<QueuedPair> queue{{0, start, start}};
    std::map<char, QueuedPair> dis;
    while (!queue.empty()) {
        std::pop_heap(queue.begin(), queue.end(), later);
        SearchStep step{queue.back(), false, {}};
        queue.pop_back();
        const QueuedPair& taken = step.taken;
        if (dis.try_emplace(taken.castle, taken).second) {
            step.settles = true;
            for (const Edge& v : graph.adjacency[taken.castle]) {
                if (dis.count(v.to) != 0) continue;
                step.pushed.push_back({taken.total + v.danger, v.to, taken.castle});
                queue.push_back(step.pushed.back());
                std::push_heap(queue.begin(), queue.end(), later);
            }
        }
        observer.searchStepped(step, queue);
    }
    return dis;
}

// The letters of the path from the start to castle.
std::string pathTo(const std::map<char, QueuedPair>& dis, char castle) {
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

// The neighbours other than the castle itself, with their wealth, in the
// order they are compared.
std::vector<std::pair<char, int>> neighborsToCompare(Graph& graph, char cur_pos) {
    std::vector<std::pair<char, int>> compared;
    for (char x : graph.getNeighbors(cur_pos))
        if (x != cur_pos) compared.emplace_back(x, graph.getWealth(x));
    return compared;
}

// The richest of them, if any has wealth above 0; the first of equals.
std::optional<char> richestOf(const std::vector<std::pair<char, int>>& compared) {
    int best = 0;
    std::optional<char> max_weal_pos;
    for (const auto& [x, wealth] : compared) {
        if (wealth > best) {
            best = wealth;
            max_weal_pos = x;
        }
    }
    return max_weal_pos;
}

}  // namespace

// The search from start, and the answer of each castle there was before it
// (a start that is no castle becomes one in the search's lookups), in
// letter order.
Search searchFrom(Graph& graph, char start, GameObserver& observer) {
    Search search;
    const std::vector<char> castles = graph.getVertices();
    const auto dis = settleTotals(graph, start, observer);
    for (char c : castles) {
        const auto found = dis.find(c);
        if (found == dis.end())
            search.castles.push_back({c, false, 0, ""});
        else
            search.castles.push_back({c, true, found->second.total, pathTo(dis, c)});
    }
    observer.searched(search);
    return search;
}

void Graph::searchBestHp(char start, GameObserver& observer) {
    std::cout << getVertexNum() << std::endl;
    for (const Reached& castle : searchFrom(*this, start, observer).castles) {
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
Walk greedyWalk(Graph& graph, GameObserver& observer) {
    Walk walk;
    char cur_pos = startCastle;
    Warrior walker;  // one walking it, whose HP the walk itself never looks at
    const auto step = [&](std::vector<std::pair<char, int>> compared, char to) {
        const bool road = graph.hasEdge(cur_pos, to);
        const int danger = road ? graph.getDanger(cur_pos, to) : 0;
        walker.moveTo(to, danger, 0);
        walk.steps.push_back({std::move(compared), to, road, danger, startHp - walker.hp, walker.hp});
        // As in a game: HP at 0 or below loses, but at the goal the game is won.
        if (!walk.diesAt && walker.isDead() && !walker.hasWon()) walk.diesAt = to;
    };
    std::set<char> stood{cur_pos};
    while (cur_pos != 'O') {
        auto compared = neighborsToCompare(graph, cur_pos);
        const auto next = richestOf(compared);
        if (!next || !stood.insert(*next).second) {
            walk.comparedAtTheEnd = std::move(compared);
            walk.wouldRepeat = next;
            observer.walked(walk);
            return walk;
        }
        walk.total += graph.getWealth(*next);
        step(std::move(compared), *next);
        cur_pos = *next;
    }
    step({}, goalCastle);
    walk.reachesO = true;
    observer.walked(walk);
    return walk;
}

void printBestWealthWalk(Graph& graph, GameObserver& observer) {
    const Walk walk = greedyWalk(graph, observer);
    std::cout << startCastle;
    for (const WalkStep& step : walk.steps) std::cout << arrow << step.to;
    if (walk.reachesO)
        std::cout << std::endl << "最高财富值：" << walk.total << std::endl;
    else
        std::cout << std::endl << "按此走法无法到达城堡O。" << std::endl << "沿途财富值：" << walk.total << std::endl;
}

// Where someone listens, the other answer is told too, so that the two can
// be set side by side.
void GameMenu::showBestHp(Graph graph) {
    std::cout << "最佳生命值路径结果如下：" << std::endl;
    graph.searchBestHp(startCastle, observer_);
    if (observer_.listens()) greedyWalk(graph, observer_);
    observer_.answerShown(RouteAnswer::bestHp);
    platform::pause();
}

void GameMenu::showBestWealth(Graph graph) {
    printBestWealthWalk(graph, observer_);
    if (observer_.listens()) searchFrom(graph, startCastle, observer_);
    observer_.answerShown(RouteAnswer::bestWealth);
    platform::pause();
}
