#pragma once
// The subset of Accelerate's vDSP that the suite calls. Every routine takes
// element strides; the results are those of the obvious element-wise loop, in
// single precision, with the operations in the order the names give. Unit
// strides run four elements per instruction.

#include <cmath>
#include <cstddef>
#include <cstring>

using vDSP_Stride = long;
using vDSP_Length = unsigned long;

// vDSP_hann_window's flags.
constexpr int vDSP_HANN_DENORM = 0;
constexpr int vDSP_HANN_NORM = 2;
constexpr int vDSP_HALF_WINDOW = 1;

namespace kv_vdsp {

// Four floats side by side: one SSE register on x86-64.
using Lanes = float __attribute__((vector_size(16)));

struct Source {
  const float* p;
  vDSP_Stride stride;
};

template <class T>
inline T load(const float* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// out[n] = f(in[n]...) for n < N. With every stride 1 four elements go per
// step: each lane runs the same single-precision operations as the element
// alone, and all of a step's inputs are loaded before its output is stored,
// so the output may be one of the inputs.
template <class F, class... In>
inline void map(vDSP_Length N, float* out, vDSP_Stride out_stride, F f, In... in) {
  if (out_stride == 1 && ((in.stride == 1) && ...)) {
    vDSP_Length n = 0;
    for (; n + 4 <= N; n += 4) {
      const Lanes y = f(load<Lanes>(in.p + n)...);
      std::memcpy(out + n, &y, sizeof y);
    }
    for (; n < N; ++n) out[n] = f(in.p[n]...);
    return;
  }
  for (vDSP_Length n = 0; n < N; ++n) out[n * out_stride] = f(in.p[n * in.stride]...);
}

}  // namespace kv_vdsp

// C[n] = A[n] * B
inline void vDSP_vsmul(const float* A, vDSP_Stride IA, const float* B, float* C, vDSP_Stride IC, vDSP_Length N) {
  const float b = *B;
  kv_vdsp::map(
      N, C, IC, [b](auto a) { return a * b; }, kv_vdsp::Source{A, IA});
}

// C[n] = A[n] * B[n]
inline void vDSP_vmul(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC,
                      vDSP_Length N) {
  kv_vdsp::map(
      N, C, IC, [](auto a, auto b) { return a * b; }, kv_vdsp::Source{A, IA}, kv_vdsp::Source{B, IB});
}

// D[n] = A[n] * B[n] + C[n]
inline void vDSP_vma(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, const float* C, vDSP_Stride IC,
                     float* D, vDSP_Stride ID, vDSP_Length N) {
  kv_vdsp::map(
      N, D, ID, [](auto a, auto b, auto c) { return a * b + c; }, kv_vdsp::Source{A, IA}, kv_vdsp::Source{B, IB},
      kv_vdsp::Source{C, IC});
}

// D[n] = A[n] * B + C[n]
inline void vDSP_vsma(const float* A, vDSP_Stride IA, const float* B, const float* C, vDSP_Stride IC, float* D,
                      vDSP_Stride ID, vDSP_Length N) {
  const float b = *B;
  kv_vdsp::map(
      N, D, ID, [b](auto a, auto c) { return a * b + c; }, kv_vdsp::Source{A, IA}, kv_vdsp::Source{C, IC});
}

// C[n] = A[n] + B[n]
inline void vDSP_vadd(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC,
                      vDSP_Length N) {
  kv_vdsp::map(
      N, C, IC, [](auto a, auto b) { return a + b; }, kv_vdsp::Source{A, IA}, kv_vdsp::Source{B, IB});
}

// C[n] = A
inline void vDSP_vfill(const float* A, float* C, vDSP_Stride IC, vDSP_Length N) {
  const float a = *A;
  for (vDSP_Length n = 0; n < N; ++n) C[n * IC] = a;
}

// C[p] = 0.5 (1 - cos(2 pi p / N)) for p = 0..N-1, peaking at 1, for either
// normalisation flag; vDSP_HALF_WINDOW fills only the first half.
inline void vDSP_hann_window(float* C, vDSP_Length N, int Flag) {
  if (N == 0) return;
  const vDSP_Length count = (Flag & vDSP_HALF_WINDOW) ? (N + 1) / 2 : N;
  const double step = 2.0 * M_PI / static_cast<double>(N);
  for (vDSP_Length p = 0; p < count; ++p)
    C[p] = static_cast<float>(0.5 * (1.0 - std::cos(step * static_cast<double>(p))));
}
