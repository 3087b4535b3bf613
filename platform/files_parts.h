// What every platform's files share, behind files.h.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "files.h"

namespace platform {

// The file a lock was on no longer has the name; nothing of the save took
// its place.
inline Status overtakenSave() { return {Status::Kind::overtaken, "另一程序替换了该文件"}; }

// The steps an update takes (see updateFile): the platform's own, or a
// test's, which acts between them.
class HeldLock {
public:
    virtual ~HeldLock() = default;
    virtual LockState state() const = 0;
    virtual std::string reason() const = 0;
    virtual Status replace(const std::string& bytes) = 0;  // as FileLock::replace
};

class UpdateSteps {
public:
    virtual ~UpdateSteps() = default;
    virtual std::unique_ptr<HeldLock> lock(const std::string& name, const std::function<void()>& whileWaiting) = 0;
    virtual FileRead read(const std::string& name, std::size_t limit) = 0;
    virtual Status create(const std::string& name, const std::string& bytes) = 0;
    virtual Status replace(const std::string& name, const std::string& bytes) = 0;
    virtual FileState look(const std::string& name) = 0;
};

// updateFile through steps.
Status updateFile(UpdateSteps& steps, const std::string& name, std::size_t limit, const Change& change,
                  const std::function<void()>& whileWaiting);

}  // namespace platform
