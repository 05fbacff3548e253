// The support module shared by every program: big-endian numbers in byte
// buffers, the data checksum, the one transfer buffer of a run, thin wrappers
// over buffered file streams, a file's protection bits, the file-name check and
// the console disk prompt. It keeps no state but the transfer buffer's globals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/common/utf8_char.h"

// The transfer buffer of the run: null until get_buffers succeeds.
extern uint8_t *filebuffer;
// The most bytes moved through filebuffer at once: at most 32767.
extern int32_t buffersize;

// Where get_buffers takes its block from and gives it back: the C heap by
// default, the local heap in the window programs.
extern void *(*buffer_alloc)(uint32_t size);
extern void (*buffer_free)(void *block);

uint32_t getlong(const uint8_t *bytes);
void putlong(uint8_t *bytes, uint32_t value);
uint32_t sumof(const uint8_t *bytes, uint32_t count);

// Tries min(wanted, 32768) bytes, halving while above 512; 1 when a buffer was had.
int get_buffers(uint32_t wanted);
// Releases the transfer buffer (if any) and resets both globals.
void free_buffers(void);
// The bytes filebuffer holds, which may be one more than buffersize; 0 without one.
uint32_t buffer_capacity(void);

// Opens "wb" when write is non-zero, "rb" otherwise; null on failure.
FILE *fileopen(const char *name, int write);
uint32_t fileread(void *buffer, uint16_t size, uint16_t count, FILE *stream);
uint32_t filewrite(const void *buffer, uint16_t size, uint16_t count, FILE *stream);
int fileclose(FILE *stream);
// 0 on success, non-zero on failure; origin is SEEK_SET, SEEK_CUR or SEEK_END.
int fileseek(FILE *stream, int32_t distance, int origin);

// Protection bits: bit value 4 denies writing, 8 denies reading.
enum { BITS_NO_WRITE = 4, BITS_NO_READ = 8 };
uint32_t getbits(const char *name);
// 0 on success, -1 on failure or when name is not a regular file (a device or
// a pipe keeps its mode); the time stamp is accepted and not applied.
int setbits(const char *name, uint32_t bits, uint32_t secs);
// Sets the modification time of the regular file name to secs (seconds since
// 1970), its access time left as it is. 0 on success; -1 on failure, for a
// file that is not regular (a device or a pipe keeps its times) and for a
// time stamp of 0, which no writer means as a time.
int settime(const char *name, uint32_t secs);

// Non-zero means bad: a control character, DEL, a byte of 128 or above that
// is not part of a valid UTF-8 character, or one of set.
int bad_name(const char *name, const char *set);
int check_name(const char *name);

// Console disk prompt: 1 when the user aborts (or input ends), 0 to go on.
int user_pause(int writing, const char *name);

// Standard output is flushed before every read of standard input, so a prompt
// is on screen, or in the pipe, before the program waits.
int console_getchar(void);
// From now on the console's answers come from the terminal (/dev/tty),
// not from standard input; 0 when there is no terminal.
int console_answers_from_terminal(void);
// The command-line programs' report: printf to standard output.
void console_report(const char *format, ...);
