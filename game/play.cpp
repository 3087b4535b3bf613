#include <iostream>
#include <optional>

#include "game_menu.h"
#include "game_observer.h"
#include "terminal.h"
#include "warrior.h"

namespace {

// One castle letter, folded to a capital; false at the end of input.
bool readDestination(char& des) {
    if (!(std::cin >> des)) return false;
    if (des >= 'a' && des <= 'z') des = static_cast<char>(des - ('a' - 'A'));
    return true;
}

// The three tests an entry passes, in this order, to be a move.
bool notACastle(char d) { return d < startCastle || d > goalCastle; }
bool standsThere(char d, char position) { return d == position; }
bool noRoad(const Graph& graph, char d, char position) { return !graph.hasEdge(d, position); }

// The castles an entry at position may name: its neighbours that pass the tests.
std::string openCastles(const Graph& graph, char position) {
    std::string open;
    const auto roads = graph.adjacency.find(position);
    if (roads == graph.adjacency.end()) return open;
    for (const Edge& e : roads->second)
        if (!notACastle(e.to) && !standsThere(e.to, position) && !noRoad(graph, e.to, position)) open += e.to;
    return open;
}

// Each test is passed once and not made again in this turn. The observer is
// told at every read that a castle is awaited.
std::optional<char> askDestination(const Graph& graph, const Warrior& warrior, GameObserver& observer) {
    const char position = warrior.getPosition();
    const std::string open = openCastles(graph, position);
    const auto read = [&](char& d) {
        observer.castleAsked(graph, warrior, open);
        return readDestination(d);
    };
    const auto askUntil = [&](char& d, auto rejects, auto reply) {
        while (rejects(d)) {
            reply(d);
            if (!read(d)) return false;
        }
        return true;
    };
    std::cout << "请输入要去的城堡：";
    char des = 0;
    const bool passed = read(des) && askUntil(des, notACastle, [](char) { std::cout << "没有该城堡，请重新输入："; }) &&
                        askUntil(
                            des, [&](char d) { return standsThere(d, position); },
                            [](char) { std::cout << "不可以停下不走！请重新输入："; }) &&
                        askUntil(
                            des, [&](char d) { return noRoad(graph, d, position); },
                            [](char d) { std::cout << "没有去往" << d << "城堡的路，请重新输入："; });
    return passed ? std::optional<char>(des) : std::nullopt;
}

void endGame(const Warrior& warrior, GameObserver& observer) {
    observer.gameEnded(warrior.hasWon() ? GameEnd::won : GameEnd::lost);
    if (warrior.isDead()) std::cout << "游戏失败，不要灰心，重新再来！" << std::endl;
    if (warrior.hasWon()) {
        platform::clearScreen();
        std::cout << std::endl << "游戏胜利！感谢游玩！最终勇者状态：" << std::endl;
        warrior.printStatus();
    }
    platform::pause();
}

}  // namespace

void GameMenu::play(Graph graph) {
    Warrior warrior;
    platform::clearScreen();
    observer_.gameStarted(warrior);
    while (!warrior.isDead() && !warrior.hasWon()) {
        const char position = warrior.getPosition();
        std::cout << "当前在城堡 " << position << " , 可去的城堡如下：" << std::endl;
        graph.printNeighbors(position);
        // No entry could pass the tests from a castle without a road to another of A to P.
        if (openCastles(graph, position).empty()) {
            std::cout << "这里没有通往A到P中其他城堡的路，游戏无法继续。" << std::endl;
            observer_.gameEnded(GameEnd::stuck);
            platform::pause();
            return;
        }
        const auto des = askDestination(graph, warrior, observer_);
        if (!des) return;
        warrior.moveTo(*des, graph.getDanger(position, *des), graph.getWealth(*des));
        observer_.moved(warrior);
        warrior.printStatus();
    }
    endGame(warrior, observer_);
}
