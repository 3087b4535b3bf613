// What the file calls may ask of the browser's file system (Emscripten's, in
// memory): it reaches the browser's storage only when the page stores it,
// between two prompts, never in the middle of a save.
#pragma once

#include <sys/types.h>

#include <cerrno>

namespace platform {

// A rename over a file can lose the new text (Emscripten 3.1.6): the rename
// is refused, and every file is written in place.
inline constexpr bool renamesReplaceWhole = false;

// No extended attributes, no inode flags: none to keep.
inline ssize_t listAttributes(int, char*, size_t) {
    errno = ENOTSUP;
    return -1;
}
inline ssize_t getAttribute(int, const char*, void*, size_t) { return listAttributes(0, nullptr, 0); }
inline int setAttribute(int, const char*, const void*, size_t) { return -1; }
inline int removeAttribute(int, const char*) { return -1; }
inline constexpr int userFlags = 0;
inline constexpr int folderKeepsNames = 0;
inline bool getFlags(int, int&) { return false; }
inline bool setFlags(int, int) { return false; }
inline int reserveSpace(int, off_t) { return EOPNOTSUPP; }

inline int renameWithoutReplacing(const char*, const char*) {
    errno = ENOSYS;
    return -1;
}

}  // namespace platform
