// A small streaming writer of one JSON document: objects, arrays, strings,
// numbers, booleans and null, written as they come (a listing of 70,000
// pieces is never held twice), indented two spaces a level. Strings are
// bytes: valid UTF-8 passes as it is, control characters, quotes and
// backslashes are escaped, and each byte that is not part of valid UTF-8
// becomes U+FFFD, so the document is always valid JSON whatever a piece holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct json_writer {
    FILE *out;
    int depth;
    int has_items[32];  // per open level: an item was written, a comma comes next
    int failed;         // a level too deep was asked for
};

// Every call takes the member's key inside an object, and null inside an array.
void json_start(struct json_writer *json, FILE *out);
void json_open_object(struct json_writer *json, const char *key);
void json_close_object(struct json_writer *json);
void json_open_array(struct json_writer *json, const char *key);
void json_close_array(struct json_writer *json);
void json_string(struct json_writer *json, const char *key, const char *text);
void json_bytes(struct json_writer *json, const char *key, const uint8_t *bytes, size_t count);
// The bytes as lower-case hex digits, for a name that must be known exactly.
void json_hex(struct json_writer *json, const char *key, const uint8_t *bytes, size_t count);
void json_number(struct json_writer *json, const char *key, uint64_t value);
void json_bool(struct json_writer *json, const char *key, int value);
void json_null(struct json_writer *json, const char *key);
// Ends the document with a newline; 1 when everything reached the stream.
int json_finish(struct json_writer *json);
