#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <queue>
#include <set>
#include <tuple>
#include <vector>

#include "game_menu.h"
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
std::map<char, Settled> settleTotals(Graph& graph, char start) {
    using Candidate = std::tuple<long long, char, char>;  // total, castle, from
    std::priority_queue<Candidate, std::vector<Candidate>, std::greater<>> q;
    std::map<char, Settled> dis;
    q.emplace(0, start, start);
    while (!q.empty()) {
        const auto [total, u, from] = q.top();
        q.pop();
        if (!dis.try_emplace(u, Settled{total, from}).second) continue;
        for (const Edge& v : graph.adjacency[u])
            if (dis.count(v.to) == 0) q.emplace(total + v.danger, v.to, u);
    }
    return dis;
}

std::string pathTo(const std::map<char, Settled>& dis, char castle) {
    std::string path(1, castle);
    for (char c = castle; dis.at(c).from != c;) {
        c = dis.at(c).from;
        path = c + (arrow + path);
    }
    return path;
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

void Graph::searchBestHp(char start) {
    const std::vector<char> castles = getVertices();
    std::cout << getVertexNum() << std::endl;
    const auto dis = settleTotals(*this, start);
    for (char c : castles) {
        const auto found = dis.find(c);
        if (found == dis.end()) {
            std::cout << "城堡" << c << "：从城堡" << start << "出发无路可达" << std::endl;
            continue;
        }
        const long long total = found->second.total;
        std::cout << "城堡" << c << "：最小危险值 " << total << "，剩余血量 " << startHp - total << "，路线："
                  << pathTo(dis, c) << std::endl;
    }
}

// The walk is determined by the castle it stands on, so standing again
// where it stood before would repeat forever.
void printBestWealthWalk(Graph& graph) {
    char cur_pos = startCastle;
    long long total = 0;
    std::set<char> stood{cur_pos};
    std::cout << cur_pos;
    while (cur_pos != 'O') {
        const auto next = richestNeighbor(graph, cur_pos);
        if (!next || !stood.insert(*next).second) {
            std::cout << std::endl << "按此走法无法到达城堡O。" << std::endl << "沿途财富值：" << total << std::endl;
            return;
        }
        cur_pos = *next;
        total += graph.getWealth(cur_pos);
        std::cout << arrow << cur_pos;
    }
    std::cout << arrow << goalCastle << std::endl << "最高财富值：" << total << std::endl;
}

void GameMenu::showBestHp(Graph graph) {
    std::cout << "最佳生命值路径结果如下：" << std::endl;
    graph.searchBestHp(startCastle);
    platform::pause();
}

void GameMenu::showBestWealth(Graph graph) {
    printBestWealthWalk(graph);
    platform::pause();
}
