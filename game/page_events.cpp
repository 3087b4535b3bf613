/*
 * Turns the game's state into one-line JSON events for the page. Every tell function hands
 * platform::tellPage a callable that builds the text, so nothing is put together until tellPage
 * calls it. The callables capture by reference and are valid only until the tell function returns.
 * Small helpers build the pieces as text: quoted and number write values, list joins them into
 * arrays, and event wraps the fields in an object with the event's name.
 */
#include "page_events.h"

#include <string>

#include "terminal.h"
#include "warrior.h"

namespace {

// A castle's letter or the program's words as a JSON string; bytes outside
// ASCII pass as they are (the page reads the line as GBK).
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

// items as a JSON array, each written by each(item).
template <typename Items, typename Each>
std::string list(const Items& items, Each each) {
    std::string json = "[";
    for (const auto& item : items) {
        // The opening bracket alone is size 1, so a longer text means that an item came before; no
        // items give [].
        if (json.size() > 1) json += ',';
        json += each(item);
    }
    return json + ']';
}

std::string event(const char* name, const std::string& fields) {
    // fields is finished JSON without its braces; when it is empty, the comma is left out too.
    return "{\"event\":" + quoted(name) + (fields.empty() ? "" : "," + fields) + "}";
}

std::string number(long long value) { return std::to_string(value); }

std::string warriorFields(const Warrior& warrior) {
    return "\"at\":" + quoted(warrior.position) + ",\"hp\":" + number(warrior.hp) +
           ",\"wealth\":" + number(warrior.wealth);
}

}  // namespace

void tellMap(const Graph& graph) {
    platform::tellPage([&] {
        std::string castles = "[", roads = "[";
        std::size_t k = 0;
        for (const auto& [c, edges] : graph.adjacency) {
            // k follows letter order as in printGraph, so the page shows the same wealth as the
            // terminal.
            castles += (k ? "," : "") + std::string("[") + quoted(c) + "," + number(graph.shownWealth(k)) + "]";
            ++k;
            for (const Edge& e : edges) {
                // A road lies in both castles' sets: A-B is listed while c is A and skipped while
                // c is B, because 'A' < 'B'.
                if (e.to < c) continue;  // listed from the other end
                roads += (roads.size() > 1 ? "," : "") + std::string("[") + quoted(c) + "," + quoted(e.to) + "," +
                         number(e.danger) + "]";
            }
        }
        return event("map", "\"castles\":" + castles + "],\"roads\":" + roads + "],\"start\":" + quoted(startCastle) +
                                ",\"goal\":" + quoted(goalCastle));
    });
}

void tellMenu(const std::vector<MenuItem>& items) {
    platform::tellPage([&] {
        return event("menu", "\"items\":" + list(items, [](const MenuItem& item) {
                                 return "[" + quoted(item.key) + "," + quoted(item.words) + "]";
                             }));
    });
}

void tellGameStart(const Warrior& warrior) {
    platform::tellPage([&] { return event("game", warriorFields(warrior)); });
}

void tellAskCastle(const Graph& graph, const Warrior& warrior, const std::string& open) {
    platform::tellPage([&] {
        // Each letter of open is paired with the danger of the road from the warrior's castle, -1
        // if there is none.
        return event("ask", warriorFields(warrior) + ",\"open\":" + list(open, [&](char to) {
                                return "[" + quoted(to) + "," + number(graph.getDanger(warrior.position, to)) + "]";
                            }));
    });
}

void tellMove(const Warrior& warrior) {
    platform::tellPage([&] { return event("move", warriorFields(warrior)); });
}

void tellGameEnd(const char* how) {
    platform::tellPage([&] { return event("end", "\"how\":" + quoted(how)); });
}

namespace {

std::string searchJson(const Search& search) {
    const std::string steps = list(search.steps, [](const SearchStep& step) {
        return "{\"total\":" + number(step.total) + ",\"castle\":" + quoted(step.castle) +
               ",\"from\":" + quoted(step.from) + ",\"settles\":" + (step.settles ? "true" : "false") + ",\"pushed\":" +
               list(step.pushed,
                    [](const std::pair<long long, char>& pair) {
                        return "[" + number(pair.first) + "," + quoted(pair.second) + "]";
                    }) +
               "}";
    });
    const std::string castles = list(search.castles, [](const Reached& castle) {
        // A castle not reached has its letter alone, so a reader cannot count on total, hp or
        // path. For the others hp is not held at 0: a total above startHp gives a negative number.
        if (!castle.reached) return "{\"castle\":" + quoted(castle.castle) + "}";
        return "{\"castle\":" + quoted(castle.castle) + ",\"total\":" + number(castle.total) +
               ",\"hp\":" + number(startHp - castle.total) + ",\"path\":" + quoted(castle.path) + "}";
    });
    return "{\"steps\":" + steps + ",\"castles\":" + castles + "}";
}

std::string walkJson(const Walk& walk) {
    const std::string steps = list(walk.steps, [](const WalkStep& step) {
        // danger is null where the step has no road, which keeps it distinct from a road of danger
        // 0.
        return "{\"to\":" + quoted(step.to) + ",\"danger\":" + (step.road ? number(step.danger) : "null") +
               ",\"spent\":" + number(step.spent) + ",\"hp\":" + number(step.hp) + "}";
    });
    return "{\"start\":" + quoted(startCastle) + ",\"hp\":" + number(startHp) + ",\"steps\":" + steps +
           ",\"total\":" + number(walk.total) + ",\"reachesO\":" + (walk.reachesO ? "true" : "false") +
           ",\"diesAt\":" + (walk.diesAt ? quoted(*walk.diesAt) : "null") + "}";
}

}  // namespace

void tellRouteAnswers(const char* asked, const std::function<Search()>& search, const std::function<Walk()>& walk) {
    platform::tellPage([&] {
        // Both answers are sent whichever was asked for. The language does not fix which of search
        // and walk runs first, so neither may rely on the other.
        return event("routes", "\"asked\":" + quoted(asked) + ",\"bestHp\":" + searchJson(search()) +
                                   ",\"bestWealth\":" + walkJson(walk()));
    });
}
