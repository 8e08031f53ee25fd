#include "platform/tween/Tween.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/App.h"
#include "platform/engine/Color.h"
#include "tests/platform/engine/EngineTestSupport.h"

using tween::Ease;

namespace {

constexpr double kFrame = enginetest::kFrame;  // 0.25 s

TEST(EaseTest, CurvesAtKeyPoints) {
  struct Case {
    Ease Curve;
    float At;
    float Expected;
  };
  const Case cases[] = {
      {Ease::Linear, 0.25f, 0.25f},        {Ease::InQuad, 0.5f, 0.25f},       {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},    {Ease::InOutQuad, 0.75f, 0.875f},  {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},      {Ease::InOutCubic, 0.25f, 0.0625f}, {Ease::InOutCubic, 0.75f, 0.9375f},
      {Ease::InCirc, 0.6f, 0.2f},          {Ease::InBack, 0.5f, -0.0876975f},  {Ease::OutBack, 0.5f, 1.0876975f},
      {Ease::OutElastic, 0.15f, 1.3535534f}, {Ease::OutElastic, 0.3f, 0.875f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.Curve)) + " at " + std::to_string(c.At));
    EXPECT_NEAR(tween::Evaluate(c.Curve, c.At), c.Expected, 1e-5f);
  }
  for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InCubic, Ease::OutCubic,
                 Ease::InOutCubic, Ease::InCirc, Ease::InBack, Ease::OutBack, Ease::OutElastic}) {
    EXPECT_EQ(tween::Evaluate(e, 0), 0);
    EXPECT_EQ(tween::Evaluate(e, 1), 1);
  }
  EXPECT_EQ(tween::DefaultEase, Ease::OutQuad);
}

class TweenTest : public ::testing::Test {
 protected:
  engine::App app{enginetest::ManualConfig()};
  float value = 0;
  tween::Tween Float(float end, double duration) {
    return tween::To<float>(app, [this] { return value; }, [this](float v) { value = v; }, end, duration)
        .SetEase(Ease::Linear);
  }
  // The value after each of `frames` frames.
  std::vector<float> Run(int frames) {
    std::vector<float> seen;
    for (int i = 0; i < frames; ++i) {
      app.Step(kFrame);
      seen.push_back(value);
    }
    return seen;
  }
};

TEST_F(TweenTest, ADelayedTweenReadsItsStartWhenItBeginsAndEndsExactlyWithOneCompletion) {
  int completions = 0;
  Float(10, 1).SetDelay(0.5).OnComplete([&] { ++completions; });
  value = 2;  // changed before the tween starts: it starts from here
  EXPECT_EQ(Run(7), (std::vector<float>{2, 2, 4, 6, 8, 10, 10}));
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(tween::TweenManager::Of(app).Count(), 0);
}

TEST_F(TweenTest, YoyoLoopsRunBackAndForthACountOrEndlessly) {
  int completions = 0;
  tween::Tween t = Float(4, 0.5).SetYoyoLoops(3).OnComplete([&] { ++completions; });
  EXPECT_EQ(Run(7), (std::vector<float>{2, 4, 2, 0, 2, 4, 4}));  // there, back, there
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(t.IsActive());

  value = 0;
  tween::Tween endless = Float(4, 0.5).SetYoyoLoops(-1);
  EXPECT_EQ(Run(6), (std::vector<float>{2, 4, 2, 0, 2, 4}));
  EXPECT_TRUE(endless.IsActive());
  // Completing an endless one leaves it at its end value.
  endless.Kill(true);
  EXPECT_EQ(value, 4);
  EXPECT_FALSE(endless.IsActive());
}

TEST_F(TweenTest, KillWithOrWithoutCompletingAndByTarget) {
  int target = 0;  // any address serves as a target
  int completions = 0;
  float other = 0;
  Float(8, 1).SetTarget(&target).OnComplete([&] { ++completions; });
  tween::To<float>(app, [&] { return other; }, [&](float v) { other = v; }, 8, 1).SetTarget(&target).SetEase(Ease::Linear);
  tween::Tween unrelated = tween::To<float>(app, [] { return 0.0f; }, [](float) {}, 1, 1);
  app.Step(kFrame);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(tween::TweenManager::Of(app).Count(&target), 2);

  // Without completing: where they are, no call.
  EXPECT_EQ(tween::Kill(app, &target), 2);
  app.Step(kFrame);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(other, 2);
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(unrelated.IsActive());

  // Completing: at the end at once, with the call; a second kill finds nothing.
  Float(8, 1).SetTarget(&target).OnComplete([&] { ++completions; });
  EXPECT_EQ(tween::Kill(app, &target, true), 1);
  EXPECT_EQ(value, 8);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(tween::Kill(app, &target, true), 0);

  // Killed while it waits for its delay, completing: its start is read, then the end written.
  value = 1;
  Float(3, 1).SetDelay(5).SetTarget(&target);
  tween::Kill(app, &target, true);
  EXPECT_EQ(value, 3);
}

TEST_F(TweenTest, UnscaledTweensGoOnAtTimeScaleZeroAndScaledOnesWait) {
  float unscaled = 0;
  tween::To<float>(app, [&] { return unscaled; }, [&](float v) { unscaled = v; }, 1, 1).SetEase(Ease::Linear).SetUnscaled(true);
  Float(1, 1);
  app.Time().SetTimeScale(0);
  Run(2);
  EXPECT_EQ(unscaled, 0.5f);
  EXPECT_EQ(value, 0);
  app.Time().SetTimeScale(2);
  Run(1);
  EXPECT_EQ(unscaled, 0.75f);
  EXPECT_EQ(value, 0.5f);
}

TEST_F(TweenTest, TweensOfADestroyedObjectDieAndPlacementTweensWriteTheObject) {
  engine::GameObject* icon = app.CreateObject("Icon");
  tween::Scale(*icon, {2, 2, 2}, 1).SetEase(Ease::Linear);
  app.Step(kFrame);
  EXPECT_EQ(icon->LocalScale(), (engine::Vector3{1.25f, 1.25f, 1.25f}));
  EXPECT_EQ(tween::TweenManager::Of(app).Count(icon), 1);
  engine::Destroy(icon);
  app.Step(kFrame);  // destroyed at the end of this frame
  app.Step(kFrame);
  EXPECT_EQ(tween::TweenManager::Of(app).Count(), 0);
}

TEST_F(TweenTest, ColoursAndVectorsInterpolatePerChannel) {
  engine::Color colour = engine::Color::Black();
  tween::To<engine::Color>(app, [&] { return colour; }, [&](engine::Color c) { colour = c; }, engine::Color{1, 0.5f, 0, 0}, 1)
      .SetEase(Ease::Linear);
  engine::Vector3 place{0, 0, 0};
  tween::To<engine::Vector3>(app, [&] { return place; }, [&](engine::Vector3 v) { place = v; }, {4, -4, 8}, 1)
      .SetEase(Ease::Linear);
  Run(2);
  EXPECT_EQ(colour, (engine::Color{0.5f, 0.25f, 0, 0.5f}));
  EXPECT_EQ(place, (engine::Vector3{2, -2, 4}));
}

// Advances after Update and before routines; made during a frame, a tween waits for the next.
class Mover : public engine::Behaviour {
 public:
  std::vector<std::string>* Log = nullptr;
  float* Value = nullptr;
  bool Made = false;

 protected:
  void Update() override {
    Log->push_back("update " + std::to_string(*Value));
    if (!Made) {
      Made = true;
      float* v = Value;
      tween::To<float>(GetApp(), [v] { return *v; }, [v](float x) { *v = x; }, 1, 0.5).SetEase(Ease::Linear);
    }
  }
  void LateUpdate() override { Log->push_back("late " + std::to_string(*Value)); }
};

TEST_F(TweenTest, TheManagerTicksAfterUpdateFromTheFrameAfterATweenIsMade) {
  std::vector<std::string> log;
  auto* mover = app.CreateObject("Mover")->AddComponent<Mover>();
  mover->Log = &log;
  mover->Value = &value;
  Run(3);
  EXPECT_EQ(log, (std::vector<std::string>{"update 0.000000", "late 0.000000", "update 0.000000", "late 0.500000",
                                           "update 0.500000", "late 1.000000"}));
}

TEST_F(TweenTest, ACompletionCallMayStartTheNextTween) {
  int completions = 0;
  Float(1, 0.25).OnComplete([&] {
    ++completions;
    Float(0, 0.5);
  });
  EXPECT_EQ(Run(4), (std::vector<float>{1, 0.5f, 0, 0}));
  EXPECT_EQ(completions, 1);
}

}  // namespace
