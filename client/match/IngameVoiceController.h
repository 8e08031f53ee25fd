#pragma once
// Recorded voice lines of the viewed player's pilot (a scene singleton of the match scene; not a
// voice chat). Each voice type has a clip per pilot, a delay before it plays and a cool-down it
// starts:
//
//   type        clip under "Audios/Voices/"          delay    cool-down
//   Start       "sfx_start_" + tag                   0.5 s    5 s
//   SkillShot   "sfx_skill_" + tag + "_voice"        0        15 s
//   Hurt        "sfx_hurt_" + tag + "_01" or "_02"   0        5 s      (picked at random)
//   Kill        "sfx_kill_" + tag                    1 s      30 s
//   Destroy     "sfx_die_" + tag                     0.5 s    5 s
//   PowerCrown  "sfx_powerCrown_" + tag              0.3 s    5 s
//   Victory     "sfx_win_" + tag                     0        5 s
//
// Once the match controller shows the reward panel only Victory plays; a line already waiting out
// its delay still plays. Delays and cool-downs run on scaled engine time.
//
// The controller also raises four lines itself, for the match controller's CurrentReference with
// a Sim::Player in the predicted frame: Hurt when it is damaged, Destroy when it is destroyed,
// Kill when it destroys any character (NPCs included), PowerCrown when it takes the power crown.
// It hears these events also while inactive.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "MatchEventSubscriptions.h"
#include "client/shell/SceneInstanceBehaviour.h"
#include "platform/engine/Random.h"
#include "simulation/model/Enums.h"
#include "simulation/model/Events.h"
#include "simulation/model/Frame.h"

namespace Krothals {

enum class VoiceType : int32_t { Start = 0, SkillShot = 1, Hurt = 2, Kill = 3, Destroy = 4, PowerCrown = 5, Victory = 6 };

class IngameVoiceController : public SceneInstanceBehaviour<IngameVoiceController> {
 public:
  static constexpr std::string_view VoiceFolder = "Audios/Voices/";
  static constexpr VoiceType AllTypes[] = {VoiceType::Start,   VoiceType::SkillShot,  VoiceType::Hurt,   VoiceType::Kill,
                                           VoiceType::Destroy, VoiceType::PowerCrown, VoiceType::Victory};

  // Seconds of cool-down left per voice type; every type is listed (at 0) from Awake on.
  std::map<VoiceType, float> voiceCooltimes;

  // The pilot's tag in clip names ("medu", "frank", "bomber", "vamp", "wolf", "succu"); empty for
  // any other value.
  static std::string Tag(Sim::PilotType pilot);
  // The clip's name under VoiceFolder; Hurt draws its variant (1 or 2) from `random`.
  static std::string ClipName(VoiceType type, Sim::PilotType pilot, engine::Random& random);
  // Every clip name a pilot can play (both Hurt variants).
  static std::vector<std::string> ClipNames(Sim::PilotType pilot);
  static double Delay(VoiceType type);
  static float Cooldown(VoiceType type);

  // Refused during the reward panel (except Victory) and while the type cools down; otherwise the
  // cool-down starts at once and the clip plays as a sound effect after the type's delay.
  void PlayVoice(VoiceType type, Sim::PilotType pilot);

  // The simulation's events, as the kit's dispatcher delivers them.
  void OnCharacterDamaged(const Sim::EventCharacterDamaged& e);
  void OnPlayerDestroy(const Sim::EventPlayerDestroyEvent& e);
  void OnCharacterDestroy(const Sim::EventCharacterDestroyEvent& e);
  void OnEffectEvent(const Sim::EventEffectEvent& e);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // The voice for `entity` when it is the viewed player with a Sim::Player in the predicted frame.
  void playFor(simkit::EntityRef entity, VoiceType type);
  Sim::Frame* predictedFrame() const;

  MatchEventSubscriptions subscriptions;
};

}  // namespace Krothals
