#include "game_observer.h"

// Natively no one follows the game.
GameObserver& editionObserver() {
    static GameObserver none;
    return none;
}
