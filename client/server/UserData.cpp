/*
 * Puts the exercise game flag back to its initial value, false.
 */
#include "UserData.h"

namespace Krothals {

void UserData::Reset() { IsExcerciseGame = false; }

}  // namespace Krothals
