#pragma once
// Gives a ladder base its per-sample step for one tap and stage count: the
// classes of one family differ only in these two. Base::run<tap, N>(io, n)
// runs n samples in place on the channels io[0] to io[Base::channels - 1].
template <class Base, auto tap, unsigned N>
class KV_Ladder_Kind_Mono : public Base {
  static_assert(Base::channels == 1);

 public:
  void process_sample(float* io) override { run_channels(io, 1u); }
  void process_block(float* io, unsigned n) override { run_channels(io, n); }

 protected:
  using Base::Base;

 private:
  void run_channels(float* io, unsigned n) {
    float* const channels[] = {io};
    this->template run<tap, N>(channels, n);
  }
};

template <class Base, auto tap, unsigned N>
class KV_Ladder_Kind_Stereo : public Base {
  static_assert(Base::channels == 2);

 public:
  void process_sample(float* left, float* right) override { run_channels(left, right, 1u); }
  void process_block(float* left, float* right, unsigned n) override { run_channels(left, right, n); }

 protected:
  using Base::Base;

 private:
  void run_channels(float* left, float* right, unsigned n) {
    float* const channels[] = {left, right};
    this->template run<tap, N>(channels, n);
  }
};
