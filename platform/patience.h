// The lock's patience, the same on every platform: a lock another program
// holds is tried again every 50 ms, for lockPatienceSeconds at most.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "files.h"

namespace platform {

// What one try at a lock came to: decided (taken, or nothing to wait for),
// to be tried again at once (the file was replaced meanwhile), or held by
// another program.
enum class Try { decided, again, held };

// Tries until a try decides, waiting 50 ms after each try another program
// held; whileWaiting is called once, at the first wait. The patience is
// measured on a clock that is never set, so that setting the machine's
// clock meanwhile neither ends it early nor draws it out. False when it ran
// out.
template <typename Attempt>
bool tryPatiently(Attempt attempt, const std::function<void()>& whileWaiting) {
    const auto givingUp = std::chrono::steady_clock::now() + std::chrono::seconds(lockPatienceSeconds);
    bool told = false;
    while (std::chrono::steady_clock::now() < givingUp) {
        const Try tried = attempt();
        if (tried == Try::decided) return true;
        if (tried == Try::again) continue;
        if (!told) whileWaiting();
        told = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace platform
