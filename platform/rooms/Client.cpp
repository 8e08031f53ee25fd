#include "Client.h"

#include <algorithm>

namespace rooms {

void Client::AddListener(ClientListener& listener) {
  if (std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end())
    listeners_.push_back(&listener);
}

void Client::RemoveListener(ClientListener& listener) {
  auto it = std::find(listeners_.begin(), listeners_.end(), &listener);
  if (it == listeners_.end()) return;
  if (dispatchDepth_ > 0)
    *it = nullptr;  // the running report's loop still counts on the positions
  else
    listeners_.erase(it);
}

}  // namespace rooms
