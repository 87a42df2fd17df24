/*
 * Compares the Hann window generator and the vDSP vector routines with the same formulas written
 * out in plain C++. The window and strided cases use small fixed inputs, and a sweep over lengths
 * then covers unit strides. Output buffers are often pre-filled with a marker value, so a write
 * past the requested count shows up as a changed element.
 */
#include <Accelerate/Accelerate.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The window divides by N, not N - 1: with N = 4, 0.5 * (1 - cos(2 * pi * i / 4)) gives 0, 0.5, 1,
// 0.5, so the closing zero is not part of it.
TEST(vDSP, HannWindowIsPeakNormalisedForEitherFlag) {
  for (int flag : {vDSP_HANN_NORM, vDSP_HANN_DENORM}) {
    float w[4];
    vDSP_hann_window(w, 4, flag);
    EXPECT_FLOAT_EQ(w[0], 0.0f);
    EXPECT_FLOAT_EQ(w[1], 0.5f);
    EXPECT_FLOAT_EQ(w[2], 1.0f);
    EXPECT_FLOAT_EQ(w[3], 0.5f);
  }
  // No window sample is negative, so a -1 that survives proves the element was not written. Of
  // length 8 only samples 0 to 3 are produced; sample 3 has the angle 2 * pi * 3 / 8 = 0.75 * pi.
  float half[5] = {-1, -1, -1, -1, -1};
  vDSP_hann_window(half, 8, vDSP_HANN_NORM | vDSP_HALF_WINDOW);
  EXPECT_FLOAT_EQ(half[2], 0.5f);
  EXPECT_FLOAT_EQ(half[3], 0.5f * (1.0f - std::cos(float(M_PI) * 0.75f)));
  EXPECT_EQ(half[4], -1.0f) << "only the first half is written";
}

// Each routine against its element-wise definition, with strides, leaving
// everything past N untouched.
TEST(vDSP, VectorArithmeticFollowsItsDefinition) {
  const float a[6] = {1, 2, 3, 4, 5, 6}, b[6] = {-1, 0.5f, 2, -3, 4, 0.25f}, c[6] = {10, 20, 30, 40, 50, 60};
  const float s = 3.0f;
  float out[6];

  std::fill_n(out, 6, 99.0f);
  vDSP_vsmul(a, 1, &s, out, 1, 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i], a[i] * s);
  EXPECT_EQ(out[5], 99.0f);

  vDSP_vmul(a, 1, b, 1, out, 1, 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], a[i] * b[i]);

  vDSP_vma(a, 1, b, 1, c, 1, out, 1, 6);
  // These inputs have exact float products and sums, so exact comparison holds whether or not the
  // multiply and add are fused.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], a[i] * b[i] + c[i]);

  vDSP_vsma(a, 1, &s, c, 1, out, 1, 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], a[i] * s + c[i]);

  // Stride 2 reads elements 0, 2 and 4 of both inputs but packs the output: 0, 5, 9.
  vDSP_vadd(a, 2, b, 2, out, 1, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(out[i], a[2 * i] + b[2 * i]);

  std::fill_n(out, 6, 0.0f);
  vDSP_vfill(&s, out, 2, 3);
  EXPECT_EQ(std::vector<float>(out, out + 6), (std::vector<float>{3, 0, 3, 0, 3, 0}));
}

// At unit strides four elements go per step: every length around the step,
// in place and apart, gives the element-wise results and leaves the element
// past N alone.
TEST(vDSP, UnitStridesGiveTheElementWiseResultsAtEveryLength) {
  const float s = -1.75f;
  // Lengths 0 to 13 cover no full step of four up to three steps, with each possible remainder.
  // The vectors hold n + 1 elements so that index n serves as the guard.
  for (vDSP_Length n = 0; n <= 13; ++n) {
    std::vector<float> a(n + 1), b(n + 1), c(n + 1);
    for (vDSP_Length i = 0; i <= n; ++i) {
      a[i] = 0.37f * float(i) - 1.1f;
      b[i] = 1.0f / (float(i) + 0.3f);
      c[i] = float(i * i) * 0.01f;
    }
    // Runs the routine once into a separate buffer and once with input and output the same.
    // `element` reads the untouched `a`, so the in-place run cannot alter its own expected values.
    auto check = [&](const char* what, auto run, auto element) {
      std::vector<float> apart(n + 1, 99.0f), inplace = a;
      run(a.data(), apart.data());
      run(inplace.data(), inplace.data());
      for (vDSP_Length i = 0; i < n; ++i) {
        EXPECT_EQ(apart[i], element(i)) << what << " length " << n << " at " << i;
        EXPECT_EQ(inplace[i], element(i)) << what << " in place, length " << n << " at " << i;
      }
      EXPECT_EQ(apart[n], 99.0f) << what << " past N";
      EXPECT_EQ(inplace[n], a[n]) << what << " in place, past N";
    };
    check(
        "vsmul", [&](const float* x, float* o) { vDSP_vsmul(x, 1, &s, o, 1, n); }, [&](auto i) { return a[i] * s; });
    check(
        "vmul", [&](const float* x, float* o) { vDSP_vmul(x, 1, b.data(), 1, o, 1, n); },
        [&](auto i) { return a[i] * b[i]; });
    check(
        "vma", [&](const float* x, float* o) { vDSP_vma(x, 1, b.data(), 1, c.data(), 1, o, 1, n); },
        [&](auto i) { return a[i] * b[i] + c[i]; });
    check(
        "vsma", [&](const float* x, float* o) { vDSP_vsma(x, 1, &s, c.data(), 1, o, 1, n); },
        [&](auto i) { return a[i] * s + c[i]; });
    check(
        "vadd", [&](const float* x, float* o) { vDSP_vadd(x, 1, b.data(), 1, o, 1, n); },
        [&](auto i) { return a[i] + b[i]; });
  }
}

}  // namespace
