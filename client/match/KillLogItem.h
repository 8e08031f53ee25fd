#pragma once
// One row of the kill feed (template "Prefabs/Game/KillLogItem", pooled by the feed). Each time it
// is activated it fades in over 0.1 s, fades out over 0.5 s after 2 s, and goes back to its pool
// after 2.7 s of real time; a row taken again starts all of that anew. The fades run on scaled
// time, the lifetime on unscaled time, so a row never stays up longer than 2.7 s.
#include "KillLog.h"
#include "client/shell/PathAttribute.h"
#include "client/shell/SimpleObjectPool.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/RoutineHandle.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace Krothals {

class KillLogItem : public engine::Behaviour, public SimpleObjectPool<KillLogItem>::IObject {
 public:
  static constexpr PathAttribute<KillLogItem> TemplatePath{"Prefabs/Game/KillLogItem"};
  static constexpr double kFadeInSeconds = 0.1;
  static constexpr double kFadeOutDelay = 2;
  static constexpr double kFadeOutSeconds = 0.5;
  static constexpr double kLifetime = 2.7;  // real seconds

  // Authored.
  engine::Ref<ui::CanvasGroup> CanvasGroup;
  engine::Ref<ui::Image> LeftIcon1;
  engine::Ref<engine::GameObject> LeftIcon2Group;
  engine::Ref<ui::Image> LeftIcon2;
  engine::Ref<ui::Text> LeftText;
  engine::Ref<ui::Image> RightIcon1;
  engine::Ref<engine::GameObject> RightIcon2Group;
  engine::Ref<ui::Image> RightIcon2;
  engine::Ref<ui::Text> RightText;
  // The pool it came from (SimpleObjectPool::IObject::Pool), set when it is handed out.

  // Alpha 0, then both sides: icons (sprites by path from the resource cache), names, and each
  // side's second-icon group shown only when that side has a second icon.
  void Set(const KillLog::Item& left, const KillLog::Item& right);

  // The authored row: a canvas group with an icon, a second icon in its group and a name per side.
  static void BuildTemplate(engine::GameObject& root);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  static engine::Routine lifetime(KillLogItem* self);
  // Ends the fades and the lifetime of an earlier showing.
  void stop();

  engine::RoutineHandle timer;
};

}  // namespace Krothals
