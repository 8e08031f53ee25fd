#include "EntityView.h"

#include "EntityViewUpdater.h"

namespace views {

simkit::Frame* EntityView::BoundFrame() const {
  return mode_ == simkit::ViewBindMode::Verified ? VerifiedFrame() : PredictedFrame();
}

simkit::Frame* EntityView::PredictedFrame() const {
  EntityViewUpdater* updater = updater_.Get();
  return updater && !entity_.IsNone() ? updater->PredictedFrame() : nullptr;
}

simkit::Frame* EntityView::VerifiedFrame() const {
  EntityViewUpdater* updater = updater_.Get();
  return updater && !entity_.IsNone() ? updater->VerifiedFrame() : nullptr;
}

void EntityView::OnEntityInstantiated(simkit::EntityRef entity, simkit::ViewBindMode mode) {
  entity_ = entity;
  mode_ = mode;
  EntityInstantiated.Invoke(*this);
}

void EntityView::OnEntityDestroyed(simkit::EntityRef entity) {
  if (entity != entity_) return;
  EntityDestroyed.Invoke(*this);
}

}  // namespace views
