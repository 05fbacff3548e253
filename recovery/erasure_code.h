// The erasure code of the recovery files: a systematic Cauchy Reed-Solomon
// code over GF(2^16) (recovery/gf16.h) in which any n of the data streams and
// recovery streams together rebuild the lost ones, for up to 32,768 data
// streams. This module hides the field, the matrices and ISA-L's tables and
// threads; its callers hand it equal-length stretches of the streams in
// memory and get the computed stretches back.
#pragma once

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
// the data streams that are not lost, in order, then those recovery streams in
// the order of rows; its outputs the lost streams, in the order of lost.
struct ec_product *ec_rebuilder(uint32_t data_count, const uint32_t *lost, uint32_t lost_count,
                                const uint32_t *rows);

// Computes length bytes (even) of every output stream from the same stretch
// of every input stream, on every core. A rebuild holds one more stretch per
// output while it runs. 1 on success, 0 without memory.
int ec_run(const struct ec_product *product, uint32_t length, const uint8_t *const *in, uint8_t *const *out);

void ec_free(struct ec_product *product);
