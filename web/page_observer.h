// The web edition's observer of Game: each thing told becomes one event for
// the page, a line of JSON (platform/web/host_interface.md), handed to tell
// as a maker, so that nothing is made where no page takes it. The bytes
// outside ASCII pass as they are: the page reads an event as GBK.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game_observer.h"
#include "routes.h"

class PageObserver : public GameObserver {
public:
    using Tell = std::function<void(const std::function<std::string()>&)>;
    explicit PageObserver(Tell tell) : tell_(std::move(tell)) {}

    bool listens() const override { return true; }
    void mapShown(const Graph& graph) override;
    void menuShown(const std::vector<MenuItem>& items) override;
    void gameStarted(const Warrior& warrior) override;
    void castleAsked(const Graph& graph, const Warrior& warrior, const std::string& open) override;
    void moved(const Warrior& warrior) override;
    void gameEnded(GameEnd how) override;
    // The search and the walk are kept until the answer is shown, which
    // tells both in one event (and makes it only where a page takes it).
    void searchStepped(const SearchStep& step, const std::vector<QueuedPair>& queue) override;
    void searched(const Search& search) override;
    void walked(const Walk& walk) override;
    void answerShown(RouteAnswer asked) override;

private:
    struct Step {
        SearchStep step;
        std::vector<QueuedPair> queue;  // after the step, as the search holds it
    };
    Tell tell_;
    std::vector<Step> steps_;
    Search search_;
    Walk walk_;
};
