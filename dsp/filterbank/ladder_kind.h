#pragma once
// Gives a ladder base its per-sample step for one tap and stage count: the
// classes of one family differ only in these two.

template <class Base, auto tap, unsigned N>
class KV_Ladder_Kind_Mono : public Base {
 public:
  void process_sample(float* io) override { this->template run<tap, N>(io, 1u); }
  void process_block(float* io, unsigned n) override { this->template run<tap, N>(io, n); }

 protected:
  using Base::Base;
};

template <class Base, auto tap, unsigned N>
class KV_Ladder_Kind_Stereo : public Base {
 public:
  void process_sample(float* left, float* right) override { this->template run<tap, N>(left, right, 1u); }
  void process_block(float* left, float* right, unsigned n) override { this->template run<tap, N>(left, right, n); }

 protected:
  using Base::Base;
};
