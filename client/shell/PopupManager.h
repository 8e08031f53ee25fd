#pragma once
// Modal popups above every scene. Each popup sits inside its own full-screen blocker, a child of
// the manager's object; the blocker made last is the last child and so is drawn (and hit) above
// every earlier one. Open popups are listed in opening order, the newest last; they close in any
// order. The manager lives under the root, so open popups survive scene changes and go with the
// root on a restart.
//
//   CommonPopup* box = PopupManager::Instance()->ShowCommonPopup("Title", "Text");
//   co_await PopupManager::Instance()->ShowCommonPopupAsync({}, "Sure?", {}, onYes, {}, onNo);
//
// The waiting forms wait for their own entry to leave the list, not for the popup object: the pool
// may hand that same object to the next popup before the waiting routine looks again. They also
// end when the manager is destroyed.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "InstanceManager.h"
#include "PathAttribute.h"
#include "PopupBase.h"
#include "PopupBlocker.h"
#include "SuperObject.h"
#include "TypeName.h"
#include "platform/engine/App.h"
#include "platform/engine/Log.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace Krothals {

class CommonPopup;

class PopupManager final : public SuperObject::Behaviour<PopupManager> {
 public:
  static constexpr PathAttribute<PopupManager> TemplatePath{"Prefabs/System/PopupManager"};

  struct PopupData {
    engine::Ref<PopupBlocker> Blocker;
    engine::Ref<PopupBase> Popup;
    bool Closing = false;  // its OnClose is running: a Close from inside it does nothing more
  };

  // Shows a popup of class T, placed and listed, for the caller to fill. Without
  // useCachedInstance the popup is a new copy outside the pool. None (logged) when T has no
  // template or the template has no T.
  template <class T>
  T* ShowPopup(bool useCachedInstance = true) {
    std::shared_ptr<PopupData> entry = show<T>(useCachedInstance);
    return entry ? static_cast<T*>(entry->Popup.Get()) : nullptr;
  }
  // Shows the popup and waits, a frame at a time, until it has been closed.
  template <class T>
  engine::Routine ShowPopupAsync(bool useCachedInstance = true) {
    return waitClosed(show<T>(useCachedInstance));
  }

  // The message box (pooled); a text that is none keeps its default (see CommonPopup::SetButtons).
  CommonPopup* ShowCommonPopup(std::optional<std::string> title = std::nullopt,
                               std::optional<std::string> caption = std::nullopt,
                               std::optional<std::string> confirmText = std::nullopt,
                               std::function<void()> confirmCallback = {},
                               std::optional<std::string> cancelText = std::nullopt,
                               std::function<void()> cancelCallback = {}, bool highlightConfirm = true);
  engine::Routine ShowCommonPopupAsync(std::optional<std::string> title = std::nullopt,
                                       std::optional<std::string> caption = std::nullopt,
                                       std::optional<std::string> confirmText = std::nullopt,
                                       std::function<void()> confirmCallback = {},
                                       std::optional<std::string> cancelText = std::nullopt,
                                       std::function<void()> cancelCallback = {}, bool highlightConfirm = true);

  // Takes the first entry of `popup` off the list: its OnClose, then its blocker back to the
  // pool. Nothing happens when the popup is not listed.
  void RemovePopup(PopupBase* popup);

  // The open popups in opening order.
  std::vector<PopupData> ActivePopups() const;
  int32_t ActivePopupCount() const { return static_cast<int32_t>(activePopups.size()); }

  // The authored template: the popup layer, a canvas above every scene canvas.
  static void BuildTemplate(engine::GameObject& root);
  static constexpr int32_t kSortOrder = 900;  // under the loading overlay

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  template <class T>
  std::shared_ptr<PopupData> show(bool useCachedInstance);
  std::shared_ptr<PopupData> addPopup(PopupBase& popup);
  std::shared_ptr<PopupData> showCommon(std::optional<std::string> title, std::optional<std::string> caption,
                                        std::optional<std::string> confirmText, std::function<void()> confirmCallback,
                                        std::optional<std::string> cancelText, std::function<void()> cancelCallback,
                                        bool highlightConfirm);
  // Waits while the entry is listed; a weak handle, so a destroyed manager ends the wait.
  static engine::Routine waitClosed(std::weak_ptr<PopupData> entry);

  std::string cachedBlockerPath;
  std::vector<std::shared_ptr<PopupData>> activePopups;
};

template <class T>
std::shared_ptr<PopupManager::PopupData> PopupManager::show(bool useCachedInstance) {
  static_assert(std::is_base_of_v<PopupBase, T>);
  const auto path = PathAttribute<T>::GetPath();
  if (!path) {
    engine::Log::Error(TypeName<T>() + " names no popup template");
    return nullptr;
  }
  T* popup = nullptr;
  if (useCachedInstance) {
    if (InstanceManager* pool = InstanceManager::Instance()) popup = pool->GetFromResources<T>(*path);
  } else {
    std::shared_ptr<engine::Template> source;
    if (InstanceManager* cache = InstanceManager::Instance()) source = cache->GetResource<engine::Template>(*path);
    engine::GameObject* copy = source ? GetApp().Instantiate(source) : nullptr;
    popup = copy ? copy->GetComponent<T>() : nullptr;
    if (!popup) {
      engine::Log::Error(TypeName<T>() + " popup template \"" + std::string(*path) + "\" is missing or has no " +
                         TypeName<T>());
      engine::Destroy(copy);
    }
  }
  if (!popup) return nullptr;
  return addPopup(*popup);
}

}  // namespace Krothals
