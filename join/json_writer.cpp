// The JSON writer: commas and indentation by level, and the escaping of
// strings from bytes, which checks UTF-8 character by character with the
// support module's rule (no overlong forms, no surrogates, nothing above
// U+10FFFF, as RFC 3629 defines it).
#include "join/json_writer.h"

#include <cstring>

#include "format/stuff.h"

namespace {

// The length of has_items in struct json_writer, and the limit that open_level checks before it
// writes there: the two must change together.
constexpr int MOST_DEPTH = 32;

// A string's bytes, quoted and escaped.
void write_string(FILE *out, const uint8_t *bytes, size_t count)
{
    std::fputc('"', out);
    size_t i = 0;
    while (i < count) {
        uint8_t c = bytes[i];
        if (c == '"' || c == '\\') {
            std::fputc('\\', out);
            std::fputc(c, out);
            i++;
        } else if (c == '\n') {
            std::fputs("\\n", out);
            i++;
        } else if (c == '\t') {
            std::fputs("\\t", out);
            i++;
        } else if (c < 0x20 || c == 0x7F) {
            // DEL too: the document may well be shown on a terminal.
            std::fprintf(out, "\\u%04x", c);
            i++;
        } else {
            size_t length = (size_t)utf8_length(bytes + i, count - i);
            if (length == 0) {
                std::fputs("\\ufffd", out);
                i++;
            } else {
                std::fwrite(bytes + i, 1, length, out);
                i += length;
            }
        }
    }
    std::fputc('"', out);
}

void indent(struct json_writer *json)
{
    std::fputc('\n', json->out);
    for (int i = 0; i < json->depth; i++)
        std::fputs("  ", json->out);
}

// The separator and key before an item of the current level.
void item(struct json_writer *json, const char *key)
{
    // The outermost value stands at depth 0 and has no level to belong to, so it takes neither a
    // comma nor a line break before it.
    if (json->depth > 0) {
        if (json->has_items[json->depth - 1])
            std::fputc(',', json->out);
        // The mark goes to the level that holds the item. When the item is itself an object or
        // array, open_level calls here before it raises the depth, so the parent is marked and the
        // new level starts at 0.
        json->has_items[json->depth - 1] = 1;
        indent(json);
    }
    if (key) {
        write_string(json->out, reinterpret_cast<const uint8_t *>(key), std::strlen(key));
        std::fputs(": ", json->out);
    }
}

void open_level(struct json_writer *json, const char *key, char bracket)
{
    item(json, key);
    std::fputc(bracket, json->out);
    // The bracket is already written, but there is no has_items entry for a 33rd level, so the
    // depth stays as it is. Nothing but json_start clears failed, so json_finish answers 0
    // whatever is written after this.
    if (json->depth >= MOST_DEPTH) {
        json->failed = 1;
        return;
    }
    json->has_items[json->depth++] = 0;
}

void close_level(struct json_writer *json, char bracket)
{
    if (json->depth == 0) {
        json->failed = 1;
        return;
    }
    // The depth drops before the indentation, so the closing bracket lines up with the line that
    // opened the level. A level without items closes on the same line, as [].
    int had_items = json->has_items[--json->depth];
    if (had_items)
        indent(json);
    std::fputc(bracket, json->out);
}

} // namespace

// Writes nothing yet. The stream stays the caller's: json_finish flushes it but does not close it.
void json_start(struct json_writer *json, FILE *out)
{
    *json = {};
    json->out = out;
}

void json_open_object(struct json_writer *json, const char *key)
{
    open_level(json, key, '{');
}

void json_close_object(struct json_writer *json)
{
    close_level(json, '}');
}

void json_open_array(struct json_writer *json, const char *key)
{
    open_level(json, key, '[');
}

void json_close_array(struct json_writer *json)
{
    close_level(json, ']');
}

void json_string(struct json_writer *json, const char *key, const char *text)
{
    // The text must be a string ending in NUL, not null. Bytes that may hold a NUL inside go
    // through json_bytes with their count.
    json_bytes(json, key, reinterpret_cast<const uint8_t *>(text), std::strlen(text));
}

void json_bytes(struct json_writer *json, const char *key, const uint8_t *bytes, size_t count)
{
    item(json, key);
    write_string(json->out, bytes, count);
}

void json_hex(struct json_writer *json, const char *key, const uint8_t *bytes, size_t count)
{
    item(json, key);
    // Hex digits need no escaping, so write_string is not used: the bytes 0A FF become "0aff", and
    // a count of 0 gives "".
    std::fputc('"', json->out);
    for (size_t i = 0; i < count; i++)
        std::fprintf(json->out, "%02x", bytes[i]);
    std::fputc('"', json->out);
}

void json_number(struct json_writer *json, const char *key, uint64_t value)
{
    item(json, key);
    std::fprintf(json->out, "%llu", (unsigned long long)value);
}

void json_bool(struct json_writer *json, const char *key, int value)
{
    item(json, key);
    std::fputs(value ? "true" : "false", json->out);
}

void json_null(struct json_writer *json, const char *key)
{
    item(json, key);
    std::fputs("null", json->out);
}

int json_finish(struct json_writer *json)
{
    std::fputc('\n', json->out);
    // Levels still open make the document incomplete, hence the depth check. The flush brings out
    // errors of data still in the buffer, and ferror those of earlier writes, whose results are
    // not looked at where they happen.
    return !json->failed && json->depth == 0 && std::fflush(json->out) == 0 && !std::ferror(json->out);
}
