// The command-line joiner's two ways of looking at a set without joining it:
// --test (the join run writing nothing, with the console's prompt for a
// missing piece) and --list (the piece headers only). Each shows its result
// as lines of text, or as one JSON document on standard output, the fields
// of which doc/json.md describes; messages and prompts then go to standard
// error, so that the document stays whole.
#include "join/mendra.h"

#include <cstdio>
#include <ctime>
#include <unistd.h>

#include "format/stuff.h"
#include "join/json_writer.h"
#include "join/piece_reader.h"
#include "join/recovery_list.h"
#include "join/set_list.h"
#include "join/set_test.h"

namespace {

// The stream the JSON document goes to: standard output as it was before
// standard output was pointed at standard error.
FILE *document = nullptr;

FILE *document_stream(void)
{
    // Text still in the buffer belongs to the old standard output. Left there, it would come out
    // on standard error after the dup2 below.
    std::fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    if (saved < 0)
        return nullptr;
    FILE *stream = fdopen(saved, "w");
    // Until fdopen succeeds the descriptor is ours to close. Afterwards the stream owns it, so the
    // later failure path calls fclose and not close.
    if (!stream) {
        close(saved);
        return nullptr;
    }
    // From here on each printf of the program lands on standard error, and the real standard
    // output is reached through the returned stream alone. If this fails, standard output is still
    // where it was.
    if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::fclose(stream);
        return nullptr;
    }
    return stream;
}

// Ends the document; a document that did not reach its reader fails the run.
int finish_document(struct json_writer *json, int status)
{
    int whole = json_finish(json);
    // Closed even when json_finish has failed, and checked as well, because some write errors show
    // only at the close. The writer and document must not be used after this.
    if (std::fclose(json->out) != 0)
        whole = 0;
    if (!whole) {
        // Goes to standard error, since standard output was redirected before the document began.
        // The 20 replaces whatever status the set itself had earned.
        std::printf("Output error: the JSON document could not be written\n");
        return 20;
    }
    return status;
}

void print_problem(const struct test_problem *problem)
{
    // An empty piece name marks a problem that belongs to no single piece, so no name is put
    // before the text.
    if (problem->piece[0])
        std::printf("%s: %s\n", problem->piece, problem->text);
    else
        std::printf("%s\n", problem->text);
}

// The time stamp as ISO 8601 in UTC, "2026-12-20T20:17:27Z".
void iso_time(uint32_t secs, char *text, size_t room)
{
    time_t when = (time_t)secs;
    struct tm parts;
    // The full form takes 20 characters and the closing NUL, so room must be at least 21; the
    // callers give 40. If the time cannot be broken down or does not fit, the plain number of
    // seconds stands in its place.
    if (!gmtime_r(&when, &parts) || std::strftime(text, room, "%Y-%m-%dT%H:%M:%SZ", &parts) == 0)
        std::snprintf(text, room, "%lu", (unsigned long)secs);
}

// Null keeps "not known" apart from a real 0, and the key is there in both cases.
void json_count_or_null(struct json_writer *json, const char *key, int known, uint64_t value)
{
    if (known)
        json_number(json, key, value);
    else
        json_null(json, key);
}

void print_test(const struct test_result *result)
{
    // An expected count of 0 means that the set's count is not known.
    if (result->expected)
        std::printf("Pieces found: %lu of %lu\n", (unsigned long)result->found, (unsigned long)result->expected);
    else
        std::printf("Pieces found: %lu, of a count not known\n", (unsigned long)result->found);
    std::printf("Bytes: %llu\n", (unsigned long long)result->bytes);
    if (result->sha256[0])
        std::printf("SHA-256: %s\n", result->sha256);
    // The order of these tests matters. A cancelled test makes no statement about the set,
    // whatever its status, and a status of 5 must be tested for rebuilt pieces first, or a damaged
    // set would be called whole with warnings.
    if (result->cancelled)
        std::printf("The test was cancelled.\n");
    else if (result->status == 0)
        std::printf("The set is whole.\n");
    else if (result->status == 5 && result->rebuilt)
        std::printf("The set is damaged; its recovery files rebuild it.\n");
    else if (result->status == 5)
        std::printf("The set is whole, with warnings.\n");
    else if (result->recovery)
        std::printf("The set is not whole, and its recovery files cannot rebuild it.\n");
    else
        std::printf("The set is not whole.\n");
}

void json_test(struct json_writer *json, const struct test_result *result)
{
    json_open_object(json, nullptr);
    json_string(json, "mode", "test");
    json_string(json, "base", base_name);
    json_number(json, "status", (uint64_t)result->status);
    // Status 5 counts as whole too, and that takes in a set that is complete only through its
    // recovery files. A reader tells the two apart by the rebuilt number below.
    json_bool(json, "whole", result->status != 20);
    json_count_or_null(json, "total_size", result->set_known, result->total_size);
    json_bool(json, "open_ended", result->open_ended);
    json_count_or_null(json, "pieces_expected", result->expected != 0, result->expected);
    json_number(json, "pieces_found", result->found);
    json_number(json, "bytes", result->bytes);
    if (result->sha256[0])
        json_string(json, "sha256", result->sha256);
    else
        json_null(json, "sha256");
    json_bool(json, "recovery_files", result->recovery);
    json_number(json, "rebuilt", result->rebuilt);
    json_open_array(json, "problems");
    for (uint32_t i = 0; i < result->problem_count; i++) {
        const struct test_problem *problem = &result->problems[i];
        json_open_object(json, nullptr);
        // A problem of the set as a whole has no piece. Both keys are still written, as null, so
        // that each entry of the array has the same members.
        if (problem->unit == NO_UNIT) {
            json_null(json, "piece");
            json_null(json, "number");
        } else {
            json_string(json, "piece", problem->piece);
            // Units count from 0 and pieces from 1, so unit 0 is piece 1. The cast widens the
            // value before the 1 is added.
            json_number(json, "number", (uint64_t)problem->unit + 1);
        }
        json_string(json, "kind", problem->kind);
        json_bool(json, "failed", problem->failed);
        json_string(json, "message", problem->text);
        json_close_object(json);
    }
    json_close_array(json);
    json_close_object(json);
}

// The fit of a listed piece in words.
const char *fit_of(const struct listed_piece *piece)
{
    return piece->problem ? piece->problem : "fits";
}


// A set written from a pipe did not know its size: its pieces store 0, which
// says "not given", not "empty".
int size_stored(const struct set_listing *listing)
{
    // A total of 0 beside a piece count of, say, 1 is a real size, that of an empty file. Only
    // when both are 0 does the total mean that it was not given.
    return listing->total_size != 0 || listing->piece_count != 0;
}

// The data bytes that the headers of the pieces found announce.
uint64_t bytes_listed(const struct set_listing *listing)
{
    uint64_t bytes = 0;
    // A piece whose header could not be read announces no size and is left out, so the sum can be
    // lower than what the set really holds.
    for (uint32_t i = 0; i < listing->piece_total; i++)
        if (listing->pieces[i].header_read)
            bytes += listing->pieces[i].data_bytes;
    return bytes;
}

void print_list(const struct set_listing *listing)
{
    // The widths here are repeated in both row formats below and must change with them, or the
    // columns no longer line up.
    std::printf("%-6s %-24s %12s %14s  %s\n", "Piece", "File", "Data bytes", "Data position", "Header");
    for (uint32_t i = 0; i < listing->piece_total; i++) {
        const struct listed_piece *piece = &listing->pieces[i];
        // Without a header the size and position have no value. They are shown as dashes, since a
        // 0 would read as a real figure.
        if (piece->header_read)
            std::printf("%-6lu %-24s %12llu %14llu  %s%s\n", (unsigned long)piece->number, piece->file,
                        (unsigned long long)piece->data_bytes, (unsigned long long)piece->data_position,
                        fit_of(piece), piece->end_marker ? ", end marker" : "");
        else
            std::printf("%-6lu %-24s %12s %14s  %s\n", (unsigned long)piece->number, piece->file, "-", "-",
                        fit_of(piece));
    }
    if (!listing->set_known) {
        std::printf("No piece describes the set.\n");
    } else {
        char stamp[40];
        iso_time(listing->secs, stamp, sizeof stamp);
        std::printf("Stored name: ");
        // Shown as printable characters only: the name may hold anything,
        // and a control byte (C1 ones too) must not reach the terminal.
        for (uint32_t i = 0; i < listing->stored_name_length;) {
            const uint8_t *c = listing->stored_name + i;
            int length = utf8_length(c, listing->stored_name_length - i);
            // U+0080 to U+009F are stored as C2 80 to C2 9F. They are valid UTF-8, so the length
            // alone would let them pass; C2 A0 is the first one after them and is printed.
            int c1 = length == 2 && c[0] == 0xC2 && c[1] < 0xA0;
            if (length == 0 || c1 || (length == 1 && (c[0] < 32 || c[0] == 127))) {
                std::putchar('?');
                // A control character is passed over whole and gives one question mark, so C2 9B
                // becomes a single "?". A byte that is not valid UTF-8 has length 0 and must still
                // move on by 1, or the loop would never end.
                i += length ? (uint32_t)length : 1;
            } else {
                std::fwrite(c, 1, (size_t)length, stdout);
                i += (uint32_t)length;
            }
        }
        if (listing->stored_name_length == 0)
            std::printf("(none)");
        // The line with the stored name is still open here, so both texts begin with the line
        // break that ends it.
        if (size_stored(listing))
            std::printf("\nTotal size: %llu bytes\n", (unsigned long long)listing->total_size);
        else
            std::printf("\nTotal size: not stored; the pieces found hold %llu bytes\n",
                        (unsigned long long)bytes_listed(listing));
        // A stored count of 0 means an open-ended set, where only an end marker can tell which
        // piece is the last. With a count, an end marker is an extra remark.
        if (listing->piece_count)
            std::printf("Pieces: %lu%s\n", (unsigned long)listing->piece_count,
                        listing->end_found ? ", ended before that by an end marker" : "");
        else
            std::printf("Pieces: open-ended, %s\n", listing->end_found ? "ended by an end marker" : "no end marker found");
        std::printf("Time stamp: %s\n", stamp);
        std::printf("Protection bits: %lu%s%s\n", (unsigned long)listing->bits,
                    listing->bits & BITS_NO_WRITE ? " (not writable)" : "",
                    listing->bits & BITS_NO_READ ? " (not readable)" : "");
    }
    std::printf("Missing pieces: ");
    if (listing->missing_runs == 0)
        std::printf("none");
    for (uint32_t i = 0; i < listing->missing_runs; i++) {
        const struct missing_run *run = &listing->missing[i];
        // Each run after the first brings its own comma, and a run of one piece is shown as a
        // single number: the runs 3 to 3 and 7 to 9 print as "3, 7-9".
        std::printf(i ? ", %lu" : "%lu", (unsigned long)run->first);
        if (run->last != run->first)
            std::printf("-%lu", (unsigned long)run->last);
    }
    std::printf("\n");
}

// The status is passed in because the document states it itself. It is the verdict on the set; a
// failure to write the document shows only in the exit status.
void json_list(struct json_writer *json, const struct set_listing *listing, int status)
{
    json_open_object(json, nullptr);
    json_string(json, "mode", "list");
    json_string(json, "base", base_name);
    json_number(json, "status", (uint64_t)status);
    json_open_array(json, "pieces");
    for (uint32_t i = 0; i < listing->piece_total; i++) {
        const struct listed_piece *piece = &listing->pieces[i];
        json_open_object(json, nullptr);
        json_number(json, "number", piece->number);
        json_string(json, "file", piece->file);
        json_bool(json, "header_read", piece->header_read);
        // These three values come from the header, so they are null together when it was not read.
        json_count_or_null(json, "unit_number", piece->header_read, piece->unit_number);
        json_count_or_null(json, "data_bytes", piece->header_read, piece->data_bytes);
        json_count_or_null(json, "data_position", piece->header_read, piece->data_position);
        json_bool(json, "end_marker", piece->end_marker);
        json_bool(json, "fits", !piece->problem);
        if (piece->problem)
            json_string(json, "problem", piece->problem);
        else
            json_null(json, "problem");
        json_close_object(json);
    }
    json_close_array(json);
    json_open_object(json, "set");
    json_bool(json, "known", listing->set_known);
    // With no piece describing the set, the object holds "known": false and nothing more, so a
    // reader must look at that member first.
    if (listing->set_known) {
        char stamp[40];
        iso_time(listing->secs, stamp, sizeof stamp);
        json_bytes(json, "stored_name", listing->stored_name, listing->stored_name_length);
        // The string form is not exact: a byte that is not valid UTF-8 becomes U+FFFD there, so
        // the names FF and FE would look alike. The hex digits, ff and fe, keep them apart.
        json_hex(json, "stored_name_hex", listing->stored_name, listing->stored_name_length);
        json_count_or_null(json, "total_size", size_stored(listing), listing->total_size);
        json_number(json, "listed_bytes", bytes_listed(listing));
        json_count_or_null(json, "piece_count", listing->piece_count != 0, listing->piece_count);
        json_bool(json, "open_ended", listing->piece_count == 0);
        // With a stored count the end is known from the count, so this is true even if no end
        // marker was seen. Only for an open-ended set does it depend on the marker.
        json_bool(json, "end_found", listing->piece_count != 0 || listing->end_found);
        json_string(json, "time_stamp", stamp);
        json_number(json, "time_stamp_seconds", listing->secs);
        json_number(json, "protection_bits", listing->bits);
        json_bool(json, "not_writable", (listing->bits & BITS_NO_WRITE) != 0);
        json_bool(json, "not_readable", (listing->bits & BITS_NO_READ) != 0);
    }
    json_close_object(json);
    json_number(json, "missing_count", listing->missing_total);
    json_open_array(json, "missing");
    for (uint32_t i = 0; i < listing->missing_runs; i++) {
        json_open_object(json, nullptr);
        json_number(json, "first", listing->missing[i].first);
        json_number(json, "last", listing->missing[i].last);
        json_close_object(json);
    }
    json_close_array(json);
    // Takes the writer while the outermost object is still open, so it must stay before the last
    // close.
    json_recovery_files(json, base_name);
    json_close_object(json);
}

// A listing is clean when every piece is there and every header fits.
int list_status(const struct set_listing *listing)
{
    // An open-ended set without an end marker fails even if no piece is known to be missing,
    // because nothing shows that the last piece found is really the last.
    if (!listing->set_known || listing->missing_total > 0 || (listing->piece_count == 0 && !listing->end_found))
        return 20;
    for (uint32_t i = 0; i < listing->piece_total; i++)
        if (listing->pieces[i].problem)
            return 20;
    return 0;
}

} // namespace

int start_json_document(void)
{
    // Must be called, and must succeed, before test_units or list_units is asked for JSON: both
    // write to document without checking it.
    document = document_stream();
    // Each way document_stream can fail leaves standard output in place, so this message still
    // goes there.
    if (!document)
        std::printf("Output error: standard output cannot take the JSON document\n");
    return document != nullptr;
}

int test_units(int json)
{
    struct json_writer writer;
    // Without json the writer stays unset, so each later use of it stands under the same
    // condition.
    if (json)
        json_start(&writer, document);
    struct test_result result;
    // The console's settings and print_problem are passed in JSON mode too. What they print goes
    // to standard error then, and the document gets the problems from the result afterwards.
    test_set(&console_ui, print_problem, base_name, &result);
    int status = result.status;
    if (json) {
        json_test(&writer, &result);
        status = finish_document(&writer, status);
    } else {
        print_test(&result);
    }
    // The problems printed above live in the result, so it is freed only after the output. The
    // status was copied out before.
    test_result_free(&result);
    return status;
}

int list_units(int json)
{
    struct json_writer writer;
    if (json)
        json_start(&writer, document);
    struct set_listing listing;
    // In JSON mode the document is still empty at this point, since json_start writes nothing. The
    // caller then gets only the message and the 20. The listing is freed on this path as well.
    if (!list_set(base_name, &listing)) {
        std::printf("Out of memory\n");
        set_listing_free(&listing);
        return 20;
    }
    // Worked out before any output, because the JSON document carries it near its beginning, ahead
    // of the pieces.
    int status = list_status(&listing);
    if (json) {
        json_list(&writer, &listing, status);
        status = finish_document(&writer, status);
    } else {
        print_list(&listing);
        print_recovery_files(base_name);
    }
    set_listing_free(&listing);
    return status;
}
