// The reads and the update of a list, the same on every platform over the
// calls of file_system.h, and the door files.h opens onto them.
#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "file_policy.h"
#include "text.h"

namespace platform {

namespace {

// How long a file may take to give its bytes (a FIFO's writer), or to be let
// go by another program that holds it for a moment, before it counts as
// unreadable (or unwritable): a read never waits in silence.
constexpr auto readPatience = std::chrono::seconds(1);
constexpr auto heldPause = std::chrono::milliseconds(50);

// Another program may make the file, or put another in its place, between
// two steps of an update; each time, the update starts again on that file.
constexpr int updatesStartedAgain = 10;

Status late(bool gaveSome) { return {Status::Kind::failed, gaveSome ? "一秒内没有读完" : "一秒内没有读到任何内容"}; }

bool isSeparator(char c) { return c == '/' || c == '\\'; }

Opened openToRead(FileSystem& fs, const std::string& name) {
    Opened opened = retriedWhileHeld(fs, name, Access::read, fs.open(name, Access::read, false));
    if (opened.status.kind != Status::Kind::missing) opened.status = during("打开该文件", opened.status);
    return opened;
}

// The list under its lock, as the change sees it: read only where the name
// still leads to the file locked (else exists: the update starts again).
FileRead readLocked(FileSystem& fs, const ListLock& lock, std::size_t limit) {
    if (!lock.list().status) return {lock.list().status, ""};
    const Opened opened = openToRead(fs, lock.name());
    if (opened.status.kind == Status::Kind::missing) return {{Status::Kind::exists, ""}, ""};
    if (!opened.status) return {opened.status, ""};
    const Open file(fs, opened.file);
    if (!same(fs.look(file.get()), lock.list())) return {{Status::Kind::exists, ""}, ""};
    return readOpen(fs, file.get(), limit);
}

}  // namespace

std::string folderOf(const std::string& path) {
    std::size_t end = 0;
    for (std::size_t at = 0, length; at < path.size(); at += length) {
        length = characterLength(std::string_view(path).substr(at), Charset::gbk);
        if (isSeparator(path[at])) end = at + 1;
    }
    return path.substr(0, end);
}

std::string baseOf(const std::string& path) { return path.substr(folderOf(path).size()); }

std::string cut(const std::string& name, std::size_t size) {
    std::size_t end = 0;
    for (std::size_t length; end < name.size(); end += length) {
        length = characterLength(std::string_view(name).substr(end), Charset::gbk);
        if (end + length > size) break;
    }
    return name.substr(0, end);
}

Status during(const char* step, Status status) {
    const bool failure = status.kind == Status::Kind::failed || status.kind == Status::Kind::busy;
    if (failure || status.kind == Status::Kind::unconfirmed) {
        status.reason = std::string(step) + "：" + status.reason;
        if (failure) status.kind = Status::Kind::failed;
    }
    return status;
}

bool folderKeepsNames(FileSystem& fs, const std::string& place) {
    return fs.look(folderOf(place).empty() ? "." : folderOf(place), true).keepsNames;
}

Opened retriedWhileHeld(FileSystem& fs, const std::string& name, Access access, Opened first) {
    const Time by = fs.now() + readPatience;
    for (; first.status.kind == Status::Kind::busy && fs.now() < by; first = fs.open(name, access, false))
        fs.sleep(heldPause);
    return first;
}

Status placeOf(FileSystem& fs, const std::string& name, std::string& place) {
    const Found followed = fs.look(name, true);
    if (!followed.status && followed.status.kind != Status::Kind::missing) return followed.status;
    place = name;
    for (int hops = 0; hops < 40; ++hops) {  // the kernel's own limit
        const Found found = fs.look(place, false);
        if (!found.status && found.status.kind != Status::Kind::missing) return found.status;
        if (found.kind != Found::Kind::link) return {};
        place = !found.target.empty() && isSeparator(found.target[0]) ? found.target : folderOf(place) + found.target;
    }
    return {Status::Kind::failed, "链接在查找时不断改变"};
}

FileRead readOpen(FileSystem& fs, Handle file, std::size_t limit) {
    const Time by = fs.now() + readPatience;
    std::string bytes;
    while (bytes.size() < limit) {
        const Status got = fs.read(file, bytes, limit - bytes.size(), by);
        if (got.kind == Status::Kind::missing) break;  // the end
        if (got.kind == Status::Kind::busy) return {late(!bytes.empty()), ""};
        if (!got) return {during("读取该文件", got), ""};
    }
    return {{}, std::move(bytes)};
}

FileRead readFile(FileSystem& fs, const std::string& name, std::size_t limit) {
    const Opened opened = openToRead(fs, name);
    if (!opened.status) return {opened.status, ""};
    const Open file(fs, opened.file);
    return readOpen(fs, file.get(), limit);
}

Status fileState(FileSystem& fs, const std::string& name) {
    const Opened opened = openToRead(fs, name);
    if (!opened.status) return opened.status;
    const Open file(fs, opened.file);
    std::string none;
    const Status ready = fs.read(file.get(), none, 0, fs.now() + readPatience);
    if (ready.kind == Status::Kind::busy) return late(false);
    return ready.kind == Status::Kind::failed ? during("等待该文件的内容", ready) : Status{};
}

Status replaceFile(FileSystem& fs, const std::string& name, const std::string& bytes,
                   const std::function<void()>& whileWaiting) {
    return save(fs, name, bytes, nullptr, whileWaiting);
}

Status updateFile(FileSystem& fs, const std::string& name, std::size_t limit, const Change& change,
                  const std::function<void()>& whileWaiting) {
    for (int start = 0; start < updatesStartedAgain; ++start) {
        ListLock lock(fs, name);
        if (const Status taken = lock.take(whileWaiting); !taken) return taken;
        const FileRead now = readLocked(fs, lock, limit);
        if (now.status.kind == Status::Kind::exists) continue;
        const std::optional<std::string> bytes = change(now);
        if (!bytes) return {};
        // A file that could not be read is never saved over.
        if (!now.status && now.status.kind != Status::Kind::missing) return now.status;
        const Status saved = save(fs, name, *bytes, &lock, whileWaiting);
        if (saved.kind != Status::Kind::exists) return saved;
    }
    return {Status::Kind::failed, "另一程序反复更改" + name};
}

Status fileState(const std::string& name) { return fileState(platformFileSystem(), name); }

FileRead readFile(const std::string& name, std::size_t limit) { return readFile(platformFileSystem(), name, limit); }

Status replaceFile(const std::string& name, const std::string& bytes, const std::function<void()>& whileWaiting) {
    return replaceFile(platformFileSystem(), name, bytes, whileWaiting);
}

Status updateFile(const std::string& name, std::size_t limit, const Change& change,
                  const std::function<void()>& whileWaiting) {
    return updateFile(platformFileSystem(), name, limit, change, whileWaiting);
}

}  // namespace platform
