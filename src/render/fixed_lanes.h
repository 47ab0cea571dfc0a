// Fixed-point arithmetic in AVX2 lanes: one value in the low half of each
// 64-bit lane (the layout the signed 32x32->64 multiply takes). Only for
// functions built for AVX2.
#pragma once
#include <immintrin.h>

// fixmul of each lane: bits 16..47 of the signed 64-bit product. A logical
// shift moves them to the low half as the arithmetic one does.
__attribute__((target("avx2"), always_inline)) inline __m256i fixmul_lanes(__m256i a, __m256i b) {
  return _mm256_srli_epi64(_mm256_mul_epi32(a, b), 16);
}
