// The file services of the MS-DOS run-time library that the programs call:
// file status, open, chmod and delete on a file name. The command-line programs
// hand these host paths; the window programs switch them to DOS paths (drive
// letter, backslashes), which the DOS layer maps to host paths first (a name
// to read in its exact spelling or the only other spelling the folder has, a
// name to write or remove as written). This is
// the host side of the platform, linked by all four programs: the DOS layer
// (dos.h) reaches it only through the table below.
#pragma once

#include <sys/stat.h>
#include <cstdio>
#include <string>

// How DOS names reach host files, given by the DOS layer (dos_path.h).
struct rtl_names {
    // The host path of a name, or an empty string when it maps to nothing.
    std::string (*to_host)(const char *name);
    // The same for a file to be written or removed: its last part as written.
    std::string (*to_host_written)(const char *name);
    // With every part as written: no look-up, tried first.
    std::string (*to_host_plain)(const char *name);
    // The process is about to create, remove or rename a file at the host
    // path (for a rename, the path it gets).
    void (*changing)(const std::string &path);
    // The process has just removed (or renamed away) the host path gone and
    // created (or renamed to) made; either is empty when there is none.
    void (*changed)(const std::string &gone, const std::string &made);
};

// Set while a window program hands the services DOS paths; null while the
// names are host paths.
extern const struct rtl_names *rtl_dos_paths;

// Each fails the way the host call does, with errno set; a DOS name that
// maps to nothing fails with ENOENT.
int rtl_stat(const char *name, struct stat *st);
FILE *rtl_fopen(const char *name, const char *mode);
// open(2) on a name: a descriptor, or -1.
int rtl_open(const char *name, int flags, mode_t mode);
// rtl_open of a DOS name keeps the directory it opened in and opens the
// next name in that directory from there: the folder as it was then, even
// if it has been renamed since. Called wherever the program may have waited
// for the user (who may have swapped a disk or moved a folder), so that the
// next open finds its directory by its path again.
void rtl_forget_directory(void);
int rtl_chmod(const char *name, mode_t mode);
// utimensat(2) on a name, relative to the current directory.
int rtl_utimens(const char *name, const struct timespec times[2]);
int rtl_remove(const char *name);
// rename(2) of one name to another: the file written under to replaces what
// had that name, in one step.
int rtl_rename(const char *from, const char *to);
// The host path that writing to name reaches (for a DOS name its last part
// as written); empty, with errno ENOENT, when a DOS name maps to nothing.
std::string rtl_host_written(const char *name);
// The host path that reading name reaches (for a DOS name every part as
// written when that names a file, else as the DOS layer finds it); empty
// when it reaches no file.
std::string rtl_host_read(const char *name);
// The status of the file that writing to name would reach: a DOS name's last
// part as written (rtl_stat also finds it in another spelling, rtl_fopen
// for writing does not).
int rtl_stat_written(const char *name, struct stat *st);

// Non-zero when the host's block device (a file's st_dev) holds removable
// media, as the kernel tells it (sysfs).
int rtl_device_removable(dev_t device);

// Device and inode of a name, for telling whether two names are one file.
// Answers 0 when the name has no status.
int rtl_identity(const char *name, dev_t *dev, ino_t *ino);

// What the run-time library's start-up does before main: a standard
// descriptor (0, 1 or 2) that is closed gets /dev/null (standard output
// /dev/full), so that no file the program opens takes its place and is read
// or written as the console. And what its exit does: standard output is flushed and closed, and a write to
// it that failed, then or before (a full disk, a closed pipe), ends the
// program with status 20 and "Output error: %s\n" on standard error, so a
// report that never arrived is not a success. A standard output that was
// closed counts as one that refuses every write ("Bad file descriptor").
void rtl_open_standard_streams(void);
// Non-zero when standard output was closed as the program started.
int rtl_standard_output_closed(void);
