#pragma once
// Shared pieces of the shell tests: an App on a manual clock with the shell's system templates
// and two scenes, "Title" and "Lobby", loaded through their builders.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "client/shell/SystemTemplates.h"
#include "platform/engine/App.h"
#include "tests/platform/engine/EngineTestSupport.h"

namespace shelltest {

using enginetest::Journal;
using enginetest::kFrame;

class ShellTest : public ::testing::Test {
 protected:
  ShellTest() {
    Krothals::AddSystemTemplates(app.Resources());
    for (const char* name : {"Title", "Lobby"}) {
      app.Scenes().Register(name, [this, name](engine::Scene&) {
        if (sceneContent) sceneContent(name);
      });
    }
  }

  void Frames(int count = 1) {
    for (int i = 0; i < count; ++i) app.Step(kFrame);
  }
  // Steps one frame and returns what was journaled in it.
  std::string Frame() {
    app.Step(kFrame);
    return journal.Take();
  }

  Journal journal;  // outlives the App, whose end still calls behaviours
  // What the scene builders make, by scene name; none by default.
  std::function<void(const std::string&)> sceneContent;
  engine::App app{enginetest::ManualConfig()};
};

}  // namespace shelltest
