// The player's state during one game.
#pragma once

#include "graph.h"

// HP and wealth are kept wider than the map's 32-bit values, so that no
// sequence of moves on any map can overflow them.
// Every game starts with this many HP.
constexpr int startHp = 100;

struct Warrior {
    long long hp = startHp;
    long long wealth = 0;
    char position = startCastle;

    char getPosition() const { return position; }
    void loseHp(int amount) { hp -= amount; }
    void gainWealth(int amount) { wealth += amount; }
    void moveTo(char castle, int danger, int castleWealth);
    bool isDead() const { return hp <= 0; }
    bool hasWon() const { return position == goalCastle; }
    void printStatus() const;
};
