#pragma once
// Fixed values of the client.
#include <cstdint>
#include <string_view>

namespace Krothals {

struct Constants {
  static constexpr std::string_view PreferenceUserAccount = "UserAccount";
  static constexpr float RootingGaugeHeight = 0.025f;
  static constexpr float CharacterBottomMarkerHeight = 0.02f;
  static constexpr float AimingGuideHeight = 0.1f;
  static constexpr int32_t MaxTrophyPerUnit = 2100;
  static constexpr int32_t KPassActivePriceDiamond = 390;
  static constexpr int32_t KPassRepeatRewardMaxValue = 500;
  static constexpr int32_t UnitMaxLevel = 15;
  static constexpr std::string_view NewPilotCount = "NewPilotCount";
  static constexpr std::string_view NewRobotCount = "NewRobotCount";
  static constexpr std::string_view LobbyTutorialComplete = "LobbyTutorialComplete";

  // Size in pixels of unit render textures, from the screen height of the current App when either
  // is first read (then kept): width = height / 1.1, the texture's height = that times 1.25, in
  // single precision, each truncated.
  static int32_t RenderTextureWidth();
  static int32_t RenderTextureHeight();

  // The two sizes for a screen `screenHeight` pixels high.
  struct TextureSize {
    int32_t Width;
    int32_t Height;
  };
  static TextureSize RenderTextureSize(int32_t screenHeight);
};

}  // namespace Krothals
