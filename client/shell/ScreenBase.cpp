/*
 * Gives screens without loading of their own a one-frame wait.
 */
#include "ScreenBase.h"

namespace Krothals {

engine::Routine ScreenBase::OnLoading() { co_await engine::WaitNextFrame(); }

}  // namespace Krothals
