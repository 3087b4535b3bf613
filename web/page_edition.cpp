#include "game_observer.h"
#include "page_observer.h"
#include "terminal.h"

// The web edition's Game tells its page.
GameObserver& editionObserver() {
    static PageObserver page(platform::tellPage);
    return page;
}
