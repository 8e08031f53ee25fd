#include "client/server/DataManager.h"

#include <memory>
#include <utility>

#include "client/server/NetworkManager.h"
#include "client/shell/TransparentLoading.h"
#include "platform/engine/Log.h"
#include "platform/engine/Routine.h"

namespace Krothals {

namespace {

// Queues the request, waits for its handle and hands the answer to the callback.
template <class TReq, class TRes>
engine::Routine Send(TReq request, std::function<void(const TRes&)> callback) {
  NetworkManager* network = NetworkManager::Instance();
  if (!network) {
    engine::Log::Error(std::string("DataManager: no request queue for ") + std::string(TReq::URL));
    co_return;
  }
  std::shared_ptr<RequestHandler<TRes>> handler = network->Request<TReq, TRes>(std::move(request));
  co_await handler;
  if (!callback) co_return;
  if (handler->Response()) {
    callback(*handler->Response());
  } else {
    TRes response;
    response.result = handler->Result();
    callback(response);
  }
}

template <class TReq, class TRes>
void Run(TReq request, std::function<void(const TRes&)> callback) {
  // Routines resume in the order they were started. Building the queue first puts its routine
  // ahead of this call's, so answers that arrive within one frame reach their callbacks in call
  // order even when this call is the queue's first use.
  NetworkManager::Instance();
  TransparentLoading::Process(true, Send<TReq, TRes>(std::move(request), std::move(callback)));
}

}  // namespace

void DataManager::Trophy_RecieveReward(int32_t type, int32_t index, ItemCallback callback) {
  JsonStructs::RequestTrophyReward request;
  request.unit_id = type;
  request.step = index;
  Run<JsonStructs::RequestTrophyReward, JsonStructs::ResponseItem>(request, std::move(callback));
}

void DataManager::Shop_BuyNormalItem(int32_t shop_id, ItemCallback callback) {
  JsonStructs::RequestBuyNormalItem request;
  request.shop_id = shop_id;
  Run<JsonStructs::RequestBuyNormalItem, JsonStructs::ResponseItem>(request, std::move(callback));
}

void DataManager::KPass_ReceiveReward(int32_t type, int32_t index, ItemCallback callback) {
  JsonStructs::RequestKPassReward request;
  request.type = type;
  request.step = index;
  Run<JsonStructs::RequestKPassReward, JsonStructs::ResponseItem>(request, std::move(callback));
}

void DataManager::KPass_ActivePremium(BaseCallback callback) {
  Run<JsonStructs::RequestKPassActivatePremium, JsonStructs::BaseResponse>({}, std::move(callback));
}

void DataManager::KPass_StepSkip(BaseCallback callback) {
  Run<JsonStructs::RequestKPassSkipStep, JsonStructs::BaseResponse>({}, std::move(callback));
}

}  // namespace Krothals
