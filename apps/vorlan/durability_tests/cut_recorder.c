/* A recorder of what a writer asks of the file system, loaded with LD_PRELOAD into a program
 * under test: every change to a file in one folder (creations, writes, truncations, renames,
 * removals) and every sync, in order, with the bytes written, so that a test can rebuild each
 * state a power cut could leave on disk. CUT_DIR names the folder (an absolute path, no
 * trailing slash); CUT_LOG the file the records go to. Records are binary:
 *   u8 kind, u64 a, u64 b, u32 name length, name, u32 second name length, second name,
 *   u64 data length, data
 * with kinds 'C' created (a = inode), 'W' write (a = inode, b = offset), 'T' truncate
 * (a = inode, b = length), 'S' sync of a file (a = inode), 'D' sync of the folder, 'R' rename
 * (name, second name), 'U' unlink (name). Names are relative to the folder. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#define MAX_FDS 4096

static int (*real_open)(const char*, int, ...);
static int (*real_openat)(int, const char*, int, ...);
static ssize_t (*real_write)(int, const void*, size_t);
static ssize_t (*real_pwrite)(int, const void*, size_t, off_t);
static ssize_t (*real_pwrite64)(int, const void*, size_t, off64_t);
static int (*real_ftruncate)(int, off_t);
static int (*real_ftruncate64)(int, off64_t);
static int (*real_fsync)(int);
static int (*real_fdatasync)(int);
static int (*real_rename)(const char*, const char*);
static int (*real_renameat)(int, const char*, int, const char*);
static int (*real_renameat2)(int, const char*, int, const char*, unsigned);
static int (*real_unlink)(const char*);
static int (*real_unlinkat)(int, const char*, int);
static int (*real_close)(int);
static int (*real_mkstemp)(char*);
static int (*real_mkostemp)(char*, int);

static int log_fd = -1;
static char folder[4096];
static size_t folder_len;
/* Per descriptor: 0 untracked, 1 a file of the folder (inode in `inodes`), 2 the folder. */
static unsigned char kinds[MAX_FDS];
static uint64_t inodes[MAX_FDS];

static void load(void) {
  if (real_open) return;
  real_open = dlsym(RTLD_NEXT, "open");
  real_openat = dlsym(RTLD_NEXT, "openat");
  real_write = dlsym(RTLD_NEXT, "write");
  real_pwrite = dlsym(RTLD_NEXT, "pwrite");
  real_pwrite64 = dlsym(RTLD_NEXT, "pwrite64");
  real_ftruncate = dlsym(RTLD_NEXT, "ftruncate");
  real_ftruncate64 = dlsym(RTLD_NEXT, "ftruncate64");
  real_fsync = dlsym(RTLD_NEXT, "fsync");
  real_fdatasync = dlsym(RTLD_NEXT, "fdatasync");
  real_rename = dlsym(RTLD_NEXT, "rename");
  real_renameat = dlsym(RTLD_NEXT, "renameat");
  real_renameat2 = dlsym(RTLD_NEXT, "renameat2");
  real_unlink = dlsym(RTLD_NEXT, "unlink");
  real_unlinkat = dlsym(RTLD_NEXT, "unlinkat");
  real_close = dlsym(RTLD_NEXT, "close");
  real_mkstemp = dlsym(RTLD_NEXT, "mkstemp");
  real_mkostemp = dlsym(RTLD_NEXT, "mkostemp");
  const char* dir = getenv("CUT_DIR");
  const char* log = getenv("CUT_LOG");
  if (!dir || !log || strlen(dir) >= sizeof folder) return;
  strcpy(folder, dir);
  folder_len = strlen(folder);
  log_fd = real_open(log, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

static void put(const void* data, size_t n) {
  const char* at = data;
  while (n > 0) {
    const ssize_t done = real_write(log_fd, at, n);
    if (done <= 0) {
      if (done < 0 && errno == EINTR) continue;
      abort();
    }
    at += done;
    n -= (size_t)done;
  }
}

static void record(char kind, uint64_t a, uint64_t b, const char* name, const char* second,
                   const void* data, uint64_t length) {
  if (log_fd < 0) return;
  const int saved = errno;
  const uint32_t n1 = name ? (uint32_t)strlen(name) : 0, n2 = second ? (uint32_t)strlen(second) : 0;
  put(&kind, 1);
  put(&a, 8);
  put(&b, 8);
  put(&n1, 4);
  if (n1) put(name, n1);
  put(&n2, 4);
  if (n2) put(second, n2);
  put(&length, 8);
  if (length) put(data, length);
  errno = saved;
}

/* The name inside the folder of an absolute path there, else NULL; "" for the folder itself. */
static const char* inside(const char* path) {
  if (log_fd < 0 || !path || strncmp(path, folder, folder_len) != 0) return NULL;
  if (path[folder_len] == '\0') return "";
  if (path[folder_len] != '/' || strchr(path + folder_len + 1, '/')) return NULL;
  return path + folder_len + 1;
}

/* The name inside the folder of a path taken relative to `dir`: an absolute path there, or a
 * plain name relative to the folder itself opened; else NULL. */
static const char* inside_at(int dir, const char* path) {
  if (dir == AT_FDCWD || (path && path[0] == '/')) return inside(path);
  if (log_fd < 0 || !path || !*path || strchr(path, '/')) return NULL;
  return dir >= 0 && dir < MAX_FDS && kinds[dir] == 2 ? path : NULL;
}

static int opened_as(int fd, const char* name, int flags, int existed) {
  if (fd < 0 || fd >= MAX_FDS) return fd;
  kinds[fd] = 0;
  if (!name) return fd;
  if (*name == '\0') {
    kinds[fd] = 2;
    return fd;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return fd;
  kinds[fd] = 1;
  inodes[fd] = (uint64_t)st.st_ino;
  if (!existed)
    record('C', inodes[fd], 0, name, NULL, NULL, 0);
  else if ((flags & O_TRUNC) && (flags & O_ACCMODE) != O_RDONLY)
    record('T', inodes[fd], 0, NULL, NULL, NULL, 0);
  return fd;
}

static int opened(int fd, const char* path, int flags, int existed) {
  return opened_as(fd, inside(path), flags, existed);
}

static int exists_at(int dir, const char* path) {
  struct stat st;
  return fstatat(dir, path, &st, 0) == 0;
}

/* Every open goes through here: relative to `dir` (AT_FDCWD for open and open64). */
static int open_at(int dir, const char* path, int flags, mode_t mode) {
  load();
  const char* name = inside_at(dir, path);
  const int existed = name ? exists_at(dir, path) : 1;
  const int fd = real_openat(dir, path, flags, mode);
  return name ? opened_as(fd, name, flags, existed) : fd;
}

/* The mode argument is there only when the flags create a file. */
#define MODE_AFTER(flags, mode)                                        \
  do {                                                                 \
    va_list args;                                                      \
    va_start(args, flags);                                             \
    mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, mode_t) : 0; \
    va_end(args);                                                      \
  } while (0)

int open(const char* path, int flags, ...) {
  mode_t mode;
  MODE_AFTER(flags, mode);
  return open_at(AT_FDCWD, path, flags, mode);
}
int open64(const char* path, int flags, ...) {
  mode_t mode;
  MODE_AFTER(flags, mode);
  return open_at(AT_FDCWD, path, flags, mode);
}
int openat(int dir, const char* path, int flags, ...) {
  mode_t mode;
  MODE_AFTER(flags, mode);
  return open_at(dir, path, flags, mode);
}
int openat64(int dir, const char* path, int flags, ...) {
  mode_t mode;
  MODE_AFTER(flags, mode);
  return open_at(dir, path, flags, mode);
}

static int tracked(int fd) {
  return fd >= 0 && fd < MAX_FDS && kinds[fd] == 1;
}

ssize_t write(int fd, const void* data, size_t n) {
  load();
  if (!tracked(fd)) return real_write(fd, data, n);
  const off_t at = lseek(fd, 0, SEEK_CUR);
  const ssize_t done = real_write(fd, data, n);
  if (done > 0) record('W', inodes[fd], (uint64_t)at, NULL, NULL, data, (uint64_t)done);
  return done;
}
ssize_t pwrite(int fd, const void* data, size_t n, off_t at) {
  load();
  const ssize_t done = real_pwrite(fd, data, n, at);
  if (tracked(fd) && done > 0)
    record('W', inodes[fd], (uint64_t)at, NULL, NULL, data, (uint64_t)done);
  return done;
}
ssize_t pwrite64(int fd, const void* data, size_t n, off64_t at) {
  load();
  const ssize_t done = real_pwrite64(fd, data, n, at);
  if (tracked(fd) && done > 0)
    record('W', inodes[fd], (uint64_t)at, NULL, NULL, data, (uint64_t)done);
  return done;
}
int ftruncate(int fd, off_t length) {
  load();
  const int done = real_ftruncate(fd, length);
  if (tracked(fd) && done == 0) record('T', inodes[fd], (uint64_t)length, NULL, NULL, NULL, 0);
  return done;
}
int ftruncate64(int fd, off64_t length) {
  load();
  const int done = real_ftruncate64(fd, length);
  if (tracked(fd) && done == 0) record('T', inodes[fd], (uint64_t)length, NULL, NULL, NULL, 0);
  return done;
}

static void synced(int fd) {
  if (fd < 0 || fd >= MAX_FDS) return;
  if (kinds[fd] == 1) record('S', inodes[fd], 0, NULL, NULL, NULL, 0);
  if (kinds[fd] == 2) record('D', 0, 0, NULL, NULL, NULL, 0);
}
int fsync(int fd) {
  load();
  const int done = real_fsync(fd);
  if (done == 0) synced(fd);
  return done;
}
int fdatasync(int fd) {
  load();
  const int done = real_fdatasync(fd);
  if (done == 0) synced(fd);
  return done;
}

static void renamed(int d1, const char* from, int d2, const char* to) {
  const char* a = inside_at(d1, from);
  const char* b = inside_at(d2, to);
  if (a && b && *a && *b) record('R', 0, 0, a, b, NULL, 0);
}
int rename(const char* from, const char* to) {
  load();
  const int done = real_rename(from, to);
  if (done == 0) renamed(AT_FDCWD, from, AT_FDCWD, to);
  return done;
}
int renameat(int d1, const char* from, int d2, const char* to) {
  load();
  const int done = real_renameat(d1, from, d2, to);
  if (done == 0) renamed(d1, from, d2, to);
  return done;
}
int renameat2(int d1, const char* from, int d2, const char* to, unsigned flags) {
  load();
  const int done = real_renameat2(d1, from, d2, to, flags);
  if (done == 0) renamed(d1, from, d2, to);
  return done;
}
int unlink(const char* path) {
  load();
  const int done = real_unlink(path);
  const char* name = inside(path);
  if (done == 0 && name && *name) record('U', 0, 0, name, NULL, NULL, 0);
  return done;
}
int unlinkat(int dir, const char* path, int flags) {
  load();
  const int done = real_unlinkat(dir, path, flags);
  const char* name = inside_at(dir, path);
  if (done == 0 && name && *name) record('U', 0, 0, name, NULL, NULL, 0);
  return done;
}
int close(int fd) {
  load();
  if (fd >= 0 && fd < MAX_FDS) kinds[fd] = 0;
  return real_close(fd);
}

/* The C library makes these files without going through open(). */
int mkstemp(char* pattern) {
  load();
  return opened(real_mkstemp(pattern), pattern, O_CREAT, 0);
}
int mkstemp64(char* pattern) {
  load();
  return opened(real_mkstemp(pattern), pattern, O_CREAT, 0);
}
int mkostemp(char* pattern, int flags) {
  load();
  return opened(real_mkostemp(pattern, flags), pattern, O_CREAT | flags, 0);
}
