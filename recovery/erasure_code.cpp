// The Cauchy code and the products that run it. Row r of the code has the
// element 0xFFFF - r and data column c the element c, and the coefficient is
// 1 / (row element + column element): every square part of such a matrix is
// invertible, so any lost data streams are solved from as many recovery
// streams. The inverse of a Cauchy matrix has a closed form, found in
// O(n^2), so no elimination is needed however many streams are lost. A
// rebuild takes the kept streams' share out of each recovery stream in the
// stream's own place and solves the lost streams from what is left, so it
// needs no room beyond the streams.
//
// A product of GF(2^16) coefficients over plane pairs is one product of
// GF(2^8) coefficients over twice the planes, which ISA-L computes with the
// processor's vector instructions. It is taken one input plane at a time
// into all the outputs of a block (ec_encode_data_update): the outputs stay
// in the first-level cache and each input is read once, where a product over
// every input at once would read the inputs of a large set again for every
// few outputs and their tables at every 64 bytes. Its tables take 128
// bytes per coefficient, so the rows are taken in groups whose tables stay
// small; the tables of every group are kept while they fit TABLE_CACHE
// beside those the other products alive keep, else each worker makes a
// group's tables when it comes to it.
#include "recovery/erasure_code.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include <isa-l/erasure_code.h>

#include "recovery/gf16.h"
#include "recovery/workers.h"

namespace {

constexpr size_t GROUP_TABLES = size_t(2) << 20;
constexpr size_t TABLE_CACHE = size_t(32) << 20;
constexpr size_t TABLE_BYTES = 128; // 32 bytes for each of the 4 byte coefficients

// The tables kept by every product alive, within TABLE_CACHE together, so
// that a rebuild's three products do not each take the whole room.
std::atomic<size_t> kept_tables{0};

// A matrix of rows x columns GF(2^16) coefficients, made on demand by entry.
struct part {
    part() = default;
    part(const part &) = delete;
    part &operator=(const part &) = delete;
    ~part() { kept_tables -= kept; }
    size_t kept = 0; // of kept_tables, for cache
    uint32_t rows = 0;
    uint32_t columns = 0;
    std::function<uint16_t(uint32_t row, uint32_t column)> entry;
    uint32_t group_rows = 0;
    int adds = 0;               // its outputs hold sums that it adds to
    std::vector<uint8_t> cache; // every group's tables, or empty
};

uint32_t group_count(const part &m)
{
    return (m.rows + m.group_rows - 1) / m.group_rows;
}

uint32_t rows_of_group(const part &m, uint32_t group)
{
    return std::min(m.group_rows, m.rows - group * m.group_rows);
}

size_t tables_of_group(const part &m)
{
    return TABLE_BYTES * m.group_rows * m.columns;
}

// ISA-L's tables for one group of rows, into tables; bytes is room for the
// group's 4 x rows x columns byte coefficients.
void make_tables(const part &m, uint32_t group, uint8_t *bytes, uint8_t *tables)
{
    uint32_t rows = rows_of_group(m, group), first = group * m.group_rows;
    size_t width = 2 * (size_t)m.columns;
    for (uint32_t r = 0; r < rows; r++) {
        for (uint32_t c = 0; c < m.columns; c++) {
            uint8_t two[4];
            gf16_matrix(m.entry(first + r, c), two);
            uint8_t *high = &bytes[2 * r * width + 2 * c], *low = high + width;
            high[0] = two[0];
            high[1] = two[1];
            low[0] = two[2];
            low[1] = two[3];
        }
    }
    ec_init_tables((int)width, (int)(2 * rows), bytes, tables);
}

size_t bytes_of_group(const part &m)
{
    return 4 * (size_t)m.group_rows * m.columns;
}

void prepare(part &m)
{
    if (m.rows == 0 || m.columns == 0)
        return;
    m.group_rows = (uint32_t)std::clamp<size_t>(GROUP_TABLES / (TABLE_BYTES * m.columns), 1, m.rows);
    size_t want = TABLE_BYTES * m.rows * m.columns, now = kept_tables.load();
    do {
        if (want > TABLE_CACHE - now)
            return;
    } while (!kept_tables.compare_exchange_weak(now, now + want));
    m.kept = want;
    size_t each = tables_of_group(m);
    std::vector<uint8_t> bytes(bytes_of_group(m));
    m.cache.resize(each * group_count(m));
    for (uint32_t g = 0; g < group_count(m); g++)
        make_tables(m, g, bytes.data(), &m.cache[each * g]);
}

// What one worker of run_part needs, made before any worker starts so that
// a shortage of memory is found where it can be answered.
struct room {
    std::vector<uint8_t> bytes, tables; // for a group whose tables are not kept
    std::vector<uint8_t *> sources, targets;
    uint32_t group = UINT32_MAX; // the group whose tables are in tables
};

// out = m x in over length bytes, the blocks shared out among the workers.
void run_part(const part &m, uint32_t length, const uint8_t *const *in, uint8_t *const *out)
{
    uint32_t blocks = (length + EC_BLOCK - 1) / EC_BLOCK;
    if (blocks == 0 || m.rows == 0 || m.columns == 0)
        return;
    uint32_t groups = group_count(m);
    uint32_t workers = worker_count();
    uint32_t chunks = std::min(blocks, std::max(1u, (2 * workers + groups - 1) / groups));
    uint32_t items = groups * chunks, per_chunk = (blocks + chunks - 1) / chunks;
    workers = std::min(workers, items);
    // Tables made by each worker: as many workers as keep them within the
    // cache's room, so that memory does not grow with the cores.
    if (m.cache.empty())
        workers = (uint32_t)std::clamp<size_t>(TABLE_CACHE / tables_of_group(m), 1, workers);
    std::vector<room> rooms(workers);
    for (room &r : rooms) {
        if (m.cache.empty()) {
            r.bytes.resize(bytes_of_group(m));
            r.tables.resize(tables_of_group(m));
        }
        r.sources.resize(2 * (size_t)m.columns);
        r.targets.resize(2 * (size_t)m.group_rows);
    }
    share_out(items, workers, [&](uint32_t worker, uint32_t item) {
        room &own = rooms[worker];
        uint32_t group = item / chunks, chunk = item % chunks;
        const uint8_t *tables;
        if (!m.cache.empty()) {
            tables = &m.cache[tables_of_group(m) * group];
        } else {
            if (own.group != group) {
                make_tables(m, group, own.bytes.data(), own.tables.data());
                own.group = group;
            }
            tables = own.tables.data();
        }
        uint32_t rows = rows_of_group(m, group), first = group * m.group_rows;
        for (uint32_t b = chunk * per_chunk; b < std::min(blocks, (chunk + 1) * per_chunk); b++) {
            size_t at = (size_t)b * EC_BLOCK;
            uint32_t half = (uint32_t)(std::min<size_t>(EC_BLOCK, length - at) / 2);
            for (uint32_t c = 0; c < m.columns; c++) {
                own.sources[2 * c] = const_cast<uint8_t *>(in[c]) + at;
                own.sources[2 * c + 1] = own.sources[2 * c] + half;
            }
            for (uint32_t r = 0; r < rows; r++) {
                own.targets[2 * r] = out[first + r] + at;
                own.targets[2 * r + 1] = own.targets[2 * r] + half;
            }
            for (uint32_t t = 0; !m.adds && t < 2 * rows; t++)
                std::memset(own.targets[t], 0, half);
            for (uint32_t c = 0; c < 2 * m.columns; c++)
                ec_encode_data_update((int)half, (int)(2 * m.columns), (int)(2 * rows), (int)c,
                                      const_cast<uint8_t *>(tables), own.sources[c], own.targets.data());
        }
    });
}

uint16_t row_element(uint32_t row)
{
    return (uint16_t)(0xFFFF - row);
}

} // namespace

struct ec_product {
    part first;
    part second; // a rebuild's solving step, after first gathered; rows 0 otherwise
};

uint32_t ec_stripe(size_t streams, uint32_t length)
{
    size_t each = EC_STRIPE_ROOM / std::max<size_t>(streams, 1);
    if (each >= length)
        return length;
    return (uint32_t)(each / EC_BLOCK * EC_BLOCK);
}

uint16_t ec_coefficient(uint32_t row, uint32_t column)
{
    return gf16_inv(gf16_add(row_element(row), (uint16_t)column));
}

struct ec_product *ec_encoder(uint32_t data_count, const uint32_t *rows, uint32_t count)
{
    if (data_count < 1 || data_count > EC_MAX_DATA || count < 1 || count > EC_MAX_RECOVERY)
        return nullptr;
    try {
        std::vector<uint32_t> chosen(rows, rows + count);
        std::vector<bool> taken(EC_MAX_RECOVERY);
        for (uint32_t row : chosen) {
            if (row >= EC_MAX_RECOVERY || taken[row])
                return nullptr;
            taken[row] = true;
        }
        std::unique_ptr<ec_product> product(new ec_product);
        product->first.rows = count;
        product->first.columns = data_count;
        product->first.entry = [chosen](uint32_t r, uint32_t c) { return ec_coefficient(chosen[r], c); };
        prepare(product->first);
        return product.release();
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

struct ec_product *ec_rebuilder(uint32_t data_count, const uint32_t *lost, uint32_t lost_count,
                                const uint32_t *rows)
{
    if (data_count < 1 || data_count > EC_MAX_DATA || lost_count < 1 || lost_count > data_count)
        return nullptr;
    for (uint32_t i = 0; i < lost_count; i++) {
        if (lost[i] >= data_count || (i > 0 && lost[i] <= lost[i - 1]) || rows[i] >= EC_MAX_RECOVERY)
            return nullptr;
        for (uint32_t j = 0; j < i; j++) {
            if (rows[j] == rows[i])
                return nullptr;
        }
    }
    try {
        std::unique_ptr<ec_product> product(new ec_product);
        std::vector<uint32_t> kept;
        for (uint32_t c = 0, i = 0; c < data_count; c++) {
            if (i < lost_count && lost[i] == c)
                i++;
            else
                kept.push_back(c);
        }
        std::vector<uint32_t> chosen(rows, rows + lost_count);
        uint32_t kept_count = (uint32_t)kept.size();

        // Gathering: the kept streams' share of recovery stream rows[i],
        // added to it in its place, leaves the share of the lost streams alone.
        part &gather = product->first;
        gather.rows = lost_count;
        gather.columns = kept_count;
        gather.adds = 1;
        gather.entry = [kept, chosen](uint32_t r, uint32_t c) { return ec_coefficient(chosen[r], kept[c]); };

        // Solving: the inverse of the Cauchy matrix of rows x lost. With
        // x_i the row elements and y_j the lost columns' elements, entry
        // (j, i) is u_i v_j / (x_i + y_j), where u_i = prod_k (x_i + y_k) /
        // prod_{k != i} (x_i + x_k) and v_j = prod_k (x_k + y_j) /
        // prod_{k != j} (y_j + y_k).
        std::vector<uint16_t> x(lost_count), y(lost_count), u(lost_count), v(lost_count);
        for (uint32_t i = 0; i < lost_count; i++) {
            x[i] = row_element(chosen[i]);
            y[i] = (uint16_t)lost[i];
        }
        for (uint32_t i = 0; i < lost_count; i++) {
            uint16_t over = 1, under = 1, across = 1, beside = 1;
            for (uint32_t k = 0; k < lost_count; k++) {
                over = gf16_mul(over, gf16_add(x[i], y[k]));
                across = gf16_mul(across, gf16_add(x[k], y[i]));
                if (k != i) {
                    under = gf16_mul(under, gf16_add(x[i], x[k]));
                    beside = gf16_mul(beside, gf16_add(y[i], y[k]));
                }
            }
            u[i] = gf16_mul(over, gf16_inv(under));
            v[i] = gf16_mul(across, gf16_inv(beside));
        }
        part &solve = product->second;
        solve.rows = lost_count;
        solve.columns = lost_count;
        solve.entry = [x, y, u, v](uint32_t j, uint32_t i) {
            return gf16_mul(gf16_mul(u[i], v[j]), gf16_inv(gf16_add(x[i], y[j])));
        };
        prepare(gather);
        prepare(solve);
        return product.release();
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

int ec_run(const struct ec_product *encoder, uint32_t length, const uint8_t *const *in, uint8_t *const *out)
{
    if (encoder->second.rows != 0)
        return 0;
    try {
        run_part(encoder->first, length, in, out);
        return 1;
    } catch (const std::bad_alloc &) {
        return 0;
    }
}

int ec_rebuild(const struct ec_product *rebuilder, uint32_t length, const uint8_t *const *kept,
               uint8_t *const *recovery, uint8_t *const *out)
{
    if (rebuilder->second.rows == 0)
        return 0;
    try {
        run_part(rebuilder->first, length, kept, recovery);
        run_part(rebuilder->second, length, recovery, out);
        return 1;
    } catch (const std::bad_alloc &) {
        return 0;
    }
}

void ec_free(struct ec_product *product)
{
    delete product;
}
