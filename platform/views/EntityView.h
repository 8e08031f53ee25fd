#pragma once
// The scene object's side of one entity's view: the entity it shows, the frame it reads, and the
// two notices the client's view behaviours listen to. The view updater (EntityViewUpdater.h) puts
// one on the root of every view it makes, unless the template brings its own.
//
// Instantiated is raised when the view has been bound to an entity: after the view object is
// active (its behaviours have had Awake and OnEnable), also when a pooled view is reused for a
// new entity. Destroyed is raised when its entity is gone (or has lost its View component), while
// the view is still active and placed; right after it the view goes back to the pool.
#include <cstdint>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/simkit/EntityRef.h"
#include "platform/simkit/Frame.h"
#include "platform/simkit/Runner.h"
#include "platform/simkit/View.h"

namespace views {

class EntityViewUpdater;

class EntityView : public engine::Behaviour, public simkit::EntityViewBinding {
 public:
  // None while the view lies in the pool.
  simkit::EntityRef EntityRef() const { return entity_; }
  simkit::ViewBindMode BindMode() const { return mode_; }
  // The id of the template path the view was made from (simkit::View::Template).
  uint64_t TemplateId() const { return template_; }
  // The updater that made the view; none for a view made otherwise.
  EntityViewUpdater* Updater() const { return updater_.Get(); }

  // The frame of the bind mode (verified or predicted) and the predicted frame, as of the
  // updater's last Refresh; none while the view is not bound, or once the updater was reset.
  simkit::Frame* BoundFrame() const;
  simkit::Frame* PredictedFrame() const;
  simkit::Frame* VerifiedFrame() const;

  engine::Event<EntityView&> EntityInstantiated;
  engine::Event<EntityView&> EntityDestroyed;

  // The seam's notices (simkit::EntityViewBinding), raised by the updater.
  void OnEntityInstantiated(simkit::EntityRef entity, simkit::ViewBindMode mode) override;
  void OnEntityDestroyed(simkit::EntityRef entity) override;

 private:
  friend class EntityViewUpdater;

  engine::Ref<EntityViewUpdater> updater_;
  simkit::EntityRef entity_;
  simkit::ViewBindMode mode_ = simkit::ViewBindMode::Verified;
  uint64_t template_ = 0;
};

}  // namespace views
