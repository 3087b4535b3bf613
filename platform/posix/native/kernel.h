// What the file calls may ask of the kernel on a POSIX system beyond POSIX
// itself: extended attributes through a descriptor, inode flags, a rename
// that replaces nothing. The web build has its own answers (web/kernel.h).
#pragma once

#include <fcntl.h>
#include <stdio.h>
#include <sys/types.h>
#include <sys/xattr.h>
#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

#include <cerrno>

namespace platform {

// A rename over a file keeps the new text whole.
inline constexpr bool renamesReplaceWhole = true;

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

// The inode flags a user may set (chattr's d, A, S, c, C, s, u), of the fd
// into flags; false where the file system has none.
#ifdef FS_IOC_GETFLAGS
inline constexpr int userFlags =
    FS_SECRM_FL | FS_UNRM_FL | FS_COMPR_FL | FS_SYNC_FL | FS_NODUMP_FL | FS_NOATIME_FL | FS_NOCOW_FL;
inline constexpr int folderKeepsNames = FS_APPEND_FL | FS_IMMUTABLE_FL;
inline bool getFlags(int fd, int& flags) { return ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0; }
inline bool setFlags(int fd, int flags) { return ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0; }
#else
inline constexpr int userFlags = 0;
inline constexpr int folderKeepsNames = 0;
inline bool getFlags(int, int&) { return false; }
inline bool setFlags(int, int) { return false; }
#endif

// Space for size bytes set aside, the size kept: 0, or the error.
inline int reserveSpace(int fd, off_t size) {
#if defined(F_PREALLOCATE)
    fstore_t store{F_ALLOCATEALL, F_PEOFPOSMODE, 0, size, 0};
    return fcntl(fd, F_PREALLOCATE, &store) == 0 ? 0 : errno;
#elif defined(FALLOC_FL_KEEP_SIZE)
    return fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) == 0 ? 0 : errno;
#else
    (void)fd, (void)size;
    return EOPNOTSUPP;
#endif
}

// from renamed to to only where to is not there (EEXIST if it is); ENOSYS or
// EINVAL where the system or the file system cannot.
inline int renameWithoutReplacing(const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
    return renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
#else
    (void)from, (void)to;
    errno = ENOSYS;
    return -1;
#endif
}

}  // namespace platform
