#pragma once
// The matchmaking screen the lobby's battle button opens: it asks the game server for a play
// token and the trophies by final rank ("/ingameStart"), starts the room search (MatchConnection)
// and, while the room counts down, shows the pre-match map: a marker for every player of the room
// at its spawn, the local player's marker walking to wherever the player taps (the match's start
// point), the NPCs' and the bots' spawns, the player counter, the seconds left and the trophies
// to win or lose. When the room starts the map stops; the loading scene takes over.
//
// Map units: UI position = mapOffset + P × MapScale, P a point in simulation units, in the units
// of the marker roots (which sit on the screen's centre).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "MatchScreenPositionObject.h"
#include "client/shell/ScreenBase.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Template.h"
#include "platform/rooms/Room.h"
#include "platform/simkit/FPVector2.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Vector2.h"
#include "simulation/specs/NPCSpec.h"
#include "simulation/specs/SpawnPositionSpec.h"

namespace Krothals {

class MatchScreen final : public ScreenBase {
 public:
  static constexpr float MapScale = 4.5f;  // map UI units per simulation unit
  static constexpr float MoveSpeed = 3.5f;
  static constexpr float kRemoteSmoothTime = 0.2f;
  static constexpr const char* kClickAreaName = "ClickArea";
  static constexpr float kClickAreaAlpha = 0.1f;

  // One marker of a room player.
  struct PositionData {
    int32_t Player = 0;  // the player's actor number
    engine::Ref<MatchScreenPositionObject> PositionObject;
    ui::Vector2 TargetPosition;
    ui::Vector2 MoveVelocity;
  };

  // Authored.
  engine::Ref<engine::GameObject> LeftInformation;
  engine::Ref<engine::GameObject> RightInformation;
  engine::Ref<ui::Text> CountText;
  engine::Ref<ui::Text> RemainText;
  engine::Ref<ui::Image> PilotIcon;
  engine::Ref<ui::Image> RobotIcon;
  engine::Ref<ui::Text> PilotHighRankText;
  engine::Ref<ui::Text> PilotHighTrophyText;
  engine::Ref<ui::Text> PilotLowRankText;
  engine::Ref<ui::Text> PilotLowTrophyText;
  engine::Ref<ui::Text> RobotHighRankText;
  engine::Ref<ui::Text> RobotHighTrophyText;
  engine::Ref<ui::Text> RobotLowRankText;
  engine::Ref<ui::Text> RobotLowTrophyText;
  engine::Ref<ui::Image> MapClickArea;
  engine::Ref<engine::GameObject> PlayerPositionRootObject;
  std::shared_ptr<const engine::Template> PlayerPositionObject;
  engine::Ref<MatchScreenPositionObject> PlayerTargetPositionObject;
  engine::Ref<engine::GameObject> EnemyPositionRootObject;
  std::shared_ptr<const engine::Template> EnemyPositionObject;
  engine::Ref<engine::GameObject> NPCPositionRootObject;
  std::shared_ptr<const engine::Template> NPCPositionObject;

  void OnEnter() override;
  // The join's outcome: false goes back to the lobby screen; true (the room started) clears the
  // local player's own copy of its properties, sends its marker's position once more, gives the
  // markers back and stops the map.
  void OnJoin(bool success);
  void BackToLobbyScreen();
  // Reveals the next bot.
  void SetAIPosition();

  // How many bots are revealed once `remainSeconds` are left, `revealed` being revealed already:
  // with at most 4 bots one a frame at 23, 17, 11 and 5 s; with more, S = 30 / bots, bot i once
  // fewer than 30 − i × S seconds are left (several in one frame).
  static int32_t BotsRevealed(int32_t bots, int32_t remainSeconds, int32_t revealed);
  // Where the match places its NPCs for `seed` (its first draw), and whether each is the boss.
  struct NPCMarker {
    simkit::FPVector2 Position;
    bool Boss = false;
  };
  static std::vector<NPCMarker> NPCPreview(int32_t seed, const Sim::SpawnPositionSpec& spawns, const Sim::NPCSpec& npcs);

  ui::Vector2 ToMap(simkit::FPVector2 point) const;
  ui::Vector2 ToMap(float x, float y) const;
  // Back to simulation units, as floats.
  ui::Vector2 FromMap(ui::Vector2 position) const;

  // The state, for the screen's readers.
  const std::map<int32_t, PositionData>& PositionDatas() const { return positionDatas; }
  const std::map<int32_t, int32_t>& MasterPositionCache() const { return masterPositionCache; }
  bool IsDisplayed() const { return isDisplayed; }
  bool ShouldUpdateMap() const { return shouldUpdateMap; }
  int32_t NPCCount() const { return npcCount; }
  int32_t AICount() const { return aiCount; }
  const std::vector<engine::Ref<engine::GameObject>>& CachedInstances() const { return cachedInstances; }

  // The authored screen under `parent` (a canvas): panels, texts, the map with its click area, the
  // marker roots and templates. Inactive: the lobby's UIController switches to it.
  static MatchScreen* BuildScreen(engine::GameObject& parent);

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  static engine::Routine processGameStart(engine::Ref<MatchScreen> self);
  void firstFrame();
  void mapFrame();
  void tap();
  void updateMarkers();
  void move();
  void revealBots();
  void updateTexts();
  MatchScreenPositionObject* take(const std::shared_ptr<const engine::Template>& source, engine::GameObject* parent);
  void giveBack(engine::GameObject* object);
  // The map position of a player's "PositionX", "PositionY"; none for values that are not finite
  // or lie off the map.
  std::optional<ui::Vector2> playerMapPosition(const rooms::Player& player) const;
  const Sim::SpawnPositionSpec* mapSpawns() const;

  ui::Vector2 mapOffset{-8, 84};
  const Sim::SpawnPositionSpec* spawnPositions = nullptr;
  float mapHalfX = 0;  // the room map's half size, simulation units
  float mapHalfY = 0;
  std::map<int32_t, PositionData> positionDatas;
  std::map<int32_t, int32_t> masterPositionCache;
  std::vector<engine::Ref<engine::GameObject>> cachedInstances;
  bool isDisplayed = false;
  bool shouldUpdateMap = false;
  int32_t npcCount = 0;
  int32_t aiCount = 0;
};

}  // namespace Krothals
