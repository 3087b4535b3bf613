/*
 * Applies a move to the warrior's state and prints the HP and wealth left.
 */
#include "warrior.h"

#include <iostream>

void Warrior::moveTo(char castle, int danger, int castleWealth) {
    position = castle;
    // HP is not held at 0: 5 less a danger of 8 is -3, still dead to isDead.
    loseHp(danger);
    gainWealth(castleWealth);
}

void Warrior::printStatus() const {
    const char* const rule = "---------------------------------------";
    std::cout << rule << std::endl
              << "当前勇士状态 | 血量：" << hp << " 财富值：" << wealth << std::endl
              << rule << std::endl;
}
