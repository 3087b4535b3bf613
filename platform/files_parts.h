// What every platform's files tell alike, behind files.h.
#pragma once

#include "files.h"

namespace platform {

// The file a lock was on no longer has the name; nothing of the save took
// its place.
inline Status overtakenSave() { return {Status::Kind::overtaken, "另一程序替换了该文件"}; }

}  // namespace platform
