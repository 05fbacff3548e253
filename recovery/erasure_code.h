// The erasure code of the recovery files: a systematic Cauchy Reed-Solomon
// code over GF(2^16) (recovery/gf16.h) in which any n of the data streams and
// recovery streams together rebuild the lost ones, for up to 32,768 data
// streams. This module hides the field, the matrices and ISA-L's tables and
// threads; its callers hand it equal-length stretches of the streams in
// memory and get the computed stretches back.
#pragma once

#include <cstddef>
#include <cstdint>

// The most data streams (data pieces) of one code, and the most recovery
// streams: the rows and columns of the Cauchy matrix take distinct elements.
inline constexpr uint32_t EC_MAX_DATA = 32768;
inline constexpr uint32_t EC_MAX_RECOVERY = 32768;

// A stream is cut into blocks of EC_BLOCK bytes from its start, the last one
// shorter (its length is even). In a block of 2m bytes, byte j and byte
// m + j are the high and low byte of one 16-bit symbol, so each block is two
// byte planes. A stretch handed to ec_run starts on a block boundary, and its
// length is a multiple of EC_BLOCK unless it ends its stream.
inline constexpr uint32_t EC_BLOCK = 2048;

// The memory that the stretches of all the streams a run holds at once share.
// A run holds at most one stretch of each data stream and of each recovery
// stream, and a stretch is at least a block or the whole stream, so the room
// holds one block of every stream of the largest code.
inline constexpr size_t EC_STRIPE_ROOM = size_t(128) << 20;
static_assert((size_t)(EC_MAX_DATA + EC_MAX_RECOVERY) * EC_BLOCK <= EC_STRIPE_ROOM);

// The bytes of each of streams streams (at least 1) of length bytes (even)
// to hold at once within EC_STRIPE_ROOM: the whole length when it fits, else
// as many whole blocks as fit; 0 when not even one block of each fits.
uint32_t ec_stripe(size_t streams, uint32_t length);

// The coefficient of data stream column in recovery stream row.
uint16_t ec_coefficient(uint32_t row, uint32_t column);

// One linear map from input streams to output streams.
struct ec_product;

// Recovery streams rows[0 .. count - 1] (distinct) of a code over data_count
// data streams, in one product whatever rows it takes, so that its tables are
// bounded once: its inputs are the data_count data streams, in order, its
// outputs those streams in the order of rows. Null for counts or rows outside
// the code's limits or without memory.
struct ec_product *ec_encoder(uint32_t data_count, const uint32_t *rows, uint32_t count);

// Rebuilds the lost data streams lost[0 .. lost_count - 1] (increasing) from
// the recovery streams rows[0 .. lost_count - 1] (distinct). Its inputs are
// the data streams that are not lost, in order, and those recovery streams in
// the order of rows; its outputs the lost streams, in the order of lost.
struct ec_product *ec_rebuilder(uint32_t data_count, const uint32_t *lost, uint32_t lost_count,
                                const uint32_t *rows);

// Computes length bytes (even) of every recovery stream of an encoder from
// the same stretch of every data stream, on every core. 1 on success, 0
// without memory or for a rebuilder.
int ec_run(const struct ec_product *encoder, uint32_t length, const uint8_t *const *in, uint8_t *const *out);

// Computes length bytes (even) of every lost data stream of a rebuilder from
// the same stretch of the kept data streams and of the recovery streams. The
// recovery streams' stretches are its working room: they hold other bytes
// after the run, so that a rebuild takes no memory beyond the streams. 1 on
// success, 0 without memory or for an encoder.
int ec_rebuild(const struct ec_product *rebuilder, uint32_t length, const uint8_t *const *kept,
               uint8_t *const *recovery, uint8_t *const *out);

void ec_free(struct ec_product *product);
