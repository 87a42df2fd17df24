#pragma once
// The 6020-byte record's level cubic in absolute beats: with A = B = 0 (the
// envelope keeps its handles at a third and two thirds of each segment) the
// beat is x = C t + D, so the level y(t) = ((E t + F) t + G) t + H is also
// y = ((P x + Q) x + R) x + S.
#include "widget_kit_namespace.h"

#include <sequence_record.h>

namespace KV_WIDGET_NAMESPACE {

// Fills segment_P..segment_S of all 100 entries from C..H. The precision is
// the effect's own: 1/C, its powers, k = D/C, k², P and S in single
// precision; the sums of Q and R in double precision from those single
// values, scaled and stored in single precision. Entries past the segment
// count (C = 1, the rest 0) get 0.
inline void export_level_cubic(_KV_Dorn_Bezier_Sequence& r) {
  for (unsigned i = 0; i < kMaxSegments; ++i) {
    float c = r.segment_C[i], d = r.segment_D[i], e = r.segment_E[i], f = r.segment_F[i], g = r.segment_G[i],
          h = r.segment_H[i];
    float inv = 1.0f / c, inv2 = inv * inv, inv3 = inv2 * inv;
    float k = d / c, k2 = k * k;
    r.segment_P[i] = e * inv3;
    r.segment_Q[i] = static_cast<float>((double(f) - 3.0 * double(e) * double(k)) * double(inv2));
    r.segment_R[i] =
        static_cast<float>((3.0 * double(e) * double(k2) + double(g) - 2.0 * double(f) * double(k)) * double(inv));
    r.segment_S[i] = f * k2 - e * k2 * k - g * k + h;
  }
}

}  // namespace KV_WIDGET_NAMESPACE
