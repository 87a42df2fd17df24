#pragma once
// The subset of Accelerate's vDSP that the suite calls. Every routine takes
// element strides; the results are those of the obvious element-wise loop, in
// single precision, with the operations in the order the names give.

#include <cmath>
#include <cstddef>

using vDSP_Stride = long;
using vDSP_Length = unsigned long;

// vDSP_hann_window's flags.
constexpr int vDSP_HANN_DENORM = 0;
constexpr int vDSP_HANN_NORM = 2;
constexpr int vDSP_HALF_WINDOW = 1;

// C[n] = A[n] * B
inline void vDSP_vsmul(const float* A, vDSP_Stride IA, const float* B, float* C, vDSP_Stride IC, vDSP_Length N) {
  const float b = *B;
  for (vDSP_Length n = 0; n < N; ++n) C[n * IC] = A[n * IA] * b;
}

// C[n] = A[n] * B[n]
inline void vDSP_vmul(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC,
                      vDSP_Length N) {
  for (vDSP_Length n = 0; n < N; ++n) C[n * IC] = A[n * IA] * B[n * IB];
}

// D[n] = A[n] * B[n] + C[n]
inline void vDSP_vma(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, const float* C, vDSP_Stride IC,
                     float* D, vDSP_Stride ID, vDSP_Length N) {
  for (vDSP_Length n = 0; n < N; ++n) D[n * ID] = A[n * IA] * B[n * IB] + C[n * IC];
}

// D[n] = A[n] * B + C[n]
inline void vDSP_vsma(const float* A, vDSP_Stride IA, const float* B, const float* C, vDSP_Stride IC, float* D,
                      vDSP_Stride ID, vDSP_Length N) {
  const float b = *B;
  for (vDSP_Length n = 0; n < N; ++n) D[n * ID] = A[n * IA] * b + C[n * IC];
}

// C[n] = A[n] + B[n]
inline void vDSP_vadd(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC,
                      vDSP_Length N) {
  for (vDSP_Length n = 0; n < N; ++n) C[n * IC] = A[n * IA] + B[n * IB];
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
