#include "Object.h"

namespace engine {

Object::~Object() {
  life_->Alive = false;
  detail::Release(life_);
}

}  // namespace engine
