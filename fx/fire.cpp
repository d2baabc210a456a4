// The fire: the in-place blur that makes drawn lines burn, and the palette
// ramps that turn its heat into colour.
#include "fx/fire.h"

#include <cstring>

#include "platform/dac.h"

namespace {
constexpr int rowBytes = 320;

// The left neighbour makes a row's pass one serial chain: value k is
// f(rest[k] + value k - 1), where rest[k] is the sum of the other three
// neighbours, all known before the pass starts. A value's influence on the
// chain shrinks fourfold per pixel, so the row is cut into 16 chunks of 20
// pixels that run side by side in vector lanes, each from a start it works
// out over the 8 pixels before the chunk (its warm-up). Where a chunk's start
// turns out wrong, the chunk is walked again from the true start until it
// meets the values it had. The result is exactly that of the one serial chain.
constexpr int chunk = 20;
constexpr int warmUp = 8;                  // one block of 8 steps

typedef uint16_t U16x8 __attribute__((vector_size(16)));
typedef uint16_t U16x16 __attribute__((vector_size(32)));
typedef int16_t S16x8 __attribute__((vector_size(16)));
typedef uint32_t U32x4 __attribute__((vector_size(16)));
typedef uint64_t U64x2 __attribute__((vector_size(16)));
typedef uint8_t U8x8 __attribute__((vector_size(8)));
typedef uint8_t U8x16 __attribute__((vector_size(16)));

// One step of the chain: the sum of four neighbours to the new value.
inline int Heat(int sum, int decay)
{
    int v = sum >> 2;
    if (v > 1) v -= decay;
    return v & 0xFF;
}

// The low bytes of the first `count` lanes of v, stored at `to`.
template <int count>
inline void Narrow(uint8_t *to, U16x8 v)
{
    U8x8 bytes = __builtin_convertvector(v, U8x8);
    std::memcpy(to, &bytes, count);
}

// m[i][j] becomes m[j][i] for an 8 x 8 block.
inline void Transpose(U16x8 m[8])
{
    U16x8 a[8];
    #pragma GCC unroll 32
    for (int i = 0; i < 8; i += 2) {
        a[i] = __builtin_shufflevector(m[i], m[i + 1], 0, 8, 1, 9, 2, 10, 3, 11);
        a[i + 1] = __builtin_shufflevector(m[i], m[i + 1], 4, 12, 5, 13, 6, 14, 7, 15);
    }
    U32x4 b[8];
    #pragma GCC unroll 32
    for (int h = 0; h < 8; h += 4) {
        #pragma GCC unroll 32
        for (int i = 0; i < 2; ++i) {
            U32x4 x = reinterpret_cast<U32x4>(a[h + i]), y = reinterpret_cast<U32x4>(a[h + i + 2]);
            b[h + 2 * i] = __builtin_shufflevector(x, y, 0, 4, 1, 5);
            b[h + 2 * i + 1] = __builtin_shufflevector(x, y, 2, 6, 3, 7);
        }
    }
    #pragma GCC unroll 32
    for (int i = 0; i < 4; ++i) {
        U64x2 x = reinterpret_cast<U64x2>(b[i]), y = reinterpret_cast<U64x2>(b[i + 4]);
        m[2 * i] = reinterpret_cast<U16x8>(__builtin_shufflevector(x, y, 0, 2));
        m[2 * i + 1] = reinterpret_cast<U16x8>(__builtin_shufflevector(x, y, 1, 3));
    }
}

// One row's pass: row[0] is column 0 of the row (the chain's start), row[k]
// for k = 1 to 320 is written; above[k] is the pixel above row[k].
void BurnRow(uint8_t *row, const uint8_t *above, int decay)
{
    // The sums of the other three neighbours, rest[k + 7] for k = 1 to 320,
    // with zeros around for the lanes' loads that reach past either end.
    alignas(16) uint16_t rest[warmUp + rowBytes + 8];
    std::memset(rest, 0, warmUp * 2);
    std::memset(rest + warmUp + rowBytes, 0, 8 * 2);
    #pragma GCC unroll 32
    for (int k = 1; k <= rowBytes; k += 16) {
        U8x16 a, r, b;
        std::memcpy(&a, above + k, sizeof a);
        std::memcpy(&r, row + k + 1, sizeof r);
        std::memcpy(&b, row + k + rowBytes, sizeof b);
        U16x16 sum = __builtin_convertvector(a, U16x16) + __builtin_convertvector(r, U16x16) +
                     __builtin_convertvector(b, U16x16);
        std::memcpy(rest + k + 7, &sum, sizeof sum);
    }

    // Lane c (group c / 8, place c % 8) at step s works on k = 20c - 7 + s,
    // so its chunk starts at step 8. Lane 0 warms up on zeros: it takes the
    // true start instead. The steps go in blocks of 8 (the last of 4), each
    // block's sums turned from rows of rest into one vector per step, and
    // each block's results turned back into row order, so that the turning
    // of one block overlaps the chain of another.
    const U16x8 decays = static_cast<uint16_t>(decay) - U16x8{};
    const S16x8 one = 1 - S16x8{};
    U16x8 x[2] = {};
    U16x8 guess[2];
    #pragma GCC unroll 4
    for (int block = 0; block < 4; ++block) {
        const int count = block < 3 ? 8 : 4;
        U16x8 in[2][8];
        #pragma GCC unroll 2
        for (int g = 0; g < 2; ++g) {
            #pragma GCC unroll 8
            for (int i = 0; i < 8; ++i) std::memcpy(&in[g][i], rest + (8 * g + i) * chunk + 8 * block, sizeof in[g][i]);
            Transpose(in[g]);
        }
        if (block == 1) {
            x[0][0] = row[0];
            guess[0] = x[0];
            guess[1] = x[1];
        }
        #pragma GCC unroll 8
        for (int j = 0; j < count; ++j) {
            #pragma GCC unroll 2
            for (int g = 0; g < 2; ++g) {
                U16x8 v = (in[g][j] + x[g]) >> 2;
                v = (v - (decays & reinterpret_cast<U16x8>(reinterpret_cast<S16x8>(v) > one))) & 0xFF;
                x[g] = v;
                in[g][j] = v;
            }
        }
        if (block == 0) continue;
        // Lane c's values of this block go to row[20c + 1 + 8 * (block - 1)].
        #pragma GCC unroll 2
        for (int g = 0; g < 2; ++g) {
            #pragma GCC unroll 8
            for (int j = count; j < 8; ++j) in[g][j] = U16x8{};
            Transpose(in[g]);
            #pragma GCC unroll 8
            for (int i = 0; i < 8; ++i) {
                uint8_t *to = row + (8 * g + i) * chunk + 1 + 8 * (block - 1);
                if (count == 8) Narrow<8>(to, in[g][i]);
                else Narrow<4>(to, in[g][i]);
            }
        }
    }

    // Each chunk's start is the last value of the chunk before, now exact.
    for (int c = 1; c < 16; ++c) {
        int v = row[c * chunk];
        if (v == guess[c / 8][c % 8]) continue;
        for (int k = c * chunk + 1; k <= (c + 1) * chunk; ++k) {
            v = Heat(rest[k + 7] + v, decay);
            if (v == row[k]) break;
            row[k] = static_cast<uint8_t>(v);
        }
    }
}
}  // namespace

void FireFilter(uint8_t *target, int16_t firstRow, int16_t endRow, int16_t decay)
{
    // Rows are chained too: a row's pass writes column 0 of the next row, the
    // next chain's start, and its values are the next row's neighbours above.
    // Above row 0 every neighbour reads 0 but the last, which is index 0.
    uint8_t zeros[rowBytes + 1] = {};
    for (int r = firstRow; r < endRow; ++r) {
        uint8_t *row = target + r * rowBytes;
        zeros[rowBytes] = row[0];
        BurnRow(row, r > 0 ? row - rowBytes : zeros, decay);
    }
}

void SetColour(int16_t index, int16_t red, int16_t green, int16_t blue)
{
    PortOut(portDacWriteIndex, static_cast<uint8_t>(index & 0xFF));
    PortOut(portDacData, static_cast<uint8_t>(red & 0xFF));
    PortOut(portDacData, static_cast<uint8_t>(green & 0xFF));
    PortOut(portDacData, static_cast<uint8_t>(blue & 0xFF));
}

void SetFirePalette(void)
{
    for (int16_t i = 0; i < 64; ++i) {
        SetColour(i, i, 0, 0);
        SetColour(64 + i, 63, i, 0);
        SetColour(128 + i, 63, 63, 0);
        SetColour(192 + i, 63, 63 - i, 0);
    }
}

namespace {
// The blue and yellow ramps' level: one more every four entries, at most 63.
int16_t RampLevel(int16_t j)
{
    int16_t k = static_cast<int16_t>(j / 4 + 1);
    return k < 63 ? k : 63;
}
}  // namespace

void SetBluePalette(void)
{
    for (int16_t j = 0; j < 255; ++j) SetColour(j, 0, 0, RampLevel(j));
    SetColour(255, 0, 0, 0);
}

void SetYellowPalette(void)
{
    for (int16_t j = 0; j < 255; ++j) SetColour(j, RampLevel(j), RampLevel(j), 0);
    SetColour(255, 63, 63, 0);
}
