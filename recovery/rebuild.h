// The rebuild engine, shared by the joiners, their test of a set and
// mendra --repair: from the data pieces that are good and as many usable
// recovery files as pieces are lost, it rebuilds the lost pieces' files byte
// for byte as the splitter wrote them, and can write lost recovery files
// anew in the same pass. The streams are read in stripes across every piece
// on every core, so memory stays below 256 MiB whatever the set's size (the
// stripes share 128 MiB, the code's tables 64 MiB); every rebuilt piece is checked against its digest and every parity
// used against its own check before the run succeeds.
#pragma once

#include <cstdint>
#include <vector>

#include "recovery/set_check.h"

struct rebuild_job {
    const struct recovery_found *found; // the set's recovery files
    const char *base;                   // the pieces' base name
    // Data units to rebuild (increasing) and the files their pieces go to,
    // written from offset 0.
    std::vector<uint32_t> lost;
    std::vector<int> lost_fd;
    // Where each unit's piece is read when it is not lost: -1 for its piece
    // file, else a file holding the piece (one rebuilt before). Empty: every
    // piece from its file.
    std::vector<int> unit_fd;
    // Recovery streams to write anew (increasing) and their files.
    std::vector<uint32_t> rewrite;
    std::vector<int> rewrite_fd;
    void (*report)(const char *format, ...);
};

// Runs the job. 1 when every lost piece was rebuilt and matches its digest
// and every recovery file asked for is written; 0 after a failure,
// reported (the files written so far hold nothing that counts).
int rebuild_pieces(const struct rebuild_job *job);

// The message of a rebuild that lacks recovery files: the pieces lost and
// the usable recovery files.
#define REBUILD_TOO_MANY_TEXT "%lu pieces are lost or damaged; the recovery files can rebuild %lu.\n"
