// Another bookstore in the middle of an update, as the lock rows need it:
// its update runs on a thread of its own and holds its lock until let go.
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "files_faults.h"

namespace files_faults {

Taken holdAsUpdating(const std::string& name) {
    auto letGo = std::make_shared<std::promise<void>>();
    std::promise<bool> took;
    std::future<bool> taken = took.get_future();
    auto updating = std::make_shared<std::thread>([&took, name, released = letGo->get_future()]() mutable {
        bool held = false;
        const auto hold = [&](const platform::FileRead&) -> std::optional<std::string> {
            held = true;
            took.set_value(true);
            released.wait();
            return std::nullopt;
        };
        platform::updateFile(name, std::size_t{1} << 20, hold, [] {});
        if (!held) took.set_value(false);
    });
    if (!taken.get()) {
        updating->join();
        return nullptr;
    }
    return std::shared_ptr<void>(updating.get(), [letGo, updating](void*) {
        letGo->set_value();
        updating->join();
    });
}

}  // namespace files_faults
