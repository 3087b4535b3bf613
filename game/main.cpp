#include "game_menu.h"
#include "game_observer.h"
#include "map_loader.h"
#include "terminal.h"

int main() {
    platform::init();
    Graph g;
    readMap(g);
    GameMenu game(editionObserver());
    game.mainMenu(g);
}

/*
 * map.txt, the castle map, lives in the working folder and is read once at
 * start. Its items are separated by blanks or line ends:
 *
 *     castle count, road count
 *     one "letter wealth" pair per castle, listed A, B, C, ... in this order
 *     one "position position danger" triple per road, positions counting
 *     the castle entries from 0
 *
 * Roads go both ways. The game starts at A and is won at P, so a playable
 * map lists the 16 castles A to P. At most 100 castles; a fault in the file
 * is reported with its line, and the game goes on with what came before it.
 */
