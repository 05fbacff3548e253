// Thin wrappers over buffered file streams, in the byte-exact modes "rb" and
// "wb", for what is small: a stored name's file tested for being there, the
// tests' own files. Data is moved by the byte path (byte_io.h), never here.
#include "format/stuff.h"

#include "platform/dos/rtl.h"

FILE *fileopen(const char *name, int write)
{
    return rtl_fopen(name, write ? "wb" : "rb");
}

uint32_t fileread(void *buffer, uint16_t size, uint16_t count, FILE *stream)
{
    return (uint32_t)std::fread(buffer, size, count, stream);
}

uint32_t filewrite(const void *buffer, uint16_t size, uint16_t count, FILE *stream)
{
    return (uint32_t)std::fwrite(buffer, size, count, stream);
}

int fileclose(FILE *stream)
{
    return std::fclose(stream);
}

int fileseek(FILE *stream, int32_t distance, int origin)
{
    return fseeko(stream, (off_t)distance, origin) != 0;
}
