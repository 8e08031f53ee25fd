#pragma once
// The kit's view updater on the engine: one scene object per entity that carries a View component
// (simkit/View.h), made from the template its prototype names, bound to the verified or the
// predicted frame, and pooled for reuse.
//
// Refresh, once per client frame right after Runner::Update, brings the views in line with the
// two frames: a verified-bound view shows an entity of the verified frame, a predicted-bound one an
// entity of the predicted frame, so the latter follows every rollback (an entity the corrected
// prediction no longer has loses its view; one it gained gets one). In one Refresh every destroyed
// notice comes first (ascending entity index, verified-bound views before predicted-bound ones at
// one index), then the new views are made with their instantiated notices (the verified frame's
// entities, then the predicted frame's, each in ascending entity index). Then every view that
// shows an entity with a transform is placed at it: position (x, 0, y), turned about the vertical
// axis by minus the entity's rotation (radians counter-clockwise in the frame, degrees clockwise
// seen from above in the scene).
//
// Views live under the updater's object, in its space (put it at the origin); a free view waits
// under an inactive pool holder beneath it, its own active flag untouched. A view is keyed by its
// entity reference, bind mode and template: an entity whose slot was reused, or whose View
// component changed, gets a fresh binding (destroyed, then instantiated). Template paths come from
// the View prototypes of the frame's asset database; a template id no prototype names, or a path
// without a template in the App's resources, leaves the entity without a view (a warning once
// per template).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "EntityView.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/simkit/AssetDB.h"
#include "platform/simkit/Frame.h"
#include "platform/simkit/Runner.h"

namespace views {

class EntityViewUpdater : public engine::Behaviour, public simkit::EntityViewUpdater {
 public:
  void Refresh(simkit::Frame& verified, simkit::Frame& predicted) override;
  // The runner's frames (nothing for none or a stopped runner: the views stay as they were).
  void Refresh(simkit::Runner* runner);
  // The frames are forgotten (the runner that owned them may be gone: during the notices views
  // read no frame), then every view gets its destroyed notice and goes back to the pool. The next
  // Refresh starts afresh.
  void Reset();

  // The view of an entity (verified-bound or predicted-bound), or none.
  EntityView* GetView(simkit::EntityRef entity) const;
  template <class T>
  T* GetView(simkit::EntityRef entity) const {
    EntityView* view = GetView(entity);
    return view ? view->GetComponent<T>() : nullptr;
  }
  int32_t ViewCount() const { return static_cast<int32_t>(views_.size()); }
  // Free views of a template in the pool.
  int32_t PooledCount(std::string_view templatePath) const;

  // The frames of the last Refresh; none before the first one and after Reset.
  simkit::Frame* VerifiedFrame() const { return verified_; }
  simkit::Frame* PredictedFrame() const { return predicted_; }

 protected:
  void OnDestroy() override;

 private:
  // Ordered by entity index first, so that a walk of the map gives the notices' order.
  using Key = std::tuple<int32_t, int32_t, simkit::ViewBindMode, uint64_t>;  // index, version, mode, template
  struct Wanted {
    simkit::EntityRef Entity;
    simkit::ViewBindMode Mode;
    uint64_t Template;
  };

  void collect(simkit::Frame& frame, simkit::ViewBindMode mode, std::vector<Wanted>& out) const;
  void refreshTemplates(const simkit::Frame& frame);
  engine::GameObject& poolHolder();
  void release(EntityView& view);
  void make(const Wanted& wanted);
  void place(EntityView& view);

  std::map<Key, engine::Ref<EntityView>> views_;
  std::unordered_map<uint64_t, std::vector<engine::Ref<engine::GameObject>>> pool_;
  std::shared_ptr<const simkit::AssetDB> templatesOf_;
  std::unordered_map<uint64_t, std::string> templates_;
  std::unordered_set<uint64_t> warned_;
  engine::Ref<engine::GameObject> poolHolder_;
  simkit::Frame* verified_ = nullptr;
  simkit::Frame* predicted_ = nullptr;
};

}  // namespace views
