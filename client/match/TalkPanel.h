#pragma once
// The tutorial's talk line: the speaking monster's icon beside a speech bubble. A new talk shows
// both again (their show animations replay) and holds them for textMinTime seconds of scaled
// time; after that, any touch that begins closes them.
#include <memory>
#include <string>

#include "SpeechBubble.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "simulation/model/Enums.h"

namespace Krothals {

class TalkPanel : public engine::Behaviour {
 public:
  static constexpr const char* kNormalNPCSpritePath = "Sprites/Tutorial/NormalNPC";
  static constexpr const char* kBossNPCSpritePath = "Sprites/Tutorial/BossNPC";

  // Authored.
  engine::Ref<ui::Image> Icon;
  engine::Ref<Krothals::SpeechBubble> SpeechBubble;
  engine::Ref<ui::Text> Text;
  std::shared_ptr<const engine::Sprite> NormalNPCSprite;
  std::shared_ptr<const engine::Sprite> BossNPCSprite;

  // The boss's icon for BossNPC, the common one for every other type.
  void SetTalk(Sim::NPCType npcType, const std::string& text);

  // Seconds left before a touch may close the talk.
  float TextTime() const { return textTime; }
  float TextMinTime() const { return textMinTime; }

  // The authored panel under `parent`: the icon and the bubble, both hidden until the first talk.
  static TalkPanel* Build(engine::GameObject& parent);

 protected:
  void Update() override;

 private:
  void setShown(bool shown);

  float textTime = 0;
  float textMinTime = 2;
};

}  // namespace Krothals
