/*
 * Turns the game's notices into JSON text: small helpers write strings, numbers and arrays, and
 * the observer's methods join them into one object per event. Most methods hand their event to
 * tell_ at once as a lambda. The search steps, the search result and the walk are only stored as
 * they come, and answerShown joins them into a single "routes" event. They therefore have to
 * arrive before the answer they belong to.
 */
#include "page_observer.h"

#include <algorithm>
#include <string>

#include "warrior.h"

namespace {

std::string quoted(const std::string& text) {
    std::string json = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') json += '\\';
        if (static_cast<unsigned char>(c) < 0x20) {
            static const char hex[] = "0123456789abcdef";
            json += "\\u00";
            json += hex[(c >> 4) & 0xf];
            json += hex[c & 0xf];
        } else {
            json += c;
        }
    }
    return json + '"';
}

std::string quoted(char letter) { return quoted(std::string(1, letter)); }

std::string number(long long value) { return std::to_string(value); }

// items as a JSON array, each written by each(item).
template <typename Items, typename Each>
std::string list(const Items& items, Each each) {
    // A length above 1 means an item already follows the bracket, so the comma goes before every
    // item but the first; no items gives "[]".
    std::string json = "[";
    for (const auto& item : items) {
        if (json.size() > 1) json += ',';
        json += each(item);
    }
    return json + ']';
}

// fields is a run of finished JSON members without braces; when it is empty the comma before it is
// left out too.
std::string event(const char* name, const std::string& fields) {
    return "{\"event\":" + quoted(name) + (fields.empty() ? "" : "," + fields) + "}";
}

std::string warriorFields(const Warrior& warrior) {
    return "\"at\":" + quoted(warrior.position) + ",\"hp\":" + number(warrior.hp) +
           ",\"wealth\":" + number(warrior.wealth);
}

std::string pairJson(const QueuedPair& pair) {
    return "[" + number(pair.total) + "," + quoted(pair.castle) + "," + quoted(pair.from) + "]";
}

std::string wealthOf(const std::vector<std::pair<char, int>>& castles) {
    return list(castles,
                [](const std::pair<char, int>& c) { return "[" + quoted(c.first) + "," + number(c.second) + "]"; });
}

// Both tables are indexed by the enum's numeric value, so their order must follow the declarations
// of GameEnd and RouteAnswer.
const char* const endWords[] = {"won", "lost", "stuck"};
const char* const answerWords[] = {"bestHp", "bestWealth"};

}  // namespace

void PageObserver::mapShown(const Graph& graph) {
    // The maker captures by reference, here and in the other methods, so tell_ must run it before
    // returning or not at all.
    tell_([&] {
        std::string castles = "[", roads = "[";
        // k is the castle's position in adjacency's iteration order, which shownWealth takes; it
        // advances for a castle without roads too.
        std::size_t k = 0;
        for (const auto& [c, edges] : graph.adjacency) {
            castles += (k ? "," : "") + std::string("[") + quoted(c) + "," + number(graph.shownWealth(k)) + "]";
            ++k;
            for (const Edge& e : edges) {
                if (e.to < c) continue;  // listed from the other end
                // The comma depends on the text so far, not on k, because the first castles may
                // add no road. A road A-B is written while c is A and skipped while c is B.
                roads += (roads.size() > 1 ? "," : "") + std::string("[") + quoted(c) + "," + quoted(e.to) + "," +
                         number(e.danger) + "]";
            }
        }
        return event("map", "\"castles\":" + castles + "],\"roads\":" + roads + "],\"start\":" + quoted(startCastle) +
                                ",\"goal\":" + quoted(goalCastle));
    });
}

void PageObserver::menuShown(const std::vector<MenuItem>& items) {
    tell_([&] {
        return event("menu", "\"items\":" + list(items, [](const MenuItem& item) {
                                 return "[" + quoted(item.key) + "," + quoted(item.words) + "]";
                             }));
    });
}

void PageObserver::gameStarted(const Warrior& warrior) {
    tell_([&] { return event("game", warriorFields(warrior)); });
}

void PageObserver::castleAsked(const Graph& graph, const Warrior& warrior, const std::string& open) {
    tell_([&] {
        return event("ask", warriorFields(warrior) + ",\"open\":" + list(open, [&](char to) {
                                return "[" + quoted(to) + "," + number(graph.getDanger(warrior.position, to)) + "]";
                            }));
    });
}

void PageObserver::moved(const Warrior& warrior) {
    tell_([&] { return event("move", warriorFields(warrior)); });
}

void PageObserver::gameEnded(GameEnd how) {
    tell_([&] { return event("end", "\"how\":" + quoted(endWords[static_cast<int>(how)])); });
}

void PageObserver::searchStepped(const SearchStep& step, const std::vector<QueuedPair>& queue) {
    // Stores a copy of the whole queue with the step, so later pushes and pops in the search don't
    // change what is reported.
    steps_.push_back({step, queue});
}

void PageObserver::searched(const Search& search) { search_ = search; }

void PageObserver::walked(const Walk& walk) { walk_ = walk; }

namespace {

// The queue in the order its pairs will leave it.
std::vector<QueuedPair> leavingOrder(std::vector<QueuedPair> queue) {
    // Swapping the operands of > sorts ascending: the smallest pair comes first. The vector is
    // taken by value, so the stored queue keeps its order.
    std::sort(queue.begin(), queue.end(), [](const QueuedPair& a, const QueuedPair& b) { return b > a; });
    return queue;
}

std::string stepJson(const SearchStep& step, const std::vector<QueuedPair>& queue) {
    const QueuedPair& taken = step.taken;
    return "{\"total\":" + number(taken.total) + ",\"castle\":" + quoted(taken.castle) +
           ",\"from\":" + quoted(taken.from) + ",\"settles\":" + (step.settles ? "true" : "false") +
           ",\"pushed\":" + list(step.pushed, pairJson) + ",\"queue\":" + list(leavingOrder(queue), pairJson) + "}";
}

std::string reachedJson(const Reached& castle) {
    // An unreached castle carries its name alone; the absence of "total" is what marks it.
    if (!castle.reached) return "{\"castle\":" + quoted(castle.castle) + "}";
    return "{\"castle\":" + quoted(castle.castle) + ",\"total\":" + number(castle.total) +
           ",\"hp\":" + number(startHp - castle.total) + ",\"path\":" + quoted(castle.path) + "}";
}

std::string walkStepJson(const WalkStep& step) {
    return "{\"compared\":" + wealthOf(step.compared) + ",\"to\":" + quoted(step.to) +
           ",\"danger\":" + (step.road ? number(step.danger) : "null") + ",\"spent\":" + number(step.spent) +
           ",\"hp\":" + number(step.hp) + "}";
}

std::string walkJson(const Walk& walk) {
    return "{\"start\":" + quoted(startCastle) + ",\"hp\":" + number(startHp) +
           ",\"steps\":" + list(walk.steps, walkStepJson) + ",\"total\":" + number(walk.total) +
           ",\"reachesO\":" + (walk.reachesO ? "true" : "false") +
           ",\"comparedAtTheEnd\":" + wealthOf(walk.comparedAtTheEnd) +
           ",\"wouldRepeat\":" + (walk.wouldRepeat ? quoted(*walk.wouldRepeat) : "null") +
           ",\"diesAt\":" + (walk.diesAt ? quoted(*walk.diesAt) : "null") + "}";
}

}  // namespace

void PageObserver::answerShown(RouteAnswer asked) {
    tell_([&] {
        const std::string steps = list(steps_, [](const Step& s) { return stepJson(s.step, s.queue); });
        const std::string search = "{\"steps\":" + steps + ",\"castles\":" + list(search_.castles, reachedJson) + "}";
        return event("routes", "\"asked\":" + quoted(answerWords[static_cast<int>(asked)]) + ",\"bestHp\":" + search +
                                   ",\"bestWealth\":" + walkJson(walk_));
    });
    // Cleared outside the maker, so the steps go even when no event was made; otherwise the next
    // answer would list them again. search_ and walk_ are simply overwritten next time.
    steps_.clear();
}
