/*
 * Draws the main and route menus and turns the number typed into a call to the game or to one of
 * the two route answers. Each menu loops through clearing, printing, telling the observer, reading
 * and dispatching, so it is drawn afresh whenever a screen returns. Both read std::cin, whose
 * failed state outlasts the menu that met it.
 */
#include "game_menu.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "game_observer.h"
#include "terminal.h"

namespace {

// A read that finds no number counts as 0, and the failed input is kept,
// so the menu above ends too instead of repeating.
int readChoice() {
    int choice = 0;
    // The test also catches overflow, where the stream stores the largest int and fails:
    // 99999999999 gives 0.
    return std::cin >> choice ? choice : 0;
}

// These keys are only printed and told; the cases in mainMenu must change with them.
const std::vector<MenuItem> mainItems{{'1', "开始游戏"}, {'2', "最优路线"}, {'0', "离开游戏"}};
const std::vector<MenuItem> routeItems{{'1', "生命值最高"}, {'2', "财富值最高"}, {'0', "返回上层子菜单"}};

void printItems(const std::vector<MenuItem>& items) {
    for (const MenuItem& item : items) std::cout << item.key << '.' << item.words << std::endl;
}

void showMainMenu(const Graph& graph, GameObserver& observer) {
    const std::string rule(101, '-');
    std::cout << " 欢迎来到远征秘境游戏, 地图数据已读取，游戏地图如下（括号内为财富值）：" << std::endl
              << rule << std::endl;
    graph.printGraph();
    std::cout << "勇士初始在A城堡，到达P城堡即胜利，若HP归零则失败。" << std::endl
              << rule << std::endl
              << "-----------游戏玩法------------" << std::endl;
    printItems(mainItems);
    std::cout << "请选择：";
    observer.mapShown(graph);
    observer.menuShown(mainItems);
}

void showRouteMenu(GameObserver& observer) {
    std::cout << "===最优路线寻找===" << std::endl;
    printItems(routeItems);
    std::cout << "请输入：";
    observer.menuShown(routeItems);
}

}  // namespace

void GameMenu::mainMenu(Graph graph) {
    for (;;) {
        platform::clearScreen();
        showMainMenu(graph, observer_);
        switch (readChoice()) {
        // Runs the atexit handlers and flushes std::cout, but destroys no locals such as graph.
        case 0: std::exit(0);
        case 1: play(graph); break;
        case 2: routeMenu(graph); break;
        default: std::cout << "输入有误，游戏结束。";
        }
    }
}

void GameMenu::routeMenu(Graph graph) {
    for (;;) {
        platform::clearScreen();
        showRouteMenu(observer_);
        switch (readChoice()) {
        // After a letter typed here, mainMenu draws once more, reads 0 again and exits.
        case 0: return;
        case 1: showBestHp(graph); break;
        case 2: showBestWealth(graph); break;
        default: std::cout << "输入有误，请重新输入！" << std::endl;
        }
    }
}
