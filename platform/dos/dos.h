// The MS-DOS services of the window programs on the host: drive letters
// mapped to host directories by a drive table, one current drive and a
// current directory per drive, the DOS form of the current directory, and
// the removable-media query of interrupt 21h. DOS paths (drive letter,
// colon, backslashes) reach host files through dos_to_host (dos_path.h);
// the file calls of rtl.h take DOS paths once rtl_dos_paths is set.
//
// The drive table comes from the environment variable KERFA_DRIVES, e.g.
//   KERFA_DRIVES='A=/media/floppy,removable;C=/;D=/srv/data'
// entries separated by ';', each a letter, '=', a host directory and an
// optional ",removable" or ",fixed". Without it, C: is the host's root. The
// start drive and directory are those of the host's current directory (the
// drive whose host directory is the longest prefix of it).
#pragma once

// Drives are numbered as in DOS: 1 is A, 2 is B, 3 is C.

// Makes `drive` current. 0 on success, -1 when the drive is not in the table.
int dos_chdrive(int drive);
// The current drive.
int dos_getdrive(void);
// Changes the current directory of the path's drive (the current drive when
// the path names none; the current drive stays as it is). A path may be
// absolute (C:\SUB, \SUB) or relative (SUB, ..). 0 on success, -1 when the
// directory does not exist.
int dos_chdir(const char *path);
// The current directory of the current drive in the DOS form: upper-case
// letter, colon, backslash and the path below the root, no trailing
// backslash except at a root (C:\, C:\DIR\SUB). Fills `buffer` (size bytes
// including the terminating zero) and answers it, or null when the
// directory does not fit.
char *dos_getcwd(char *buffer, int size);

// The host's spelling of a name in the current directory: the name itself
// when a file or directory of that spelling exists, else the only one that
// equals it without regard to case. 1 with found (size bytes) filled; 0 when
// there is none, when there are several (two names that differ only in case
// are two files, and neither is the one asked for) or it does not fit.
int dos_find_name(const char *name, char *found, int size);

// 1: the host's names have case, as on Linux, so the window programs take a
// typed name as typed instead of folding it to one case.
int dos_names_have_case(void);

// Makes the drive whose host directory holds host_dir (a host path,
// absolute or relative to the host's current directory) current, with the
// rest of the path as that drive's current directory: how a window program
// started on a host file enters its folder. 0, with nothing changed, when
// the directory does not exist or no drive of the table holds it.
int dos_enter_host_dir(const char *host_dir);

// Registers for intdos, the way the DOS compilers' <dos.h> lays them out:
// the byte view overlays the word view, AL the low byte of AX and so on, on
// a host of either byte order. intdos reads whichever view was filled.
struct DOS_WORDREGS {
    unsigned short ax, bx, cx, dx, si, di, cflag;
};
struct DOS_BYTEREGS {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    unsigned char ah, al, bh, bl, ch, cl, dh, dl;
#else
    unsigned char al, ah, bl, bh, cl, ch, dl, dh;
#endif
};
union REGS {
    struct DOS_WORDREGS x;
    struct DOS_BYTEREGS h;
};

// Interrupt 21h. Implemented: function 44h subfunction 08h (AX = 4408h,
// BL = drive, 0 for the current one): AX = 0 for removable media, 1 for
// fixed; an unknown drive sets the carry flag with AX = 0Fh. Anything else
// sets the carry flag with AX = 01h (invalid function). Answers AX.
int intdos(union REGS *in, union REGS *out);

// Reloads the drive table and the start directory from the environment,
// or from the given table text and start directory (a host path) when they
// are not null. For tests and for the process entry. 1 on success, 0 when
// the table cannot be read (no drive, or a host directory that is missing).
int dos_reset(const char *table, const char *start_dir);
