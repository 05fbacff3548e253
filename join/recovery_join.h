// The join run's use of a set's recovery files, for both joiners and their
// test of a set. At the start of a run the pieces are checked against the
// recovery files' digests on every core and every piece that is missing
// (where the pieces' drive is not removable), damaged or foreign is rebuilt
// into a private temporary file; the run then reads each rebuilt piece in
// place of the bad one, through the same checks, and the joined data's
// SHA-256 is compared with the stored one as it streams out. A set without
// usable recovery files is joined exactly as before.
#pragma once

#include <cstdint>

struct byte_source;
struct byte_sink;

// The texts of the rebuild that the joiners and the test share.
inline constexpr char UNIT_MISSING_TEXT[] = "Unit %ld is missing\n";
inline constexpr char UNIT_DAMAGED_TEXT[] = "Unit %ld is damaged: it is not the piece the recovery files describe\n";
inline constexpr char REBUILT_TEXT[] = "Unit %ld rebuilt from recovery data\n";
inline constexpr char JOINED_DIGEST_TEXT[] =
    "The joined data's SHA-256 differs from the one the recovery files store\n";
inline constexpr char OTHER_SET_TEXT[] = "The recovery files beside the set belong to another set; they are not used\n";

// At the start of a run over the set base: finds its recovery files, checks
// the pieces and rebuilds what it can. 0 when the run must fail at once
// (reported: the pieces lost are more than the recovery files rebuild, and
// the joiner does not go on after a failed unit).
int recovery_start(const char *base);
// Non-zero while the run uses recovery files.
int recovery_in_use(void);
// Opens unit's piece (its file piece, or the piece rebuilt for it) as
// source: 1 opened, 0 the unit fails (reported), -1 to open it as a join
// without recovery files does (a piece that cannot be rebuilt).
int recovery_open_piece(uint32_t unit, const char *piece, struct byte_source *source);
// Digests everything the run writes to output, unless something digests it already.
void recovery_watch_output(struct byte_sink *output);
// After a complete run: 1 when the data joined has the SHA-256 the recovery
// files store (or there are none); 0 when it differs (reported).
int recovery_joined_whole(void);
// Ends the run's use: closes and so removes the rebuilt pieces.
void recovery_end(void);

// Non-zero when the run rebuilt unit because its piece file was not there.
int recovery_rebuilt_missing(uint32_t unit);

// What the last run did: the units it rebuilt, and whether a rebuild it
// needed could not be made.
uint32_t recovery_rebuilt_count(void);
int recovery_rebuild_failed(void);
// The stored SHA-256 of the whole source; null when the run used no recovery files.
const uint8_t *recovery_source_digest(void);
