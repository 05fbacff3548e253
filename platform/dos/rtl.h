// The file services of the MS-DOS run-time library that the programs call:
// file status, open, chmod and delete on a file name. The command-line programs
// hand these host paths; the window programs switch them to DOS paths (drive
// letter, backslashes), which the DOS layer maps to host paths first: a name
// to read in its exact spelling or the only other spelling the folder has,
// a name to write (or remove) as written.
#pragma once

#include <sys/stat.h>
#include <cstdio>

// Non-zero once a window program has switched the services to DOS paths.
extern int rtl_dos_paths;

int rtl_stat(const char *name, struct stat *st);
FILE *rtl_fopen(const char *name, const char *mode);
// open(2) on a name: a descriptor, or -1 with errno set.
int rtl_open(const char *name, int flags, mode_t mode);
int rtl_chmod(const char *name, mode_t mode);
int rtl_remove(const char *name);
// The status of the file that writing to name would reach: a DOS name's last
// part as written (rtl_stat also finds it in another spelling, rtl_fopen
// for writing does not).
int rtl_stat_written(const char *name, struct stat *st);

// Device and inode of a name, for telling whether two names are one file.
// Answers 0 when the name has no status.
int rtl_identity(const char *name, dev_t *dev, ino_t *ino);

// What the run-time library's start-up does before main: a standard
// descriptor (0, 1 or 2) that is closed gets /dev/null, so that no file the
// program opens takes its place and is read or written as the console.
void rtl_open_standard_streams(void);
