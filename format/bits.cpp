// A file's protection bits as the pieces carry them: bit value 4 denies
// writing, 8 denies reading. On the host they are the owner's write and read
// permission; clearing write takes every write bit away, as the read-only
// attribute did, and all other mode bits stay as they were. Only a regular
// file takes the bits: an output such as /dev/null belongs to everyone. The
// time stamp is applied apart from the bits, only when the user asks.
#include "format/stuff.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/dos/rtl.h"

uint32_t getbits(const char *name)
{
    struct stat st;
    if (rtl_stat(name, &st) != 0)
        return 0;
    uint32_t bits = 0;
    if (!(st.st_mode & S_IWUSR))
        bits |= BITS_NO_WRITE;
    if (!(st.st_mode & S_IRUSR))
        bits |= BITS_NO_READ;
    return bits;
}

int setbits(const char *name, uint32_t bits, uint32_t secs)
{
    (void)secs;
    struct stat st;
    if (rtl_stat(name, &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    mode_t mode = st.st_mode & 07777;
    if (bits & BITS_NO_WRITE)
        mode &= ~(mode_t)(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    if (bits & BITS_NO_READ)
        mode &= ~(mode_t)(S_IRUSR | S_IRGRP | S_IROTH);
    else
        mode |= S_IRUSR;
    return rtl_chmod(name, mode) == 0 ? 0 : -1;
}

int settime(const char *name, uint32_t secs)
{
    struct stat st;
    if (secs == 0 || rtl_stat(name, &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = (time_t)secs;
    times[1].tv_nsec = 0;
    return rtl_utimens(name, times) == 0 ? 0 : -1;
}
