#pragma once
// The emoticon picker on the match screen: press its button, slide towards one of the faces set
// in a ring around it, release to send. While pressed the ring shows; a drag accents the face whose
// angle lies nearest the pointer's direction from the button's pivot (the shorter way round the
// circle; of equal ones the first). The release hides the ring and sends the accented face to the
// room as raw event 1 with its index as a 32-bit int. The accent stays, so a release without a
// drag sends the face sent last (the middle one at first).
#include <cstdint>
#include <optional>
#include <vector>

#include "ImageWithFrames.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace Krothals {

class EmoticonPanel : public engine::Behaviour {
 public:
  struct EmoticonData {
    engine::Ref<ImageWithFrames> Background;  // frame 0 normal, frame 1 accented
    engine::Ref<ui::Image> Image;             // the face
    float Angle = 0;                          // degrees from the button's +x axis towards +y
  };

  engine::Vector3 normalScale{1, 1, 1};
  engine::Vector3 selectedScale{1.2f, 1.2f, 1};
  // Authored.
  engine::Ref<ui::Button> Button;
  engine::Ref<engine::GameObject> ImagesRoot;
  std::vector<EmoticonData> Emoticons;  // in index order

  int32_t LatestIndex() const { return latestIndex; }
  // The face at `index` gets background frame 1 and selectedScale, every other one frame 0 and
  // normalScale; `index` becomes the one sent on release.
  void AccentEmoticon(int32_t index);

  // The face nearest `angle` (degrees): the smallest absolute difference the shorter way round,
  // the first of equal ones. None without faces.
  static std::optional<int32_t> NearestEmoticon(const std::vector<EmoticonData>& emoticons, float angle);
  // |a - b| the shorter way round the circle, in [0, 180]; 180 when either is not finite.
  static float AngularDistance(float a, float b);

  // The authored picker under `parent`: its button with the ring of Emoticon::kFaceCount faces.
  static EmoticonPanel* Build(engine::GameObject& parent);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void onPointerDown();
  void onDrag(const ui::PointerEventData& data);
  void onPointerUp();

  int32_t latestIndex = 0;
  engine::Ref<ui::RectTransform> rectTransform;
  engine::Ref<ui::EventTrigger> trigger;
  std::vector<engine::Event<ui::PointerEventData&>::Subscription> entries;  // down, up, drag
};

}  // namespace Krothals
