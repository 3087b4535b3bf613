// What a save may ask of the browser's file system (Emscripten's, in
// memory): it lives in memory and reaches the browser's storage only when
// the page stores it, between two prompts, never in the middle of a save.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <cerrno>

namespace platform {

// No O_PATH: folders are opened for reading.
inline constexpr int folderAccess = O_RDONLY;

// A rename over a file can lose the new text (Emscripten 3.1.6), and a
// whole file never half-reaches the storage anyway: every file is written
// in place.
inline constexpr bool replaceThroughRename = false;

// No extended attributes: none to keep.
inline ssize_t listAttributes(int, char*, size_t) {
    errno = ENOTSUP;
    return -1;
}
inline ssize_t getAttribute(int, const char*, void*, size_t) { return listAttributes(0, nullptr, 0); }
inline int setAttribute(int, const char*, const void*, size_t) { return -1; }
inline int removeAttribute(int, const char*) { return -1; }

// No rename that refuses to replace, nor one that swaps.
inline int renameWithoutReplacing(int, const char*, const char*) {
    errno = ENOSYS;
    return -1;
}
inline int exchangeNames(int folder, const char* one, const char* other) {
    return renameWithoutReplacing(folder, one, other);
}

}  // namespace platform
