#pragma once
// What the match scene shows and plays for the simulation's alert and effect events beyond the
// entity views (read against the predicted frame; heard also while inactive).
//
// Alerts: the banner texts of the alert message, most with the name of the event's player (its
// set-up record's name, or for a bot the match's bot name at its index; empty for an entity
// without a player); Showdown shows the banner's Showdown object and plays
// "Audios/Voices/sfx_showdown"; DropPilotPower shows nothing.
//
// Effects: a pooled copy of "Prefabs/Effects/" + the table's name, either placed in the world at
// the event's position (x, 0, y) plus the offset, turned to (0, -Angle in degrees, 0), or attached
// to the event's character view: following it (FollowTarget with the offset, listed with the
// character's follow objects) or parented under its model root. An event Time above 0 sets the
// effect's lifetime; Time 0 keeps the template's own. An attached effect for an entity without a
// character view goes straight back to the pool. The power crown of the viewed player also starts
// the pooled power-crown music "Audios/BGMPowerCrown".
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "MatchEventSubscriptions.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Vector3.h"
#include "platform/simkit/EntityRef.h"
#include "simulation/model/Enums.h"
#include "simulation/model/Events.h"
#include "simulation/model/Frame.h"

namespace Krothals {

class EventsListener : public engine::Behaviour {
 public:
  static constexpr std::string_view EffectFolder = "Prefabs/Effects/";
  static constexpr const char* ShowdownSoundPath = "Audios/Voices/sfx_showdown";
  static constexpr const char* PowerCrownMusicPath = "Audios/BGMPowerCrown";

  enum class Attachment { Placed, Following, Parented };
  struct EffectEntry {
    Sim::EffectType Type;
    const char* Name;  // under EffectFolder
    Attachment How;
    engine::Vector3 Offset;    // placed and following effects
    engine::Vector3 Rotation;  // following effects: local Euler angles in degrees
  };
  // One entry per effect type but None.
  static std::span<const EffectEntry> EffectTable();
  static const EffectEntry* FindEffect(Sim::EffectType type);

  // The banner's language key for an alert, and whether the player's name fills its "{0}"; none
  // for Showdown and DropPilotPower.
  struct AlertText {
    const char* Key;
    bool WithName;
  };
  static std::optional<AlertText> AlertTextOf(Sim::AlertType type);

  // The display name of the player on `entity` in `frame`; empty when it has no Sim::Player.
  static std::string PlayerName(const Sim::Frame& frame, simkit::EntityRef entity);

  void OnAlertEvent(const Sim::EventAlertEvent& e);
  void OnEffectEvent(const Sim::EventEffectEvent& e);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  Sim::Frame* predictedFrame() const;

  MatchEventSubscriptions subscriptions;
};

}  // namespace Krothals
