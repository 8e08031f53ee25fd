#pragma once
// General random source of the client (sound picks, shuffles, start points, room seeds), apart
// from the match simulation's seeded generator, which it never touches. A 64-bit Mersenne twister:
// a fixed seed gives a fixed sequence on every machine (the mapping to ranges is our own, not a
// standard-library distribution, so it does not change with the library either).
//
// Tests can script the values: Script({3, 1, 4}) makes the next three draws (integer, float or
// Value, whichever comes) return 3, 1 and 4, exactly as given and without range checks, before
// the generator is used again. A draw that takes no random step (equal bounds) takes no scripted
// value either.
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <random>

namespace engine {

class Random {
 public:
  // Seeded from the system's entropy source.
  Random();
  explicit Random(uint64_t seed);

  // Restarts the sequence from `seed` and drops any scripted values.
  void Seed(uint64_t seed);

  // Uniform integer in [min, max): max is exclusive; min >= max returns min without a step.
  // The whole int32 span is allowed (Range(INT32_MIN, INT32_MAX)).
  int32_t Range(int32_t min, int32_t max);
  // Uniform float in [min, max], both ends inclusive; min == max returns min without a step, and
  // reversed bounds draw between them alike.
  float Range(float min, float max);
  // Uniform float in [0, 1], both ends inclusive (24 random bits).
  float Value();

  // Queues values returned by the next draws, in order, ahead of the generator.
  void Script(std::initializer_list<double> values);
  bool HasScript() const { return !script.empty(); }

  // The process-wide instance that client code uses; tests seed or script it.
  static Random& Shared();

 private:
  uint64_t Next();

  std::mt19937_64 engine;
  std::deque<double> script;
};

}  // namespace engine
