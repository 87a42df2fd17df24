#pragma once
// Turns a slot's drive into the soft clipper's parameters: a rising drive
// steepens the small-signal slope (2/3 to 2) and lowers the ceiling (2/3 to 1/15).

#include "core/change_test.h"

class KV_Drive_Map {
 public:
  // Starts at drive 0.3333 with its shape and knee.
  KV_Drive_Map() { map(); }

  // Clamps v to 0.0001..1 (a NaN counts as 0.0001) and maps it. Returns false,
  // changing nothing, when the clamped drive is the stored one.
  bool set(float v) {
    float d = static_cast<double>(v) >= 0.0001 ? v : 0.0001f;
    if (d > 1.0f) d = 1.0f;
    if (kv_same_or_nan(d, drive)) return false;
    drive = d;
    map();
    return true;
  }

  float get_drive() const { return drive; }
  float shape() const { return s; }
  float knee() const { return K; }
  float gain() const { return g; }

 private:
  void map() {
    const double d = drive;
    s = static_cast<float>(d * 0.6666666666666666 + 0.3333333333333333);
    K = static_cast<float>((1.0 - d) * 0.9 + 0.1);
  }

  float drive = 0.3333f;
  float s = 0.0f;
  float K = 0.0f;
  float g = 0.6666667f;  // the f32 nearest 2/3, whatever the drive
};
