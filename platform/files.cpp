// What every platform's files do alike, over the lock, the read and the
// saves each platform gives.
#include <optional>
#include <string>

#include "files.h"

namespace platform {

namespace {

// Another program may make the file, or put another in its place, between
// two steps of an update; each time, the update starts again on that file.
constexpr int updatesStartedAgain = 10;

// A file that was missing, made only where nothing is there; a link to
// nothing is made through, as the shell's "> name" would.
Status makeNew(const std::string& name, const std::string& bytes) {
    const Status made = createFile(name, bytes);
    if (made.kind == Status::Kind::exists && fileState(name).state == FileState::missing)
        return replaceFile(name, bytes);
    return made;
}

// Why the lock let no update go on.
Status unlocked(const std::string& name, const FileLock& lock) {
    if (lock.state() == LockState::busy)
        return {Status::Kind::failed, "另一程序占用" + name + "已超过" + std::to_string(lockPatienceSeconds) + "秒"};
    return {Status::Kind::failed, lock.reason()};
}

}  // namespace

Status updateFile(const std::string& name, std::size_t limit, const Change& change,
                  const std::function<void()>& whileWaiting) {
    for (int start = 0; start < updatesStartedAgain; ++start) {
        FileLock lock(name, whileWaiting);
        if (!lock.allowsSave()) return unlocked(name, lock);
        const FileRead now = readFile(name, limit);
        if (now.state == FileState::readable && lock.state() == LockState::missing) continue;  // its lock first
        const std::optional<std::string> bytes = change(now);
        if (!bytes) return {};
        const Status saved = now.state == FileState::missing ? makeNew(name, *bytes) : lock.replace(*bytes);
        if (saved.kind != Status::Kind::exists && saved.kind != Status::Kind::overtaken) return saved;
    }
    return {Status::Kind::failed, "另一程序反复更改" + name};
}

}  // namespace platform
