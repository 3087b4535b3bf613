#include <iostream>
#include <optional>

#include "game_menu.h"
#include "terminal.h"
#include "warrior.h"

namespace {

// One castle letter, folded to a capital; false at the end of input.
bool readDestination(char& des) {
    if (!(std::cin >> des)) return false;
    if (des >= 'a' && des <= 'z') des = static_cast<char>(des - ('a' - 'A'));
    return true;
}

// Answers and reads again as long as the entry is rejected.
template <typename Rejects, typename Reply>
bool askUntilPassed(char& des, Rejects rejects, Reply reply) {
    while (rejects(des)) {
        reply(des);
        if (!readDestination(des)) return false;
    }
    return true;
}

// Each test is passed once and not made again in this turn.
std::optional<char> askDestination(const Graph& graph, char position) {
    std::cout << "请输入要去的城堡：";
    char des = 0;
    const bool passed =
        readDestination(des) &&
        askUntilPassed(
            des, [](char d) { return d < startCastle || d > goalCastle; },
            [](char) { std::cout << "没有该城堡，请重新输入："; }) &&
        askUntilPassed(
            des, [&](char d) { return d == position; }, [](char) { std::cout << "不可以停下不走！请重新输入："; }) &&
        askUntilPassed(
            des, [&](char d) { return !graph.hasEdge(d, position); },
            [](char d) { std::cout << "没有去往" << d << "城堡的路，请重新输入："; });
    return passed ? std::optional<char>(des) : std::nullopt;
}

// No entry could pass the tests from a castle without a road to another of A to P.
bool hasWayOut(const Graph& graph, char position) {
    for (char c = startCastle; c <= goalCastle; ++c)
        if (graph.hasEdge(c, position)) return true;
    return false;
}

void endGame(const Warrior& warrior) {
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
    while (!warrior.isDead() && !warrior.hasWon()) {
        const char position = warrior.getPosition();
        std::cout << "当前在城堡 " << position << " , 可去的城堡如下：" << std::endl;
        graph.printNeighbors(position);
        if (!hasWayOut(graph, position)) {
            std::cout << "这里没有通往A到P中其他城堡的路，游戏无法继续。" << std::endl;
            platform::pause();
            return;
        }
        const auto des = askDestination(graph, position);
        if (!des) return;
        warrior.moveTo(*des, graph.getDanger(position, *des), graph.getWealth(*des));
        warrior.printStatus();
    }
    endGame(warrior);
}
