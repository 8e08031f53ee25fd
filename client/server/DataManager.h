#pragma once
// One-call wrappers around the request queue for the lobby's claim and purchase actions. Each
// runs its request under the loading overlay with input blocked, so the player cannot act until
// the answer is in, and then hands the decoded answer to the callback, once. The callback decides
// what the result means; a wrapper never looks at it. A negative result never completes the
// request (the queue restarts the app), so the callback is not called then.
#include <cstdint>
#include <functional>

#include "client/server/JsonStructs.h"

namespace Krothals {

class DataManager final {
 public:
  using ItemCallback = std::function<void(const JsonStructs::ResponseItem&)>;
  using BaseCallback = std::function<void(const JsonStructs::BaseResponse&)>;

  DataManager() = delete;

  // "/trophyReward": the reward of step `index` of the trophy road `type` (a unit id, or -1 for
  // the account road).
  static void Trophy_RecieveReward(int32_t type, int32_t index, ItemCallback callback);
  // "/buyNormalItem": the shop product `shop_id`.
  static void Shop_BuyNormalItem(int32_t shop_id, ItemCallback callback);
  // "/kpassReward": the reward of step `index` of the pass track `type` (1 premium, 0 free).
  static void KPass_ReceiveReward(int32_t type, int32_t index, ItemCallback callback);
  // "/kpassActivatePremium".
  static void KPass_ActivePremium(BaseCallback callback);
  // "/kpassSkipStep".
  static void KPass_StepSkip(BaseCallback callback);
};

}  // namespace Krothals
