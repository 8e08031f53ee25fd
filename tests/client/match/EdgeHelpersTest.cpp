// The client's edge helpers: float to fixed point, the critically damped smoothing, the
// networking settings asset and the content load.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "client/match/FixedPoint.h"
#include "client/match/MatchContent.h"
#include "client/match/NetworkSettings.h"
#include "client/match/Smoothing.h"
#include "platform/engine/Log.h"
#include "platform/simkit/Map.h"
#include "simulation/rules/SimLog.h"

using namespace Krothals;

namespace {

TEST(FixedPointTest, ScalesInSinglePrecisionTruncatesTowardZeroAndSaturates) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const struct {
    float In;
    int64_t Raw;
  } cases[] = {
      {1.0f, 65536},
      {-1.5f, -98304},
      {-10.0f, -655360},
      {0.1f, 6553},                      // 0.1f × 65536 = 6553.6 in single precision
      {-0.1f, -6553},                    // toward zero, not down
      {1e-6f, 0},
      {-1e-6f, 0},
      {123.456f, static_cast<int64_t>(123.456f * 65536.0f)},
      {kNaN, 0},
      {kInf, INT64_MAX},
      {-kInf, INT64_MIN},
      {1e30f, INT64_MAX},
      {-1e30f, INT64_MIN},
      {1.40737488e14f, INT64_MAX},       // 2^47 × 65536 = 2^63, just past the range
  };
  for (const auto& c : cases) EXPECT_EQ(FixedPoint::FromFloat(c.In).RawValue, c.Raw) << c.In;
  EXPECT_EQ(FixedPoint::FromFloat(-10, -40), (simkit::FPVector2{simkit::FP::FromInt(-10), simkit::FP::FromInt(-40)}));
  EXPECT_EQ(FixedPoint::ToFloat(simkit::FP::FromRaw(-98304)), -1.5f);
}

TEST(SmoothingTest, ReachesAStillTargetWithoutOvershootAndFollowsAMovingOne) {
  ui::Vector2 at{0, 0};
  ui::Vector2 velocity{};
  const ui::Vector2 target{10, -5};
  float previous = 1e9f;
  for (int i = 0; i < 120; ++i) {
    at = Smoothing::SmoothDamp(at, target, velocity, 0.2f, 1.0f / 60);
    const float left = std::hypot(target.X - at.X, target.Y - at.Y);
    EXPECT_LE(left, previous);  // every step closer, never past
    EXPECT_LE(at.X, target.X);
    previous = left;
  }
  EXPECT_LT(previous, 0.01f);
  // Most of the way after three time constants (0.6 s), not yet all of it.
  float x = 0, v = 0;
  for (int i = 0; i < 36; ++i) x = Smoothing::SmoothDamp(x, 1.0f, v, 0.2f, 1.0f / 60);
  EXPECT_GT(x, 0.9f);
  EXPECT_LT(x, 1.0f);
  // No time, no move; a speed limit caps the step.
  EXPECT_EQ(Smoothing::SmoothDamp(3.0f, 9.0f, v, 0.2f, 0.0f), 3.0f);
  v = 0;
  EXPECT_LE(Smoothing::SmoothDamp(0.0f, 100.0f, v, 0.2f, 0.1f, 5.0f), 0.5f + 1e-4f);
}

TEST(NetworkSettingsTest, ReadsEveryFieldAndRefusesAnythingElseNamingTheField) {
  auto ok = NetworkSettings::Parse(
      R"({"Application": "app", "Region": "eu", "Protocol": "udp", "RelayAddress": "127.0.0.1:7000",
          "RelayTokenFile": "/run/token"})",
      "n.json");
  ASSERT_TRUE(ok) << ok.Error();
  EXPECT_EQ(ok->Connect().AppId, "app");
  EXPECT_EQ(ok->Connect().Region, "eu");
  EXPECT_EQ(ok->Connect().Protocol, "udp");
  EXPECT_EQ(ok->RelayAddress, "127.0.0.1:7000");
  EXPECT_EQ(ok->RelayTokenFile, "/run/token");

  const std::string rest = R"("Region": "eu", "Protocol": "udp", "RelayAddress": "a", "RelayTokenFile": "")";
  const struct {
    std::string Text;
    std::string Error;
  } bad[] = {
      {"", "n.json: not valid JSON"},
      {"[]", "n.json: expected an object"},
      {"{" + rest + "}", "n.json: Application: missing"},
      {R"({"Application": 5, )" + rest + "}", "n.json: Application: expected a string"},
      {R"({"Application": "", )" + rest + "}", "n.json: Application: empty"},
      {R"({"Application": "a", "Token": "x", )" + rest + "}", "n.json: Token: unknown setting"},
      {R"({"Application": ")" + std::string(2000, 'a') + "\", " + rest + "}", "n.json: Application: longer than 1024 bytes"},
  };
  for (const auto& c : bad) {
    auto r = NetworkSettings::Parse(c.Text, "n.json");
    ASSERT_FALSE(r) << c.Text;
    EXPECT_EQ(r.Error(), c.Error);
  }
  // A folder where the file should be, or no such folder.
  EXPECT_FALSE(NetworkSettings::Load("/dev/null"));
  EXPECT_FALSE(NetworkSettings::Load("/nonexistent-folder"));
}

TEST(MatchContentTest, LoadsTheShippedContentWithItsMapScenesAndForwardsSimulationWarnings) {
  MatchContent::Reset();
  auto loaded = MatchContent::Load(KROTHALS_CONTENT_DIR);
  ASSERT_TRUE(loaded) << loaded.Error();
  ASSERT_TRUE(MatchContent::Assets());
  EXPECT_EQ(MatchContent::Assets()->FindAsset<simkit::Map>("Resources/DB/Map1")->Scene, "Map1");
  EXPECT_EQ(MatchContent::Assets()->FindAsset<simkit::Map>("Resources/DB/Map_Tutorial")->Scene, "Tutorial");
  EXPECT_FALSE(MatchContent::Networking().Application.empty());
  {
    engine::LogCapture capture;
    Sim::SimLog::Warning("a bot lost its way");
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(capture.Messages()[0], (engine::LogMessage{engine::LogLevel::Warning, "a bot lost its way"}));
  }
  // A failed load keeps what was there.
  EXPECT_FALSE(MatchContent::Load("/nonexistent-folder"));
  EXPECT_TRUE(MatchContent::Assets());
  Sim::SimLog::SetWarningSink({});
  MatchContent::Reset();
}

}  // namespace
