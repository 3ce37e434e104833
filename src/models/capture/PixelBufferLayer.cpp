#include "models/capture/PixelBufferLayer.h"

#include <libyuv/planar_functions.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <optional>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kestrin {

namespace {

// BT.709 limited range of premultiplied values: each term carries the alpha,
// so blending the stored values is blending the colours.
inline std::uint8_t lumaOf(int a, int r, int g, int b) {
    return static_cast<std::uint8_t>(std::clamp((16 * 256 * a / 255 + 47 * r + 157 * g + 16 * b + 128) >> 8, 0, 255));
}
inline std::uint8_t blueDifferenceOf(int a, int r, int g, int b) {
    return static_cast<std::uint8_t>(std::clamp((128 * 256 * a / 255 - 26 * r - 87 * g + 112 * b + 128) >> 8, 0, 255));
}
inline std::uint8_t redDifferenceOf(int a, int r, int g, int b) {
    return static_cast<std::uint8_t>(std::clamp((128 * 256 * a / 255 + 112 * r - 102 * g - 10 * b + 128) >> 8, 0, 255));
}

// One row of premultiplied BGRA to luma and alpha; vectorized, with an
// AVX2 version where the processor has it.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
__attribute__((optimize("O3"), target_clones("avx2", "default")))
#endif
void lumaRow(const std::uint8_t* __restrict bgra, std::uint8_t* __restrict luma, std::uint8_t* __restrict alpha,
             std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) {
        const auto* p = bgra + i * 4;
        luma[i] = lumaOf(p[3], p[2], p[1], p[0]);
        alpha[i] = p[3];
    }
}

// The chroma and alpha of one 2 x 2 block of premultiplied BGRA, from its
// two pixels in each of two rows.
__attribute__((always_inline)) inline void blockChroma(const std::uint8_t* p, const std::uint8_t* q, std::uint8_t& u,
                                                       std::uint8_t& v, std::uint8_t& alpha) {
    const auto mean = [&](int k) { return (p[k] + p[k + 4] + q[k] + q[k + 4] + 2) / 4; };
    const int a = mean(3);
    const int r = mean(2);
    const int g = mean(1);
    const int b = mean(0);
    u = blueDifferenceOf(a, r, g, b);
    v = redDifferenceOf(a, r, g, b);
    alpha = static_cast<std::uint8_t>(a);
}

// Two rows of premultiplied BGRA to the chroma and alpha of each 2 x 2 block.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
__attribute__((optimize("O3"), target_clones("avx2", "default")))
#endif
void chromaRow(const std::uint8_t* __restrict top, const std::uint8_t* __restrict bottom, std::uint8_t* __restrict u,
               std::uint8_t* __restrict v, std::uint8_t* __restrict alpha, std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) blockChroma(top + i * 8, bottom + i * 8, u[i], v[i], alpha[i]);
}

// The same with each block's U and V side by side, as NV12 has them, and
// its alpha for both.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
__attribute__((optimize("O3"), target_clones("avx2", "default")))
#endif
void chromaPairsRow(const std::uint8_t* __restrict top, const std::uint8_t* __restrict bottom,
                    std::uint8_t* __restrict uv, std::uint8_t* __restrict alpha, std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) {
        std::uint8_t a;
        blockChroma(top + i * 8, bottom + i * 8, uv[2 * i], uv[2 * i + 1], a);
        alpha[2 * i] = alpha[2 * i + 1] = a;
    }
}

// dst = value + dst * (255 - alpha) / 255 over one row, the division rounded
// exactly for 0 ... 255 * 255: in 16 bits (255 * 255 + 128 still fits),
// with (x + (x >> 8)) >> 8 as one multiply-high by 257. Alpha 0 with value 0
// leaves the byte as it was, and alpha 255 puts the value in its place.
inline std::uint8_t blended(std::uint8_t dst, std::uint8_t value, std::uint8_t alpha) {
    const auto x = static_cast<std::uint32_t>(dst * (255 - alpha) + 128);
    return static_cast<std::uint8_t>(value + ((x * 257u) >> 16));
}

// The same under each byte's 255 - alpha, as a translucent span keeps it:
// the vector loops then need not work it out.
void blendRowPlain(std::uint8_t* __restrict dst, const std::uint8_t* __restrict value,
                   const std::uint8_t* __restrict rest, std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) dst[i] = blended(dst[i], value[i], static_cast<std::uint8_t>(255 - rest[i]));
}

// The same under one alpha for every byte, which is then never read.
void blendEvenPlain(std::uint8_t* __restrict dst, const std::uint8_t* __restrict value, std::uint8_t alpha,
                    std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) dst[i] = blended(dst[i], value[i], alpha);
}

// The same with four values (as in memory) over and over, which are then
// never read from the layer: a flat box.
void blendEvenSolidPlain(std::uint8_t* dst, std::uint32_t repeat, std::uint8_t alpha, std::int64_t count) {
    std::uint8_t value[4];
    std::memcpy(value, &repeat, sizeof value);
    for (std::int64_t i = 0; i < count; ++i) dst[i] = blended(dst[i], value[i % 4], alpha);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KESTRIN_BLEND_AVX2 1
// The same, 32 bytes a step and then 16; the build targets plain x86-64, so
// these are chosen at run time on processors that have AVX2 (or the 64-byte
// ones below, with AVX-512BW, about twice as fast on a row in the cache).
// Unpacking and packing work within 128-bit lanes, so the order holds.
__attribute__((target("avx2"))) inline __m256i blended32(__m256i d, __m256i v, __m256i rest) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i half = _mm256_set1_epi16(128);
    const __m256i scale = _mm256_set1_epi16(257);
    __m256i low = _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi8(rest, zero));
    __m256i high = _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi8(rest, zero));
    low = _mm256_mulhi_epu16(_mm256_add_epi16(low, half), scale);
    high = _mm256_mulhi_epu16(_mm256_add_epi16(high, half), scale);
    return _mm256_add_epi8(v, _mm256_packus_epi16(low, high));
}

__attribute__((target("avx2"))) inline __m128i blended16(__m128i d, __m128i v, __m128i rest) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    const __m128i scale = _mm_set1_epi16(257);
    __m128i low = _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(rest, zero));
    __m128i high = _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(rest, zero));
    low = _mm_mulhi_epu16(_mm_add_epi16(low, half), scale);
    high = _mm_mulhi_epu16(_mm_add_epi16(high, half), scale);
    return _mm_add_epi8(v, _mm_packus_epi16(low, high));
}

__attribute__((target("avx2"))) void blendRowAvx2(std::uint8_t* __restrict dst, const std::uint8_t* __restrict value,
                                                  const std::uint8_t* __restrict rest, std::int64_t count) {
    std::int64_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(value + i));
        const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rest + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), blended32(d, v, r));
    }
    if (i + 16 <= count) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(value + i));
        const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rest + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), blended16(d, v, r));
        i += 16;
    }
    blendRowPlain(dst + i, value + i, rest + i, count - i);
}

__attribute__((target("avx2"))) void blendEvenAvx2(std::uint8_t* __restrict dst, const std::uint8_t* __restrict value,
                                                   std::uint8_t alpha, std::int64_t count) {
    const __m256i rest = _mm256_set1_epi8(static_cast<char>(255 - alpha));
    std::int64_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(value + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), blended32(d, v, rest));
    }
    if (i + 16 <= count) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(value + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), blended16(d, v, _mm256_castsi256_si128(rest)));
        i += 16;
    }
    blendEvenPlain(dst + i, value + i, alpha, count - i);
}

__attribute__((target("avx2"))) void blendEvenSolidAvx2(std::uint8_t* dst, std::uint32_t repeat, std::uint8_t alpha,
                                                        std::int64_t count) {
    const __m256i v = _mm256_set1_epi32(static_cast<int>(repeat));
    const __m256i rest = _mm256_set1_epi8(static_cast<char>(255 - alpha));
    std::int64_t i = 0;
    if (alpha == 255) {
        for (; i + 32 <= count; i += 32) _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), v);
    } else {
        for (; i + 32 <= count; i += 32) {
            const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), blended32(d, v, rest));
        }
    }
    // Spans are mostly whole 16-byte chunks: the half vector saves most
    // tails a byte loop.
    if (i + 16 <= count) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i out = alpha == 255 ? _mm256_castsi256_si128(v)
                                         : blended16(d, _mm256_castsi256_si128(v), _mm256_castsi256_si128(rest));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
        i += 16;
    }
    blendEvenSolidPlain(dst + i, repeat, alpha, count - i);
}


// 64 bytes a step on processors with AVX-512BW, the last stretch through a
// mask instead of a byte loop.
__attribute__((target("avx512f,avx512bw"))) inline __m512i blended64(__m512i d, __m512i v, __m512i rest) {
    const __m512i zero = _mm512_setzero_si512();
    const __m512i half = _mm512_set1_epi16(128);
    const __m512i scale = _mm512_set1_epi16(257);
    __m512i low = _mm512_mullo_epi16(_mm512_unpacklo_epi8(d, zero), _mm512_unpacklo_epi8(rest, zero));
    __m512i high = _mm512_mullo_epi16(_mm512_unpackhi_epi8(d, zero), _mm512_unpackhi_epi8(rest, zero));
    low = _mm512_mulhi_epu16(_mm512_add_epi16(low, half), scale);
    high = _mm512_mulhi_epu16(_mm512_add_epi16(high, half), scale);
    return _mm512_add_epi8(v, _mm512_packus_epi16(low, high));
}

__attribute__((target("avx512f,avx512bw"))) void blendRowAvx512(std::uint8_t* __restrict dst,
                                                               const std::uint8_t* __restrict value,
                                                               const std::uint8_t* __restrict rest,
                                                               std::int64_t count) {
    std::int64_t i = 0;
    for (; i + 64 <= count; i += 64) {
        const __m512i d = _mm512_loadu_si512(dst + i);
        const __m512i v = _mm512_loadu_si512(value + i);
        _mm512_storeu_si512(dst + i, blended64(d, v, _mm512_loadu_si512(rest + i)));
    }
    if (i < count) {
        const __mmask64 lanes = (__mmask64{1} << (count - i)) - 1;
        const __m512i d = _mm512_maskz_loadu_epi8(lanes, dst + i);
        const __m512i v = _mm512_maskz_loadu_epi8(lanes, value + i);
        _mm512_mask_storeu_epi8(dst + i, lanes, blended64(d, v, _mm512_maskz_loadu_epi8(lanes, rest + i)));
    }
}

__attribute__((target("avx512f,avx512bw"))) void blendEvenAvx512(std::uint8_t* __restrict dst,
                                                                const std::uint8_t* __restrict value,
                                                                std::uint8_t alpha, std::int64_t count) {
    const __m512i rest = _mm512_set1_epi8(static_cast<char>(255 - alpha));
    std::int64_t i = 0;
    for (; i + 64 <= count; i += 64) {
        const __m512i d = _mm512_loadu_si512(dst + i);
        const __m512i v = _mm512_loadu_si512(value + i);
        _mm512_storeu_si512(dst + i, blended64(d, v, rest));
    }
    if (i < count) {
        const __mmask64 lanes = (__mmask64{1} << (count - i)) - 1;
        const __m512i d = _mm512_maskz_loadu_epi8(lanes, dst + i);
        const __m512i v = _mm512_maskz_loadu_epi8(lanes, value + i);
        _mm512_mask_storeu_epi8(dst + i, lanes, blended64(d, v, rest));
    }
}

__attribute__((target("avx512f,avx512bw"))) void blendEvenSolidAvx512(std::uint8_t* dst, std::uint32_t repeat,
                                                                     std::uint8_t alpha, std::int64_t count) {
    const __m512i v = _mm512_set1_epi32(static_cast<int>(repeat));
    const __m512i rest = _mm512_set1_epi8(static_cast<char>(255 - alpha));
    std::int64_t i = 0;
    if (alpha == 255) {
        for (; i + 64 <= count; i += 64) _mm512_storeu_si512(dst + i, v);
    } else {
        for (; i + 64 <= count; i += 64) _mm512_storeu_si512(dst + i, blended64(_mm512_loadu_si512(dst + i), v, rest));
    }
    if (i < count) {
        const __mmask64 lanes = (__mmask64{1} << (count - i)) - 1;
        const __m512i out = alpha == 255 ? v : blended64(_mm512_maskz_loadu_epi8(lanes, dst + i), v, rest);
        _mm512_mask_storeu_epi8(dst + i, lanes, out);
    }
}
#endif

// Premultiplied BGRA as libyuv blends it, the frame kept opaque: each colour
// byte min(255, value + (dst * (256 - alpha) >> 8)), alpha 255. The vector
// versions below give the same bytes without a call per span.
void blendBgraPlain(std::uint8_t* dst, const std::uint8_t* value, std::int64_t bytes) {
    libyuv::ARGBBlend(value, 0, dst, 0, dst, 0, static_cast<int>(bytes / 4), 1);
}

// The same with one pixel (its four bytes as in memory) all along, which is
// then never read from the layer: a widget's flat box.
void blendSolidPlain(std::uint8_t* dst, std::uint32_t pixel, std::int64_t bytes) {
    std::uint8_t value[4];
    std::memcpy(value, &pixel, sizeof value);
    const int rest = 256 - value[3];
    for (std::int64_t i = 0; i + 4 <= bytes; i += 4) {
        for (int c = 0; c < 3; ++c) {
            dst[i + c] = static_cast<std::uint8_t>(std::min(255, value[c] + ((rest * dst[i + c]) >> 8)));
        }
        dst[i + 3] = 255;
    }
}

#ifdef KESTRIN_BLEND_AVX2
// Each pixel's 256 - alpha in both of its 16-bit halves; B and R are the low
// bytes of the halves, G and A the high ones, each multiplied in place.
__attribute__((target("avx2"))) inline __m256i bgraBlended32(__m256i d, __m256i v) {
    const __m256i alphaWords = _mm256_shuffle_epi8(
        v, _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1, 3, -1, 3, -1, 7, -1, 7, -1, 11,
                            -1, 11, -1, 15, -1, 15, -1));
    const __m256i rest = _mm256_sub_epi16(_mm256_set1_epi16(256), alphaWords);
    const __m256i low = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(d, _mm256_set1_epi16(0x00ff)), rest), 8);
    const __m256i high =
        _mm256_and_si256(_mm256_mullo_epi16(_mm256_srli_epi16(d, 8), rest), _mm256_set1_epi16(static_cast<short>(0xff00)));
    const __m256i opaque = _mm256_or_si256(v, _mm256_set1_epi32(static_cast<int>(0xff000000u)));
    return _mm256_adds_epu8(opaque, _mm256_or_si256(low, high));
}

__attribute__((target("avx2"))) void blendBgraAvx2(std::uint8_t* dst, const std::uint8_t* value, std::int64_t bytes) {
    std::int64_t i = 0;
    for (; i + 32 <= bytes; i += 32) {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(value + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), bgraBlended32(d, v));
    }
    if (i < bytes) {
        // The last pixels through a whole vector in the stack.
        alignas(32) std::uint8_t d[32] = {}, v[32] = {};
        const auto rest = static_cast<std::size_t>(bytes - i);
        std::memcpy(d, dst + i, rest);
        std::memcpy(v, value + i, rest);
        _mm256_store_si256(reinterpret_cast<__m256i*>(d),
                           bgraBlended32(_mm256_load_si256(reinterpret_cast<const __m256i*>(d)),
                                         _mm256_load_si256(reinterpret_cast<const __m256i*>(v))));
        std::memcpy(dst + i, d, rest);
    }
}

__attribute__((target("avx2"))) void blendSolidAvx2(std::uint8_t* dst, std::uint32_t pixel, std::int64_t bytes) {
    const __m256i v = _mm256_set1_epi32(static_cast<int>(pixel));
    std::int64_t i = 0;
    if (pixel >> 24 == 255) {
        // Opaque: the pixel replaces the frame's, which need not be read.
        for (; i + 32 <= bytes; i += 32) _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), v);
    } else {
        for (; i + 32 <= bytes; i += 32) {
            const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), bgraBlended32(d, v));
        }
    }
    blendSolidPlain(dst + i, pixel, bytes - i);
}

__attribute__((target("avx512f,avx512bw"))) inline __m512i bgraBlended64(__m512i d, __m512i v) {
    const __m512i alphaWords = _mm512_shuffle_epi8(
        v, _mm512_set4_epi32(static_cast<int>(0x800f800fu), static_cast<int>(0x800b800bu),
                             static_cast<int>(0x80078007u), static_cast<int>(0x80038003u)));
    const __m512i rest = _mm512_sub_epi16(_mm512_set1_epi16(256), alphaWords);
    const __m512i low = _mm512_srli_epi16(_mm512_mullo_epi16(_mm512_and_si512(d, _mm512_set1_epi16(0x00ff)), rest), 8);
    const __m512i high =
        _mm512_and_si512(_mm512_mullo_epi16(_mm512_srli_epi16(d, 8), rest), _mm512_set1_epi16(static_cast<short>(0xff00)));
    const __m512i opaque = _mm512_or_si512(v, _mm512_set1_epi32(static_cast<int>(0xff000000u)));
    return _mm512_adds_epu8(opaque, _mm512_or_si512(low, high));
}

__attribute__((target("avx512f,avx512bw"))) void blendBgraAvx512(std::uint8_t* dst, const std::uint8_t* value,
                                                                std::int64_t bytes) {
    std::int64_t i = 0;
    for (; i + 64 <= bytes; i += 64) {
        const __m512i d = _mm512_loadu_si512(dst + i);
        const __m512i v = _mm512_loadu_si512(value + i);
        _mm512_storeu_si512(dst + i, bgraBlended64(d, v));
    }
    if (i < bytes) {
        const __mmask64 lanes = (__mmask64{1} << (bytes - i)) - 1;
        const __m512i d = _mm512_maskz_loadu_epi8(lanes, dst + i);
        const __m512i v = _mm512_maskz_loadu_epi8(lanes, value + i);
        _mm512_mask_storeu_epi8(dst + i, lanes, bgraBlended64(d, v));
    }
}

__attribute__((target("avx512f,avx512bw"))) void blendSolidAvx512(std::uint8_t* dst, std::uint32_t pixel,
                                                                 std::int64_t bytes) {
    const __m512i v = _mm512_set1_epi32(static_cast<int>(pixel));
    const bool opaque = pixel >> 24 == 255;
    std::int64_t i = 0;
    if (opaque) {
        for (; i + 64 <= bytes; i += 64) _mm512_storeu_si512(dst + i, v);
    } else {
        for (; i + 64 <= bytes; i += 64) _mm512_storeu_si512(dst + i, bgraBlended64(_mm512_loadu_si512(dst + i), v));
    }
    if (i < bytes) {
        const __mmask64 lanes = (__mmask64{1} << (bytes - i)) - 1;
        const __m512i out = opaque ? v : bgraBlended64(_mm512_maskz_loadu_epi8(lanes, dst + i), v);
        _mm512_mask_storeu_epi8(dst + i, lanes, out);
    }
}
#endif

using BlendRow = void (*)(std::uint8_t*, const std::uint8_t*, const std::uint8_t*, std::int64_t);
using BlendEven = void (*)(std::uint8_t*, const std::uint8_t*, std::uint8_t, std::int64_t);
using BlendBgra = void (*)(std::uint8_t*, const std::uint8_t*, std::int64_t);
using BlendSolid = void (*)(std::uint8_t*, std::uint32_t, std::int64_t);
using BlendEvenSolid = void (*)(std::uint8_t*, std::uint32_t, std::uint8_t, std::int64_t);

struct BlendKernels {
    int bits = 0; // the vector width
    BlendRow row = blendRowPlain;
    BlendEven even = blendEvenPlain;
    BlendEvenSolid evenSolid = blendEvenSolidPlain;
    BlendBgra bgra = blendBgraPlain;
    BlendSolid solid = blendSolidPlain;
};

// Constant, so that the row walk made for each set calls its loops directly.
constexpr BlendKernels plainKernels{};
#ifdef KESTRIN_BLEND_AVX2
constexpr BlendKernels avx2Kernels{256, blendRowAvx2, blendEvenAvx2, blendEvenSolidAvx2, blendBgraAvx2, blendSolidAvx2};
constexpr BlendKernels avx512Kernels{512,           blendRowAvx512,   blendEvenAvx512, blendEvenSolidAvx512,
                                     blendBgraAvx512, blendSolidAvx512};
#endif

// The widest the processor has, up to bits.
const BlendKernels* widestKernels(int bits) {
#ifdef KESTRIN_BLEND_AVX2
    if (bits >= 512 && __builtin_cpu_supports("avx512bw")) return &avx512Kernels;
    if (bits >= 256 && __builtin_cpu_supports("avx2")) return &avx2Kernels;
#endif
    return &plainKernels;
}

std::atomic<const BlendKernels*> chosenKernels{nullptr};

const BlendKernels& kernels() {
    const BlendKernels* chosen = chosenKernels.load(std::memory_order_relaxed);
    if (!chosen) {
        chosen = widestKernels(512);
        chosenKernels.store(chosen, std::memory_order_relaxed);
    }
    return *chosen;
}

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
__attribute__((optimize("O3"), target_clones("avx2", "default")))
#endif
void blendWideRow(std::uint16_t* __restrict dst, const std::uint16_t* __restrict value,
                  const std::uint8_t* __restrict alpha, std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) {
        const std::uint32_t x = static_cast<std::uint32_t>(dst[i]) * (255u - alpha[i]);
        dst[i] = static_cast<std::uint16_t>(value[i] + (x + 127u) / 255u);
    }
}

// BT.709 limited range at 10 bits (offsets 64 and 512, luma span 876,
// chroma span 896), from 8-bit premultiplied terms in 1/256.
inline std::uint16_t wide(int offset, int a, int termSum) {
    return static_cast<std::uint16_t>(std::clamp((offset * 256 * a / 255 + termSum + 128) >> 8, 0, 1023));
}

} // namespace

std::shared_ptr<const PixelBufferLayer> PixelBufferLayer::make(const QImage& image, std::int32_t x, std::int32_t y,
                                                               PixelFormat format) {
    if (image.isNull()) {
        return nullptr;
    }
    const QImage premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied
                                     ? image
                                     : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return make(premultiplied.constBits(), premultiplied.bytesPerLine(), premultiplied.width(), premultiplied.height(), x,
                y, format);
}

std::shared_ptr<const PixelBufferLayer> PixelBufferLayer::make(const std::uint8_t* bgra, std::int64_t stride,
                                                               std::int32_t width, std::int32_t height, std::int32_t x,
                                                               std::int32_t y, PixelFormat format) {
    if (!bgra || width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        return nullptr;
    }
    auto layer = std::shared_ptr<PixelBufferLayer>(new PixelBufferLayer);
    layer->format_ = format;
    const auto pixel = [&](std::int64_t row, std::int64_t column) { return bgra + row * stride + column * 4; };
    if (format == PixelFormat::bgra) {
        layer->x_ = x;
        layer->y_ = y;
        layer->width_ = width;
        layer->height_ = height;
        Plane plane;
        plane.rowBytes = std::int64_t{width} * 4;
        plane.rows = height;
        plane.bytesPerPixel = 4;
        // Appended row by row: the plane is written once, never cleared first.
        plane.values.reserve(static_cast<std::size_t>(plane.rowBytes * height));
        for (std::int64_t row = 0; row < height; ++row) {
            plane.values.insert(plane.values.end(), pixel(row, 0), pixel(row, 0) + plane.rowBytes);
        }
        findSpans(plane, nullptr, {});
        layer->planes_.push_back(std::move(plane));
        return layer;
    }
    if (format == PixelFormat::yuv422p10) {
        // Chroma covers pixel pairs of one row.
        layer->x_ = x - (((x % 2) + 2) % 2);
        layer->y_ = y;
        const std::int32_t shift = x - layer->x_;
        layer->width_ = (width + shift + 1) / 2 * 2;
        layer->height_ = height;
        const std::int64_t w = layer->width_;
        const std::int64_t h = height;
        auto argbAt = [&](std::int64_t row, std::int64_t column, int out[4]) {
            const std::int64_t c = column - shift;
            if (c < 0 || c >= width) {
                out[0] = out[1] = out[2] = out[3] = 0;
                return;
            }
            const auto* p = pixel(row, c);
            out[0] = p[3];
            out[1] = p[2];
            out[2] = p[1];
            out[3] = p[0];
        };
        Plane luma{{}, std::vector<std::uint8_t>(static_cast<std::size_t>(w * h)), w, h, 2,
                   std::vector<std::uint16_t>(static_cast<std::size_t>(w * h)), {}, {}, {}};
        Plane u{{}, std::vector<std::uint8_t>(static_cast<std::size_t>(w / 2 * h)), w / 2, h, 2,
                std::vector<std::uint16_t>(static_cast<std::size_t>(w / 2 * h)), {}, {}, {}};
        Plane v = u;
        for (std::int64_t row = 0; row < h; ++row) {
            for (std::int64_t column = 0; column < w; column += 2) {
                int p0[4], p1[4];
                argbAt(row, column, p0);
                argbAt(row, column + 1, p1);
                for (const auto* p : {p0, p1}) {
                    const auto index = static_cast<std::size_t>(row * w + column + (p == p1 ? 1 : 0));
                    luma.wide[index] = wide(64, p[0], 187 * p[1] + 629 * p[2] + 63 * p[3]);
                    luma.alpha[index] = static_cast<std::uint8_t>(p[0]);
                }
                const int a = (p0[0] + p1[0] + 1) / 2;
                const int r = (p0[1] + p1[1] + 1) / 2;
                const int g = (p0[2] + p1[2] + 1) / 2;
                const int b = (p0[3] + p1[3] + 1) / 2;
                const auto index = static_cast<std::size_t>(row * (w / 2) + column / 2);
                u.wide[index] = wide(512, a, -103 * r - 347 * g + 450 * b);
                v.wide[index] = wide(512, a, 450 * r - 409 * g - 41 * b);
                u.alpha[index] = v.alpha[index] = static_cast<std::uint8_t>(a);
            }
        }
        layer->planes_.push_back(std::move(luma));
        layer->planes_.push_back(std::move(u));
        layer->planes_.push_back(std::move(v));
        return layer;
    }
    if (format != PixelFormat::nv12 && format != PixelFormat::i420) {
        return nullptr;
    }
    // Chroma covers 2 x 2 pixels: the layer starts on even coordinates and
    // spans whole pairs; a pixel beyond the image counts as transparent.
    layer->x_ = x - (((x % 2) + 2) % 2);
    layer->y_ = y - (((y % 2) + 2) % 2);
    layer->width_ = (width + (x - layer->x_) + 1) / 2 * 2;
    layer->height_ = (height + (y - layer->y_) + 1) / 2 * 2;
    const std::int64_t w = layer->width_;
    const std::int64_t h = layer->height_;
    const std::int64_t ch = h / 2;
    const auto bytes = [](std::int64_t n) { return std::vector<std::uint8_t>(static_cast<std::size_t>(n)); };
    layer->planes_.push_back({bytes(w * h), bytes(w * h), w, h, 1, {}, {}, {}, {}});
    if (format == PixelFormat::nv12) {
        // Interleaved pairs, each byte with its pair's alpha.
        layer->planes_.push_back({bytes(w * ch), bytes(w * ch), w, ch, 1, {}, {}, {}, {}});
    } else {
        // U and V of a block have one alpha, kept with U.
        layer->planes_.push_back({bytes(w / 2 * ch), bytes(w / 2 * ch), w / 2, ch, 1, {}, {}, {}, {}});
        layer->planes_.push_back({bytes(w / 2 * ch), {}, w / 2, ch, 1, {}, {}, {}, {}});
    }
    layer->convertYuv(bgra, stride, width, height, x, y, 0, w / 2, 0, ch);
    layer->findAllSpans({});
    return layer;
}

void PixelBufferLayer::convertYuv(const std::uint8_t* bgra, std::int64_t stride, std::int32_t width,
                                  std::int32_t height, std::int32_t x, std::int32_t y, std::int64_t firstBlockColumn,
                                  std::int64_t endBlockColumn, std::int64_t firstBlockRow, std::int64_t endBlockRow) {
    const std::int32_t shiftX = x - x_;
    const std::int32_t shiftY = y - y_;
    const std::int64_t w = width_;
    const bool interleaved = format_ == PixelFormat::nv12;
    Plane& luma = planes_[0];
    const std::int64_t columns = endBlockColumn - firstBlockColumn;
    const std::int64_t rows = endBlockRow - firstBlockRow;
    if (columns <= 0 || rows <= 0) return;
    const std::int64_t span = columns * 2;
    const std::int64_t firstColumn = firstBlockColumn * 2 - shiftX; // in image columns
    const std::int64_t firstImageRow = firstBlockRow * 2 - shiftY;
    // Blocks inside the image are read from it; the others from their
    // pixels copied into a transparent frame, so that the rows below run
    // without a test per pixel.
    const bool inside = firstColumn >= 0 && firstColumn + span <= width && firstImageRow >= 0 &&
                        firstImageRow + rows * 2 <= height;
    std::vector<std::uint8_t> padded;
    if (!inside) {
        padded.assign(static_cast<std::size_t>(rows * 2 * span * 4), 0);
        const std::int64_t from = std::max<std::int64_t>(firstColumn, 0);
        const std::int64_t to = std::min<std::int64_t>(firstColumn + span, width);
        for (std::int64_t row = 0; row < rows * 2; ++row) {
            const std::int64_t imageRow = firstImageRow + row;
            if (imageRow < 0 || imageRow >= height || from >= to) continue;
            std::memcpy(padded.data() + (row * span + (from - firstColumn)) * 4, bgra + imageRow * stride + from * 4,
                        static_cast<std::size_t>((to - from) * 4));
        }
    }
    const auto pixels = [&](std::int64_t row) {
        return inside ? bgra + (firstImageRow + row) * stride + firstColumn * 4 : padded.data() + row * span * 4;
    };
    for (std::int64_t row = 0; row < rows * 2; ++row) {
        const auto at = static_cast<std::size_t>((firstBlockRow * 2 + row) * w + firstBlockColumn * 2);
        lumaRow(pixels(row), luma.values.data() + at, luma.alpha.data() + at, span);
    }
    for (std::int64_t row = 0; row < rows; ++row) {
        const std::uint8_t* top = pixels(row * 2);
        const std::uint8_t* bottom = pixels(row * 2 + 1);
        const std::int64_t blockRow = firstBlockRow + row;
        if (interleaved) {
            const auto at = static_cast<std::size_t>(blockRow * w + firstBlockColumn * 2);
            chromaPairsRow(top, bottom, planes_[1].values.data() + at, planes_[1].alpha.data() + at, columns);
        } else {
            const auto at = static_cast<std::size_t>(blockRow * (w / 2) + firstBlockColumn);
            chromaRow(top, bottom, planes_[1].values.data() + at, planes_[2].values.data() + at,
                      planes_[1].alpha.data() + at, columns);
        }
    }
}

std::shared_ptr<const PixelBufferLayer> PixelBufferLayer::remake(const PixelBufferLayer& previous,
                                                                 const std::uint8_t* bgra, std::int64_t stride,
                                                                 std::int32_t width, std::int32_t height,
                                                                 std::int32_t x, std::int32_t y, PixelFormat format,
                                                                 Changed changed) {
    return remake(previous, bgra, stride, width, height, x, y, format, std::span<const Changed>(&changed, 1));
}

namespace {

bool sameShapeAs(const PixelBufferLayer& previous, std::int32_t width, std::int32_t height, std::int32_t x,
                 std::int32_t y, PixelFormat format) {
    const bool yuv = format == PixelFormat::nv12 || format == PixelFormat::i420;
    const auto even = [](std::int32_t v) { return v - (((v % 2) + 2) % 2); };
    return yuv && previous.format() == format && previous.x() == even(x) && previous.y() == even(y) &&
           previous.width() == (width + (x - even(x)) + 1) / 2 * 2 &&
           previous.height() == (height + (y - even(y)) + 1) / 2 * 2;
}

bool allInside(std::span<const PixelBufferLayer::Changed> changed, std::int32_t width, std::int32_t height) {
    return std::all_of(changed.begin(), changed.end(), [&](const PixelBufferLayer::Changed& c) {
        return c.left >= 0 && c.top >= 0 && c.left < c.right && c.top < c.bottom && c.right <= width &&
               c.bottom <= height;
    });
}

std::atomic<std::uint64_t> lastSerial{0};

} // namespace

std::shared_ptr<const PixelBufferLayer> PixelBufferLayer::remake(const PixelBufferLayer& previous,
                                                                 const std::uint8_t* bgra, std::int64_t stride,
                                                                 std::int32_t width, std::int32_t height,
                                                                 std::int32_t x, std::int32_t y, PixelFormat format,
                                                                 std::span<const Changed> changed) {
    const bool inside = !changed.empty() && allInside(changed, width, height);
    if (!bgra || !sameShapeAs(previous, width, height, x, y, format) || !inside)
        return make(bgra, stride, width, height, x, y, format);
    auto layer = std::shared_ptr<PixelBufferLayer>(new PixelBufferLayer(previous));
    layer->serial_ = 0;
    layer->remadeFrom_ = 0;
    layer->changedSince_.clear();
    layer->convertChanged(bgra, stride, width, height, x, y, changed);
    return layer;
}

std::shared_ptr<const PixelBufferLayer> PixelBufferLayer::remake(const PixelBufferLayer& previous,
                                                                 const std::uint8_t* bgra, std::int64_t stride,
                                                                 std::int32_t width, std::int32_t height,
                                                                 std::int32_t x, std::int32_t y, PixelFormat format,
                                                                 std::span<const Changed> changed,
                                                                 const std::shared_ptr<Spares>& spares) {
    const bool inside = !changed.empty() && allInside(changed, width, height);
    if (!spares || !bgra || !sameShapeAs(previous, width, height, x, y, format) || !inside)
        return remake(previous, bgra, stride, width, height, x, y, format, changed);
    // The spare previous was remade from differs from it only where previous
    // changed, so those boxes and the new ones bring it up to date.
    std::unique_ptr<PixelBufferLayer> layer = previous.remadeFrom_ ? spares->take(previous.remadeFrom_) : nullptr;
    std::vector<Changed> boxes;
    if (layer && layer->format_ == previous.format_ && layer->x_ == previous.x_ && layer->y_ == previous.y_ &&
        layer->width_ == previous.width_ && layer->height_ == previous.height_ &&
        layer->planes_.size() == previous.planes_.size() && allInside(previous.changedSince_, width, height)) {
        boxes = previous.changedSince_;
    } else {
        if (layer) spares->giveBack(std::move(layer));
        layer = std::make_unique<PixelBufferLayer>(previous);
    }
    boxes.insert(boxes.end(), changed.begin(), changed.end());
    layer->convertChanged(bgra, stride, width, height, x, y, boxes);
    layer->serial_ = lastSerial.fetch_add(1, std::memory_order_relaxed) + 1;
    layer->remadeFrom_ = previous.serial_;
    layer->changedSince_.assign(changed.begin(), changed.end());
    return std::shared_ptr<const PixelBufferLayer>(
        layer.release(), [weak = std::weak_ptr<Spares>(spares)](const PixelBufferLayer* done) {
            std::unique_ptr<PixelBufferLayer> owned(const_cast<PixelBufferLayer*>(done));
            if (const auto back = weak.lock()) back->giveBack(std::move(owned));
        });
}

void PixelBufferLayer::convertChanged(const std::uint8_t* bgra, std::int64_t stride, std::int32_t width,
                                      std::int32_t height, std::int32_t x, std::int32_t y,
                                      std::span<const Changed> changed) {
    // The 2 x 2 blocks the changed pixels touch, in layer coordinates; the
    // spans found again only in their columns.
    std::vector<BlockBox> blocks;
    blocks.reserve(changed.size());
    for (const Changed& c : changed) {
        const std::int64_t firstColumn = (c.left + (x - x_)) / 2;
        const std::int64_t endColumn = (c.right + (x - x_) + 1) / 2;
        const std::int64_t firstRow = (c.top + (y - y_)) / 2;
        const std::int64_t endRow = (c.bottom + (y - y_) + 1) / 2;
        blocks.push_back({firstColumn, endColumn, firstRow, endRow});
    }
    // A zone redrawn in two drawings comes twice, and a moving fill's boxes
    // overlap: boxes that overlap are taken as one where it covers no more
    // blocks than the two apart, so no block is converted twice.
    const auto area = [](const BlockBox& b) { return (b.endColumn - b.firstColumn) * (b.endRow - b.firstRow); };
    // The two as one, where that is no larger than the two apart.
    const auto joined = [&](const BlockBox& a, const BlockBox& b) -> std::optional<BlockBox> {
        const std::int64_t columns = std::min(a.endColumn, b.endColumn) - std::max(a.firstColumn, b.firstColumn);
        const std::int64_t rows = std::min(a.endRow, b.endRow) - std::max(a.firstRow, b.firstRow);
        if (columns <= 0 || rows <= 0) return std::nullopt;
        const BlockBox both{std::min(a.firstColumn, b.firstColumn), std::max(a.endColumn, b.endColumn),
                            std::min(a.firstRow, b.firstRow), std::max(a.endRow, b.endRow)};
        if (area(both) > area(a) + area(b) - columns * rows) return std::nullopt;
        return both;
    };
    std::vector<BlockBox> apart;
    apart.reserve(blocks.size());
    for (BlockBox box : blocks) {
        for (std::size_t k = 0; k < apart.size();) {
            if (const auto both = joined(apart[k], box)) {
                box = *both;
                apart.erase(apart.begin() + static_cast<std::ptrdiff_t>(k));
                k = 0;
            } else {
                ++k;
            }
        }
        apart.push_back(box);
    }
    blocks = std::move(apart);
    for (const BlockBox& b : blocks)
        convertYuv(bgra, stride, width, height, x, y, b.firstColumn, b.endColumn, b.firstRow, b.endRow);
    findAllSpans(blocks);
}

void PixelBufferLayer::Spares::keepOnly(std::span<const std::uint64_t> serials) {
    std::vector<std::unique_ptr<PixelBufferLayer>> dropped;
    {
        const std::lock_guard lock(mutex_);
        for (auto& layer : layers_)
            if (std::find(serials.begin(), serials.end(), layer->serial_) == serials.end())
                dropped.push_back(std::move(layer));
        std::erase(layers_, nullptr);
    }
}

std::unique_ptr<PixelBufferLayer> PixelBufferLayer::Spares::take(std::uint64_t serial) {
    const std::lock_guard lock(mutex_);
    const auto found =
        std::find_if(layers_.begin(), layers_.end(), [&](const auto& layer) { return layer->serial_ == serial; });
    if (found == layers_.end()) return nullptr;
    auto layer = std::move(*found);
    layers_.erase(found);
    return layer;
}

void PixelBufferLayer::Spares::giveBack(std::unique_ptr<PixelBufferLayer> layer) {
    const std::lock_guard lock(mutex_);
    layers_.push_back(std::move(layer));
}

void PixelBufferLayer::findAllSpans(std::span<const BlockBox> blocks) {
    std::vector<ByteBox> luma, chroma;
    for (const BlockBox& b : blocks) {
        luma.push_back({b.firstRow * 2, b.endRow * 2, b.firstColumn * 2, b.endColumn * 2});
        // NV12's chroma pairs take two bytes a block, I420's planes one.
        const std::int64_t perBlock = format_ == PixelFormat::nv12 ? 2 : 1;
        chroma.push_back({b.firstRow, b.endRow, b.firstColumn * perBlock, b.endColumn * perBlock});
    }
    findSpans(planes_[0], nullptr, luma);
    if (format_ == PixelFormat::i420) {
        findSpans(planes_[1], &planes_[2], chroma);
    } else if (format_ == PixelFormat::nv12) {
        findSpans(planes_[1], nullptr, chroma);
    }
}

namespace {

// Puts with in place of into[from, to), moving only what follows.
template <typename T>
void splice(std::vector<T>& into, std::size_t from, std::size_t to, const std::vector<T>& with) {
    const std::size_t kept = to - from;
    const auto at = [](auto& v, std::size_t i) { return v.begin() + static_cast<std::ptrdiff_t>(i); };
    if (with.size() >= kept) {
        std::copy(with.begin(), at(with, kept), at(into, from));
        into.insert(at(into, to), at(with, kept), with.end());
    } else {
        std::copy(with.begin(), with.end(), at(into, from));
        into.erase(at(into, from + with.size()), at(into, to));
    }
}

} // namespace

// Finds a plane's spans in named passes over its rows: the rows and chunk
// ranges the boxes touch, each row's chunks classified, a row kept as it was
// where its chunks are, else its runs put together, short runs blended with
// their neighbours and written as spans, and at the end the new spans and
// their alpha spliced in place of the old.
class PixelBufferLayer::SpanFinder {
public:
    SpanFinder(Plane& plane, const Plane* partner, std::span<const ByteBox> changed)
        : plane_(plane), partner_(partner), changed_(changed), packed_(plane.alpha.empty()),
          count_((plane.rowBytes + chunk - 1) / chunk),
          whole_(changed.empty() || plane.rowSpans.size() != static_cast<std::size_t>(plane.rows) + 1) {}

    // Flattened: the passes are one loop to the compiler, which keeps the
    // finder's state in registers across them.
    [[gnu::flatten]] void run() {
        if (!findRows()) return;
        findBoxRanges();
        rowBegin_ = oldIndex(firstRow_);
        for (std::int64_t row = firstRow_; row < endRow_; ++row) findRow(row);
        spliceSpans();
    }

private:
    // Rows are read in chunks of 16 bytes (16 samples, or 4 BGRA pixels); a
    // covered or even stretch shorter than four chunks is blended with its
    // neighbours instead (exact for any alpha), so that the glyph edges of a
    // text do not cut it into spans of a few bytes. An even stretch only
    // spares reading its alpha, less than the span costs, unless it is long:
    // a shade's steps of one alpha are blended with their neighbours too.
    static constexpr std::int64_t chunk = 16;
    static_assert(chunk == 2 * sizeof(std::uint64_t), "a chunk is read as two words");
    static constexpr std::int32_t shortest = 4;
    static constexpr std::int32_t shortestEven = 16;
    // A chunk's kind is one of the span kinds, one above, or clear.
    enum Kind : std::uint8_t { clear, translucent, covered, even, solid };
    static_assert(static_cast<int>(SpanKind::translucent) + 1 == translucent &&
                  static_cast<int>(SpanKind::covered) + 1 == covered && static_cast<int>(SpanKind::even) + 1 == even &&
                  static_cast<int>(SpanKind::solid) + 1 == solid);
    // A row is worked on as runs of chunks of one kind (chunk columns, end
    // exclusive), clear ones left out: a row has a few dozen spans but over
    // a hundred chunks, most of them only taken from its spans. The kind, the
    // alpha and the repeated bytes of a run are one word, so that telling
    // whether two runs are alike is two comparisons.
    struct Run {
        std::uint64_t key = 0; // kind, alpha << 8, repeat << 32
        std::uint32_t partnerRepeat = 0;
        std::int32_t begin = 0, end = 0;
    };
    struct AlphaCopy {
        std::uint32_t to;
        std::int64_t from; // in the alpha plane
        std::int32_t bytes;
    };
    using ChunkRange = std::pair<std::int64_t, std::int64_t>;

    static std::uint64_t keyOf(Kind kind, std::uint8_t alpha, std::uint32_t repeat) {
        return std::uint64_t{kind} | std::uint64_t{alpha} << 8 | std::uint64_t{repeat} << 32;
    }
    static Kind kindOf(const Run& run) { return static_cast<Kind>(run.key & 0xff); }
    static std::uint8_t alphaOf(const Run& run) { return static_cast<std::uint8_t>(run.key >> 8); }
    static std::uint64_t keyOfSpan(const Span& span) {
        return keyOf(static_cast<Kind>(static_cast<int>(span.kind) + 1), span.alpha, span.repeat);
    }
    static std::int32_t spanBegin(const Span& span) { return static_cast<std::int32_t>(span.begin / chunk); }
    static std::int32_t spanEnd(const Span& span) {
        return static_cast<std::int32_t>((span.end + chunk - 1) / chunk);
    }
    std::uint32_t oldIndex(std::int64_t row) const { return plane_.rowSpans[static_cast<std::size_t>(row)]; }

    // The rows to read: every row without spans yet or without boxes, else
    // those the boxes touch; false when there are none. Sets aside where
    // the range's spans and their alpha start and end.
    bool findRows() {
        if (whole_) {
            plane_.spans.clear();
            plane_.spanRest.clear();
            plane_.rowSpans.assign(static_cast<std::size_t>(plane_.rows) + 1, 0);
            endRow_ = plane_.rows;
        } else {
            firstRow_ = plane_.rows;
            endRow_ = 0;
            for (const ByteBox& b : changed_) {
                firstRow_ = std::min(firstRow_, std::clamp<std::int64_t>(b.firstRow, 0, plane_.rows));
                endRow_ = std::max(endRow_, std::clamp<std::int64_t>(b.endRow, 0, plane_.rows));
            }
            if (firstRow_ >= endRow_) return false;
        }
        spansBefore_ = oldIndex(firstRow_);
        spansAfter_ = oldIndex(endRow_);
        alphaBefore_ = whole_ ? 0 : alphaFrom(spansBefore_);
        alphaAfter_ = whole_ ? 0 : alphaFrom(spansAfter_);
        // The range's spans anew, written over the old ones that are read
        // already while they fit there; once a row has more than that room,
        // the rest go aside and take the place of the old ones left when
        // every row of the range is done. Their translucent alpha is written
        // in place afterwards, but for that of unchanged spans that stays
        // where it was.
        inPlace_ = spansBefore_;
        alphaCopies_.reserve(256);
        runs_.resize(static_cast<std::size_t>(count_) + 1);
        reads_.reserve(whole_ ? 1 : changed_.size());
        readRuns_.resize(static_cast<std::size_t>(count_));
        return true;
    }

    // The span alpha of the rows before and after the range stays; it starts
    // at the first translucent span from a row on.
    std::size_t alphaFrom(std::size_t index) const {
        for (; index < plane_.spans.size(); ++index)
            if (plane_.spans[index].kind == SpanKind::translucent)
                return static_cast<std::size_t>(plane_.spans[index].alphaAt);
        return plane_.spanRest.size();
    }

    // The chunk ranges of the boxes, row by row from left to right: the
    // ranges of row r are ranges_[rowRanges_[r - firstRow_]] up to the next.
    void findBoxRanges() {
        if (whole_) return;
        std::vector<ByteBox> boxes;
        boxes.reserve(changed_.size());
        for (const ByteBox& b : changed_)
            if (b.from < b.to) boxes.push_back(b);
        std::sort(boxes.begin(), boxes.end(), [](const ByteBox& a, const ByteBox& b) { return a.from < b.from; });
        rowRanges_.assign(static_cast<std::size_t>(endRow_ - firstRow_) + 1, 0);
        const auto rowsOf = [&](const ByteBox& b) {
            return std::pair{std::max(b.firstRow, firstRow_), std::min(b.endRow, endRow_)};
        };
        for (const ByteBox& b : boxes)
            for (auto [r, end] = rowsOf(b); r < end; ++r) ++rowRanges_[static_cast<std::size_t>(r - firstRow_) + 1];
        for (std::size_t r = 1; r < rowRanges_.size(); ++r) rowRanges_[r] += rowRanges_[r - 1];
        ranges_.resize(rowRanges_.back());
        std::vector<std::uint32_t> filled(rowRanges_.begin(), rowRanges_.end() - 1);
        for (const ByteBox& b : boxes) {
            const ChunkRange range{std::clamp<std::int64_t>(b.from / chunk, 0, count_),
                                   std::clamp<std::int64_t>((b.to + chunk - 1) / chunk, 0, count_)};
            for (auto [r, end] = rowsOf(b); r < end; ++r) ranges_[filled[static_cast<std::size_t>(r - firstRow_)]++] = range;
        }
    }

    // One row of the range: its chunks read again, and its spans kept where
    // they still give every chunk read its kind, else found anew.
    void findRow(std::int64_t row) {
        const std::uint32_t rowEnd = oldIndex(row + 1);
        findReads(row);
        if (readChunks(row, rowEnd))
            keepRow(row, rowEnd);
        else
            remakeRow(row, rowEnd);
        plane_.rowSpans[static_cast<std::size_t>(row) + 1] = static_cast<std::uint32_t>(written());
        rowBegin_ = rowEnd;
    }

    // The chunk ranges of the row to read, in order and apart; chunks read
    // twice have the same kind both times.
    void findReads(std::int64_t row) {
        reads_.clear();
        if (whole_) {
            reads_.emplace_back(0, count_);
            return;
        }
        const auto r = static_cast<std::size_t>(row - firstRow_);
        for (std::uint32_t k = rowRanges_[r]; k < rowRanges_[r + 1]; ++k) {
            const auto [from, to] = ranges_[k];
            if (!reads_.empty() && from <= reads_.back().second)
                reads_.back().second = std::max(reads_.back().second, to);
            else
                reads_.emplace_back(from, to);
        }
    }

    // The kinds of the chunks read again into readRuns_; true where each
    // still has the kind the row's spans give it.
    bool readChunks(std::int64_t row, std::uint32_t rowEnd) {
        const std::uint8_t* values = plane_.values.data() + row * plane_.rowBytes;
        const std::uint8_t* second = partner_ ? partner_->values.data() + row * plane_.rowBytes : nullptr;
        const std::uint8_t* alpha = packed_ ? nullptr : plane_.alpha.data() + row * plane_.rowBytes;
        const std::vector<Span>& old = plane_.spans;
        std::size_t readCount = 0;
        bool same = true;
        std::uint32_t under = rowBegin_;
        for (const auto& [firstChunk, endChunk] : reads_) {
            for (std::int64_t c = firstChunk; c < endChunk; ++c) {
                Run& run = readRuns_[readCount++];
                classify(values, second, alpha, c, run);
                if (!same) continue;
                while (under < rowEnd && spanEnd(old[under]) <= c) ++under;
                if (under < rowEnd && spanBegin(old[under]) <= c)
                    same = run.key == keyOfSpan(old[under]) && run.partnerRepeat == old[under].partnerRepeat;
                else
                    same = kindOf(run) == clear;
            }
        }
        return same;
    }

    // A chunk's kind from its bytes, written field by field where it is
    // kept (a run put together on the stack and copied whole was read back
    // before its parts were in place, a stall every chunk).
    void classify(const std::uint8_t* values, const std::uint8_t* second, const std::uint8_t* alpha, std::int64_t c,
                  Run& out) const {
        const std::int64_t from = c * chunk;
        const std::int64_t to = std::min(from + chunk, plane_.rowBytes);
        const std::uint8_t first = packed_ ? values[from | 3] : alpha[from];
        bool allClear = true;
        bool allCovered = true;
        bool allEven = !packed_;
        // Solid where the first four bytes repeat throughout (one BGRA
        // pixel, or one or two YUV values), here and in the partner;
        // a last chunk shorter than four bytes repeats its own.
        const auto firstFour = [&](const std::uint8_t* bytes) {
            std::uint8_t first4[4];
            // Taken as they are where the chunk has four: a division per
            // byte of every chunk read was most of the reading.
            if (to - from >= 4)
                std::memcpy(first4, bytes + from, sizeof first4);
            else
                for (std::int64_t j = 0; j < 4; ++j) first4[j] = bytes[from + j % (to - from)];
            std::uint32_t out = 0;
            std::memcpy(&out, first4, sizeof out);
            return out;
        };
        const std::uint32_t repeat = firstFour(values);
        const std::uint32_t partnerRepeat = second ? firstFour(second) : 0;
        bool allSolid = true;
        if (to - from == chunk) {
            // A whole chunk at once: clear where all its bytes (and alphas,
            // and the partner's bytes) are 0, covered where all its alphas
            // are 255, even where all its alphas are the first.
            std::uint64_t v[2], a[2], w[2] = {0, 0};
            std::memcpy(v, values + from, sizeof v);
            if (packed_) {
                allClear = (v[0] | v[1]) == 0;
                allCovered = (values[from + 3] & values[from + 7] & values[from + 11] & values[from + 15]) == 255;
            } else {
                std::memcpy(a, alpha + from, sizeof a);
                if (second) std::memcpy(w, second + from, sizeof w);
                allClear = (v[0] | v[1] | a[0] | a[1] | w[0] | w[1]) == 0;
                allCovered = (a[0] & a[1]) == ~std::uint64_t{0};
                const std::uint64_t repeated = std::uint64_t{first} * 0x0101010101010101ULL;
                allEven = a[0] == repeated && a[1] == repeated;
                allSolid = allEven && w[0] == w[1] && w[0] == std::uint64_t{partnerRepeat} * 0x100000001ULL;
            }
            allSolid = allSolid && v[0] == v[1] && v[0] == std::uint64_t{repeat} * 0x100000001ULL;
        } else {
            for (std::int64_t i = from; i < to; ++i) {
                // A byte is left alone where its alpha and its value are 0; it
                // replaces the frame's where its alpha is 255.
                const std::uint8_t a = packed_ ? values[i | 3] : alpha[i];
                allClear = allClear && a == 0 && values[i] == 0 && (!second || second[i] == 0);
                allCovered = allCovered && a == 255;
                allEven = allEven && a == first;
                allSolid = allSolid && values[i] == values[from + (i - from) % 4] &&
                           (!second || second[i] == second[from + (i - from) % 4]);
            }
            allSolid = allSolid && (packed_ || allEven);
        }
        out.begin = static_cast<std::int32_t>(c);
        out.end = out.begin + 1;
        out.partnerRepeat = allSolid && !allClear ? partnerRepeat : 0;
        out.key = allClear     ? keyOf(clear, 0, 0)
                  : allSolid   ? keyOf(solid, first, repeat)
                  : allCovered ? keyOf(covered, 255, 0)
                  : allEven    ? keyOf(even, first, 0)
                               : keyOf(translucent, 0, 0);
    }

    // The chunks as they were give the spans as they were (the spans found
    // are as long as they can be, none short but translucent ones), so the
    // row keeps its spans; their alpha stays in place where it is neither
    // moved nor read again.
    void keepRow(std::int64_t row, std::uint32_t rowEnd) {
        std::size_t read = 0;
        for (std::uint32_t s = rowBegin_; s < rowEnd; ++s) {
            Span span = plane_.spans[s];
            bool touched = false;
            if (span.kind == SpanKind::translucent) {
                while (read < reads_.size() && reads_[read].second <= spanBegin(span)) ++read;
                touched = read < reads_.size() && reads_[read].first < spanEnd(span);
            }
            placeAlpha(span, row, !touched && alphaBefore_ + freshAlpha_ == plane_.spans[s].alphaAt);
            put(span);
        }
    }

    // The row's runs from its chunks read again and, between them, the
    // kinds its spans give the chunks; short runs blended with their
    // neighbours; then written as spans.
    void remakeRow(std::int64_t row, std::uint32_t rowEnd) {
        collectRuns(rowEnd);
        blendShortRuns();
        if (fresh_.capacity() == 0 && inPlace_ + held_ > rowEnd) fresh_.reserve(spansAfter_ - rowEnd + held_ + 64);
        for (std::size_t r = 0; r < held_; ++r) {
            const Run& run = runs_[r];
            Span span{static_cast<std::int32_t>(run.begin * chunk),
                      static_cast<std::int32_t>(std::min<std::int64_t>(run.end * chunk, plane_.rowBytes)),
                      static_cast<SpanKind>(kindOf(run) - 1),
                      alphaOf(run),
                      0,
                      static_cast<std::uint32_t>(run.key >> 32),
                      run.partnerRepeat};
            placeAlpha(span, row, false);
            put(span);
        }
    }

    void collectRuns(std::uint32_t rowEnd) {
        held_ = 0;
        const std::vector<Span>& old = plane_.spans;
        // The kinds the row's spans give the chunks from..to - 1 (clear
        // between them), which every chunk still has where its bytes are
        // the same.
        std::uint32_t next = rowBegin_;
        const auto appendKept = [&](std::int32_t from, std::int32_t to) {
            if (from >= to) return;
            while (next < rowEnd && spanEnd(old[next]) <= from) ++next;
            for (std::uint32_t s = next; s < rowEnd && spanBegin(old[s]) < to; ++s) {
                const Span& span = old[s];
                append({keyOfSpan(span), span.partnerRepeat, std::max(spanBegin(span), from),
                        std::min(spanEnd(span), to)});
            }
        };
        std::int32_t at = 0;
        std::size_t readRun = 0;
        for (const auto& [firstChunk, endChunk] : reads_) {
            appendKept(at, static_cast<std::int32_t>(firstChunk));
            for (std::int64_t c = firstChunk; c < endChunk; ++c) append(readRuns_[readRun++]);
            at = static_cast<std::int32_t>(endChunk);
        }
        appendKept(at, static_cast<std::int32_t>(count_));
    }

    // Appends chunks of one kind, joining them to the run before where they
    // go on from it with the same kind: every run is as long as it can be.
    void append(const Run& run) {
        if (kindOf(run) == clear || run.begin >= run.end) return;
        if (held_ > 0) {
            Run& last = runs_[held_ - 1];
            if (last.end == run.begin && last.key == run.key && last.partnerRepeat == run.partnerRepeat) {
                last.end = run.end;
                return;
            }
        }
        runs_[held_++] = run;
    }

    // A short solid run is read from the layer as its neighbours are:
    // copied where opaque, else blended (under its one alpha, for YUV); then
    // a short covered or even run is blended byte by byte.
    void blendShortRuns() {
        bool changedKind = false;
        for (std::size_t r = 0; r < held_; ++r) {
            Run& run = runs_[r];
            if (kindOf(run) == solid && run.end - run.begin < shortest) {
                const std::uint8_t a = alphaOf(run);
                run.key = a == 255 ? keyOf(covered, 255, 0) : packed_ ? keyOf(translucent, 0, 0) : keyOf(even, a, 0);
                run.partnerRepeat = 0;
                changedKind = true;
            }
        }
        if (changedKind) rejoin();
        changedKind = false;
        for (std::size_t r = 0; r < held_; ++r) {
            Run& run = runs_[r];
            if ((kindOf(run) == covered && run.end - run.begin < shortest) ||
                (kindOf(run) == even && run.end - run.begin < shortestEven)) {
                run.key = keyOf(translucent, 0, 0);
                changedKind = true;
            }
        }
        if (changedKind) rejoin();
    }

    // The runs joined again where a change of kind made neighbours alike.
    void rejoin() {
        std::size_t kept = 0;
        for (std::size_t r = 0; r < held_; ++r) {
            const Run& run = runs_[r];
            if (kept > 0 && runs_[kept - 1].end == run.begin && runs_[kept - 1].key == run.key &&
                runs_[kept - 1].partnerRepeat == run.partnerRepeat)
                runs_[kept - 1].end = run.end;
            else
                runs_[kept++] = run;
        }
        held_ = kept;
    }

    void put(const Span& span) {
        if (fresh_.capacity() == 0)
            plane_.spans[inPlace_++] = span;
        else
            fresh_.push_back(span);
    }
    std::size_t written() const { return inPlace_ + fresh_.size(); }

    // The span alpha of a translucent span from the alpha plane.
    void placeAlpha(Span& span, std::int64_t row, bool staysInPlace) {
        if (span.kind != SpanKind::translucent || packed_) return;
        span.alphaAt = static_cast<std::uint32_t>(alphaBefore_ + freshAlpha_);
        freshAlpha_ += static_cast<std::size_t>(span.end - span.begin);
        if (!staysInPlace)
            alphaCopies_.push_back({span.alphaAt, row * plane_.rowBytes + span.begin, span.end - span.begin});
    }

    // The spans set aside in place of the old ones left; those after the
    // range move along, and so does their alpha.
    void spliceSpans() {
        const std::size_t middleEnd = written();
        const auto shift = static_cast<std::int64_t>(middleEnd) - static_cast<std::int64_t>(spansAfter_);
        for (std::int64_t row = endRow_; row < plane_.rows; ++row) {
            auto& rowNext = plane_.rowSpans[static_cast<std::size_t>(row) + 1];
            rowNext = static_cast<std::uint32_t>(static_cast<std::int64_t>(rowNext) + shift);
        }
        splice(plane_.spans, inPlace_, spansAfter_, fresh_);
        if (!packed_) spliceAlpha(middleEnd);
    }

    // The range's alpha as long as its spans need, the rest moved along;
    // what stays before the range's new end keeps its place.
    void spliceAlpha(std::size_t middleEnd) {
        const std::size_t oldAlpha = alphaAfter_ - alphaBefore_;
        const auto alphaShift = static_cast<std::int64_t>(freshAlpha_) - static_cast<std::int64_t>(oldAlpha);
        const auto alphaAt = [&](std::size_t i) { return plane_.spanRest.begin() + static_cast<std::ptrdiff_t>(i); };
        if (freshAlpha_ > oldAlpha)
            plane_.spanRest.insert(alphaAt(alphaAfter_), freshAlpha_ - oldAlpha, std::uint8_t{0});
        else
            plane_.spanRest.erase(alphaAt(alphaBefore_ + freshAlpha_), alphaAt(alphaAfter_));
        for (const AlphaCopy& copy : alphaCopies_) {
            std::uint8_t* to = plane_.spanRest.data() + copy.to;
            const std::uint8_t* from = plane_.alpha.data() + copy.from;
            for (std::int32_t i = 0; i < copy.bytes; ++i) to[i] = static_cast<std::uint8_t>(255 - from[i]);
        }
        if (alphaShift != 0)
            for (std::size_t s = middleEnd; s < plane_.spans.size(); ++s)
                if (plane_.spans[s].kind == SpanKind::translucent)
                    plane_.spans[s].alphaAt =
                        static_cast<std::uint32_t>(static_cast<std::int64_t>(plane_.spans[s].alphaAt) + alphaShift);
    }

    Plane& plane_;
    const Plane* partner_;
    std::span<const ByteBox> changed_;
    const bool packed_;
    const std::int64_t count_; // chunks a row
    // Without spans yet, or without boxes, every row is read whole; else
    // only the chunks the boxes touch are read again, and the rest of each
    // of their rows is taken from its spans.
    const bool whole_;
    std::int64_t firstRow_ = 0, endRow_ = 0;
    std::size_t spansBefore_ = 0, spansAfter_ = 0;
    std::size_t alphaBefore_ = 0, alphaAfter_ = 0;
    std::size_t inPlace_ = 0; // where the next span goes while they fit
    std::vector<Span> fresh_;
    std::size_t freshAlpha_ = 0;
    std::vector<AlphaCopy> alphaCopies_;
    std::uint32_t rowBegin_ = 0; // the first old span of the row being found
    // The runs of a row; at most one a chunk.
    std::vector<Run> runs_;
    std::size_t held_ = 0;
    std::vector<ChunkRange> reads_; // chunk ranges of one row
    std::vector<Run> readRuns_; // the kinds of the chunks read in one row
    std::vector<ChunkRange> ranges_;
    std::vector<std::uint32_t> rowRanges_;
};

void PixelBufferLayer::findSpans(Plane& plane, const Plane* partner, std::span<const ByteBox> changed) {
    SpanFinder(plane, partner, changed).run();
}

PixelBufferLayer::PlaneView PixelBufferLayer::plane(int index) const {
    const auto& p = planes_[static_cast<std::size_t>(index)];
    const auto& alpha = format_ == PixelFormat::i420 && index == 2 ? planes_[1].alpha : p.alpha;
    return {p.values.data(), alpha.empty() ? nullptr : alpha.data(), p.rowBytes, p.rows};
}

PixelBufferLayer::Placement PixelBufferLayer::placement(const PixelBuffer& frame, int index) const {
    // Layer and frame rectangles in pixels; subsampled planes scale them.
    const std::int64_t left = std::max<std::int64_t>(x_, 0);
    const std::int64_t top = std::max<std::int64_t>(y_, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{x_} + width_, frame.width());
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y_} + height_, frame.height());
    if (left >= right || top >= bottom) return {};
    const bool chroma = index > 0;
    const int sub = chroma ? 2 : 1;
    const bool pairs = format_ == PixelFormat::nv12 && chroma;
    // Bytes of the frame plane per layer pixel column.
    const std::int64_t perColumn = format_ == PixelFormat::bgra ? 4 : (pairs ? 2 : 1);
    const std::int64_t columnScale = pairs ? 2 : sub; // pixels per chroma column group
    Placement placed;
    placed.layerRow = (top - y_) / sub;
    placed.frameRow = top / sub;
    placed.rows = (bottom - top) / sub;
    // The bytes of each plane row the frame shows.
    placed.from = (left - x_) / columnScale * perColumn;
    placed.to = placed.from + (right - left) / columnScale * perColumn;
    const std::int64_t byteOffset = pairs ? (left / 2) * 2 : (left / sub) * perColumn;
    placed.shift = byteOffset - placed.from;
    return placed;
}

// The row walk with one set of loops, the loops' calls resolved at compile
// time and inlined into it (through the target-specific entries below): a
// call through a pointer per span, each with its own loop set-up, cost a
// shaded layer about a tenth of its time.
class PixelBufferLayer::RowBlender {
public:
    static void plain(std::span<const PixelBufferLayer* const> layers, PixelBuffer& frame) {
        rows<plainKernels>(layers, frame);
    }
#ifdef KESTRIN_BLEND_AVX2
    [[gnu::flatten]] __attribute__((target("avx2"))) static void avx2(
        std::span<const PixelBufferLayer* const> layers, PixelBuffer& frame) {
        rows<avx2Kernels>(layers, frame);
    }
    [[gnu::flatten]] __attribute__((target("avx512f,avx512bw"))) static void avx512(
        std::span<const PixelBufferLayer* const> layers, PixelBuffer& frame) {
        rows<avx512Kernels>(layers, frame);
    }
#endif

private:
    // How a frame plane's bytes are blended: BGRA pixels, one plane of
    // samples, or I420's U plane with its V plane under the same spans.
    enum class Layout { bgra, samples, pairedSamples };

    // What walking one layer plane's rows needs, copied out of the layer: the
    // frame bytes the loops write may alias anything reached through the
    // layer, so the compiler would load it all again after every span.
    struct PlaneRows {
        const Span* spans;
        const std::uint32_t* rowSpans;
        const std::uint8_t* values;
        const std::uint8_t* secondValues; // I420's V values
        const std::uint8_t* rest;
        std::int64_t rowBytes;
        Placement placed;
    };

    static PlaneRows planeRows(const PixelBufferLayer& layer, int index, const Placement& placed) {
        const auto& plane = layer.planes_[static_cast<std::size_t>(index)];
        const bool paired = layer.format_ == PixelFormat::i420 && index == 1;
        return {plane.spans.data(),
                plane.rowSpans.data(),
                plane.values.data(),
                paired ? layer.planes_[2].values.data() : nullptr,
                plane.spanRest.data(),
                plane.rowBytes,
                placed};
    }

    template <const BlendKernels& k>
    [[gnu::always_inline]] static void rows(std::span<const PixelBufferLayer* const> layers, PixelBuffer& frame) {
        if (layers.empty()) return;
        const bool i420 = frame.format() == PixelFormat::i420;
        const bool bgra = frame.format() == PixelFormat::bgra;
        // I420's V plane goes with its U plane, whose alpha and spans it shares.
        const int groups = std::min(frame.planeCount(), 2);
        std::vector<Placement> places(layers.size());
        for (int index = 0; index < groups; ++index) {
            for (std::size_t l = 0; l < layers.size(); ++l) places[l] = layers[l]->placement(frame, index);
            if (bgra)
                bands<k, Layout::bgra>(layers, places, frame, index);
            else if (i420 && index == 1)
                bands<k, Layout::pairedSamples>(layers, places, frame, index);
            else
                bands<k, Layout::samples>(layers, places, frame, index);
        }
    }

    // A band of rows at a time, every layer over it in order: the band stays
    // in the cache from the first layer to the last, and each layer is still
    // read in long runs, which the processor fetches ahead.
    template <const BlendKernels& k, Layout layout>
    [[gnu::always_inline]] static void bands(std::span<const PixelBufferLayer* const> layers,
                                             std::span<const Placement> places, PixelBuffer& frame, int index) {
        const auto& target = frame.plane(index);
        const PixelBuffer::Plane* second = layout == Layout::pairedSamples ? &frame.plane(2) : nullptr;
        std::int64_t firstRow = target.rows;
        std::int64_t endRow = 0;
        for (const Placement& p : places) {
            if (p.rows <= 0) continue;
            firstRow = std::min(firstRow, p.frameRow);
            endRow = std::max(endRow, p.frameRow + p.rows);
        }
        constexpr std::int64_t bandBytes = 128 * 1024;
        const std::int64_t band = std::max<std::int64_t>(bandBytes / (target.stride * (second ? 2 : 1)), 4);
        for (std::int64_t from = firstRow; from < endRow; from += band) {
            const std::int64_t to = std::min(from + band, endRow);
            for (std::size_t l = 0; l < layers.size(); ++l) {
                const Placement& p = places[l];
                const std::int64_t first = std::max(from, p.frameRow);
                const std::int64_t end = std::min(to, p.frameRow + p.rows);
                if (first >= end) continue;
                const PlaneRows walk = planeRows(*layers[l], index, p);
                for (std::int64_t r = first; r < end; ++r) {
                    row<k, layout>(walk, walk.placed.layerRow + (r - walk.placed.frameRow),
                                   target.data + r * target.stride, second ? second->data + r * second->stride : nullptr);
                }
            }
        }
    }

    // The spans of one layer row over the frame row under it, as placed;
    // I420's V row (secondRow) is blended span by span right after its U
    // row: one walk of the spans for both, each loop still reading three
    // streams, the alpha read again from the nearest cache. Nothing is asked
    // for ahead: with the loops inlined, the processor's own fetching ahead
    // did better than asking, with one layer or several.
    template <const BlendKernels& k, Layout layout>
    [[gnu::always_inline]] static void row(const PlaneRows& walk, std::int64_t layerRow, std::uint8_t* frameRow,
                                           std::uint8_t* secondRow) {
        const Span* span = walk.spans + walk.rowSpans[layerRow];
        const Span* const last = walk.spans + walk.rowSpans[layerRow + 1];
        const std::uint8_t* const values = walk.values + layerRow * walk.rowBytes;
        const std::uint8_t* const secondValues =
            layout == Layout::pairedSamples ? walk.secondValues + layerRow * walk.rowBytes : nullptr;
        const std::int64_t from = walk.placed.from;
        const std::int64_t to = walk.placed.to;
        // The frame bytes under the layer row's byte 0.
        std::uint8_t* const under = frameRow + walk.placed.shift;
        std::uint8_t* const secondUnder = layout == Layout::pairedSamples ? secondRow + walk.placed.shift : nullptr;
        for (; span != last; ++span) {
            const Span s = *span;
            const std::int64_t begin = std::max<std::int64_t>(s.begin, from);
            const std::int64_t end = std::min<std::int64_t>(s.end, to);
            if (begin >= end) continue;
            const auto n = end - begin;
            std::uint8_t* const dst = under + begin;
            std::uint8_t* const secondDst = layout == Layout::pairedSamples ? secondUnder + begin : nullptr;
            switch (s.kind) {
            case SpanKind::covered:
                std::memcpy(dst, values + begin, static_cast<std::size_t>(n));
                if constexpr (layout == Layout::pairedSamples)
                    std::memcpy(secondDst, secondValues + begin, static_cast<std::size_t>(n));
                break;
            case SpanKind::even:
                k.even(dst, values + begin, s.alpha, n);
                if constexpr (layout == Layout::pairedSamples) k.even(secondDst, secondValues + begin, s.alpha, n);
                break;
            case SpanKind::solid: {
                // The repeated bytes from where the frame cuts the span.
                const int phase = static_cast<int>((begin - s.begin) % 4) * 8;
                if constexpr (layout == Layout::bgra) {
                    k.solid(dst, std::rotr(s.repeat, phase), n);
                } else {
                    k.evenSolid(dst, std::rotr(s.repeat, phase), s.alpha, n);
                    if constexpr (layout == Layout::pairedSamples)
                        k.evenSolid(secondDst, std::rotr(s.partnerRepeat, phase), s.alpha, n);
                }
                break;
            }
            case SpanKind::translucent:
                if constexpr (layout == Layout::bgra) {
                    k.bgra(dst, values + begin, n);
                } else {
                    const std::uint8_t* const rest = walk.rest + s.alphaAt + (begin - s.begin);
                    k.row(dst, values + begin, rest, n);
                    if constexpr (layout == Layout::pairedSamples) k.row(secondDst, secondValues + begin, rest, n);
                }
                break;
            }
        }
    }
};

void PixelBufferLayer::blendRows(std::span<const PixelBufferLayer* const> layers, PixelBuffer& frame) {
#ifdef KESTRIN_BLEND_AVX2
    const BlendKernels* chosen = &kernels();
    if (chosen == &avx512Kernels) return RowBlender::avx512(layers, frame);
    if (chosen == &avx2Kernels) return RowBlender::avx2(layers, frame);
#endif
    RowBlender::plain(layers, frame);
}

int PixelBufferLayer::limitVectorBits(int bits) {
    const BlendKernels* chosen = widestKernels(bits);
    chosenKernels.store(chosen, std::memory_order_relaxed);
    return chosen->bits;
}

bool PixelBufferLayer::blend(PixelBuffer& frame) const {
    if (frame.format() != format_) {
        return false;
    }
    if (format_ == PixelFormat::yuv422p10) {
        const std::int64_t left = std::max<std::int64_t>(x_, 0);
        const std::int64_t top = std::max<std::int64_t>(y_, 0);
        const std::int64_t right = std::min<std::int64_t>(std::int64_t{x_} + width_, frame.width());
        const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y_} + height_, frame.height());
        if (left >= right || top >= bottom) {
            return true;
        }
        for (int index = 0; index < 3; ++index) {
            const auto& plane = planes_[static_cast<std::size_t>(index)];
            const auto& target = frame.plane(index);
            const int sub = index > 0 ? 2 : 1;
            const std::int64_t firstColumn = (left - x_) / sub;
            const std::int64_t columns = (right - left) / sub;
            for (std::int64_t row = top; row < bottom; ++row) {
                auto* dst = reinterpret_cast<std::uint16_t*>(target.data + row * target.stride) + left / sub;
                const std::int64_t source = (row - y_) * plane.rowBytes + firstColumn;
                blendWideRow(dst, plane.wide.data() + source, plane.alpha.data() + source, columns);
            }
        }
        return true;
    }
    const PixelBufferLayer* self = this;
    blendRows({&self, 1}, frame);
    return true;
}

void PixelBufferLayer::blendAll(std::span<const std::shared_ptr<const PixelBufferLayer>> layers, PixelBuffer& frame) {
    if (frame.format() == PixelFormat::yuv422p10) {
        for (const auto& layer : layers) {
            if (layer) layer->blend(frame);
        }
        return;
    }
    std::vector<const PixelBufferLayer*> kept;
    kept.reserve(layers.size());
    for (const auto& layer : layers) {
        if (layer && layer->format_ == frame.format()) kept.push_back(layer.get());
    }
    blendRows(kept, frame);
}

} // namespace kestrin
