/* Preloaded into Wine's 32-bit loader when it runs under qemu's user-mode
 * emulator. qemu takes MAP_FIXED_NOREPLACE as a mere hint and hands back some
 * other address; Wine then halves and retries each reservation down to 64 KiB,
 * which costs about a minute per process. Here the flag is honoured: the
 * range is checked against the emulated /proc/self/maps and mapped fixed. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#ifndef MAP_FIXED_NOREPLACE
#define MAP_FIXED_NOREPLACE 0x100000
#endif

static void *(*real_mmap64)(void *, size_t, int, int, int, __off64_t);

static uint64_t read_hex(const char **p)
{
    uint64_t v = 0;
    for (;; (*p)++) {
        char c = **p;
        if (c >= '0' && c <= '9')
            v = v * 16 + (uint64_t)(c - '0');
        else if (c >= 'a' && c <= 'f')
            v = v * 16 + (uint64_t)(c - 'a' + 10);
        else
            return v;
    }
}

/* 1 when the map line "start-end ..." overlaps [start, end) */
static int line_overlaps(const char *line, uint64_t start, uint64_t end)
{
    const char *p = line;
    uint64_t a = read_hex(&p);
    if (*p != '-') return 0;
    p++;
    uint64_t b = read_hex(&p);
    return a < end && start < b;
}

/* 1 when [start, end) overlaps a mapping of this process. The map is read in
 * pieces of a fixed buffer (no allocation inside mmap) until its end, a line
 * at a time: a process with many mappings has a map of any length. */
static int range_in_use(uint64_t start, uint64_t end)
{
    static char buf[1 << 16];
    int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 1;
    size_t held = 0; /* bytes of an unfinished line kept at the front */
    int used = 0;
    for (;;) {
        ssize_t r = read(fd, buf + held, sizeof buf - 1 - held);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            used = 1; /* an unreadable map: the range counts as taken */
            break;
        }
        held += (size_t)r;
        buf[held] = 0;
        char *line = buf;
        char *newline;
        while ((newline = strchr(line, '\n')) != NULL) {
            *newline = 0;
            if (line_overlaps(line, start, end)) used = 1;
            line = newline + 1;
        }
        if (used) break;
        size_t rest = held - (size_t)(line - buf);
        if (r == 0) {
            if (rest > 0 && line_overlaps(line, start, end)) used = 1;
            break;
        }
        /* a line longer than the buffer: its address part is at its front,
         * so keep just that much of it and drop the rest */
        if (rest == sizeof buf - 1) rest = 64;
        memmove(buf, line, rest);
        held = rest;
    }
    close(fd);
    return used;
}

void *mmap64(void *addr, size_t len, int prot, int flags, int fd, __off64_t off)
{
    if (!real_mmap64)
        real_mmap64 = (void *(*)(void *, size_t, int, int, int, __off64_t))dlsym(RTLD_NEXT, "mmap64");
    if (flags & MAP_FIXED_NOREPLACE) {
        uint64_t s = (uintptr_t)addr, e = s + len;
        if (e > 0x100000000ull || range_in_use(s, e)) {
            errno = EEXIST;
            return MAP_FAILED;
        }
        flags = (flags & ~MAP_FIXED_NOREPLACE) | MAP_FIXED;
    }
    return real_mmap64(addr, len, prot, flags, fd, off);
}

void *mmap(void *addr, size_t len, int prot, int flags, int fd, off_t off)
{
    return mmap64(addr, len, prot, flags, fd, off);
}
