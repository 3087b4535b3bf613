// What a save may ask of the kernel on a POSIX system: a folder opened
// for search alone, renames, extended attributes, a rename that replaces
// nothing, a swap of two names. The web edition has its own answers (web/file_system.h).
#pragma once

#include <fcntl.h>
#include <stdio.h>
#include <sys/types.h>
#include <sys/xattr.h>

#include <cerrno>

namespace platform {

// Where the system has O_PATH, a folder needs no read permission for a
// save in it, only search.
#ifdef O_PATH
inline constexpr int folderAccess = O_PATH;
#else
inline constexpr int folderAccess = O_RDONLY;
#endif

// A temporary file renamed over the old one replaces it whole.
inline constexpr bool replaceThroughRename = true;

// The extended attributes of a file, POSIX ACLs among them, through its fd.
#ifdef __APPLE__
inline ssize_t listAttributes(int fd, char* names, size_t size) { return flistxattr(fd, names, size, 0); }
inline ssize_t getAttribute(int fd, const char* name, void* value, size_t size) {
    return fgetxattr(fd, name, value, size, 0, 0);
}
inline int setAttribute(int fd, const char* name, const void* value, size_t size) {
    return fsetxattr(fd, name, value, size, 0, 0);
}
inline int removeAttribute(int fd, const char* name) { return fremovexattr(fd, name, 0); }
#else
inline ssize_t listAttributes(int fd, char* names, size_t size) { return flistxattr(fd, names, size); }
inline ssize_t getAttribute(int fd, const char* name, void* value, size_t size) {
    return fgetxattr(fd, name, value, size);
}
inline int setAttribute(int fd, const char* name, const void* value, size_t size) {
    return fsetxattr(fd, name, value, size, 0);
}
inline int removeAttribute(int fd, const char* name) { return fremovexattr(fd, name); }
#endif

// from renamed to to in folder only where to is not there (EEXIST if it
// is); ENOSYS or EINVAL where the system or the file system cannot.
inline int renameWithoutReplacing(int folder, const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
    return renameat2(folder, from, folder, to, RENAME_NOREPLACE);
#else
    (void)folder, (void)from, (void)to;
    errno = ENOSYS;
    return -1;
#endif
}

// The two names in folder swapped, each file under the other's name at
// once; ENOSYS or EINVAL where the system or the file system cannot.
inline int exchangeNames(int folder, const char* one, const char* other) {
#ifdef RENAME_EXCHANGE
    return renameat2(folder, one, folder, other, RENAME_EXCHANGE);
#else
    (void)folder, (void)one, (void)other;
    errno = ENOSYS;
    return -1;
#endif
}

}  // namespace platform
