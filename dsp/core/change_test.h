#pragma once
// The change test of every setter that derives coefficients from a value.

// True when value is neither less nor greater than the stored one: the same
// value, or a NaN, which a setter ignores so that its coefficients stay finite.
inline bool kv_same_or_nan(float value, float stored) { return !(value < stored) && !(value > stored); }
