#pragma once
// Shared pieces of the engine tests: an App on a manual clock, and a behaviour that writes each
// lifecycle call into a journal.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/App.h"

namespace enginetest {

// Frames of a quarter second: exact in binary, so sums of them are exact too.
inline constexpr double kFrame = 0.25;

inline engine::AppConfig ManualConfig(std::shared_ptr<engine::ManualClock> clock = nullptr) {
  engine::AppConfig config;
  config.Clock = clock ? std::move(clock) : std::make_shared<engine::ManualClock>();
  config.RandomSeed = 1;
  return config;
}

struct Journal {
  std::vector<std::string> Lines;
  void Add(std::string line) { Lines.push_back(std::move(line)); }
  // The lines written since the last call, joined by spaces.
  std::string Take() {
    std::string joined;
    for (const auto& l : Lines) joined += (joined.empty() ? "" : " ") + l;
    Lines.clear();
    return joined;
  }
};

// Writes "<tag>.<Call>" for every lifecycle call (Update and LateUpdate only when asked).
class Probe : public engine::Behaviour {
 public:
  Probe(Journal& journal, std::string tag, bool frames = true) : journal_(journal), tag_(std::move(tag)), frames_(frames) {}

 protected:
  void Awake() override { journal_.Add(tag_ + ".Awake"); }
  void OnEnable() override { journal_.Add(tag_ + ".OnEnable"); }
  void Start() override { journal_.Add(tag_ + ".Start"); }
  void Update() override {
    if (frames_) journal_.Add(tag_ + ".Update");
  }
  void LateUpdate() override {
    if (frames_) journal_.Add(tag_ + ".LateUpdate");
  }
  void OnDisable() override { journal_.Add(tag_ + ".OnDisable"); }
  void OnDestroy() override { journal_.Add(tag_ + ".OnDestroy"); }
  void OnApplicationQuit() override { journal_.Add(tag_ + ".Quit"); }
  void OnApplicationPause(bool paused) override { journal_.Add(tag_ + (paused ? ".Pause" : ".Resume")); }

 private:
  Journal& journal_;
  std::string tag_;
  bool frames_;
};

// A behaviour that only hosts routines.
class Host : public engine::Behaviour {};

}  // namespace enginetest
