/*
 * Places each popup in a pooled blocker, keeps a shared entry for the pair in a list, and undoes
 * both on closing. The show paths end in addPopup, which hands back the entry: the plain forms
 * read the popup out of it, while the async forms keep just a weak handle. The list owns the
 * entries between calls, so taking one out is what ends a wait.
 */
#include "PopupManager.h"

#include <algorithm>
#include <utility>

#include "CommonPopup.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace Krothals {

// The dereference relies on PopupBlocker declaring a TemplatePath of its own type; otherwise
// GetPath returns none.
void PopupManager::Awake() { cachedBlockerPath = std::string(*PathAttribute<PopupBlocker>::GetPath()); }

void PopupManager::OnDestroy() {
  // Waiting routines hold weak handles to the entries: clearing them ends their wait.
  activePopups.clear();
  SuperObject::Behaviour<PopupManager>::OnDestroy();
}

std::shared_ptr<PopupManager::PopupData> PopupManager::addPopup(PopupBase& popup) {
  PopupBlocker* blocker = nullptr;
  if (InstanceManager* pool = InstanceManager::Instance()) blocker = pool->GetFromResources<PopupBlocker>(cachedBlockerPath);
  if (blocker) {
    // Set on every show, because a pooled blocker still has the colour of its previous use.
    blocker->SetDimmed(popup.UseBackgroundDim);
    blocker->GetGameObject().SetParent(&GetGameObject(), false);
    popup.GetGameObject().SetParent(&blocker->GetGameObject(), false);
  } else {
    // Without a blocker the popup still shows, at the top of the layer.
    popup.GetGameObject().SetParent(&GetGameObject(), false);
  }
  // OnOpen runs before the entry is listed, so a count taken inside it leaves this popup out.
  popup.OnOpen();
  auto entry = std::make_shared<PopupData>(PopupData{blocker, &popup});
  activePopups.push_back(entry);
  return entry;
}

void PopupManager::RemovePopup(PopupBase* popup) {
  const auto found = std::find_if(activePopups.begin(), activePopups.end(),
                                  [popup](const std::shared_ptr<PopupData>& e) { return e->Popup.Get() == popup; });
  if (found == activePopups.end() || (*found)->Closing) return;
  // This copy keeps the entry alive through OnClose, which may change the list and so invalidate
  // the iterator.
  std::shared_ptr<PopupData> entry = *found;
  entry->Closing = true;
  if (popup) popup->OnClose();
  // OnClose may have opened or closed other popups: find the entry again before removing it.
  if (InstanceManager* pool = InstanceManager::Instance()) pool->Return(entry->Blocker);
  // Return has already cleared the reference when there is a pool; this covers the case without
  // one.
  entry->Blocker.Reset();
  // Matches by entry, not by popup, so another entry for the same pooled object stays. Waiting
  // routines see the end once the local copy is gone too.
  std::erase(activePopups, entry);
}

// Returns copies, so a caller can close popups while looping over the result; the Closing flags
// are those of the moment of the call.
std::vector<PopupManager::PopupData> PopupManager::ActivePopups() const {
  std::vector<PopupData> out;
  out.reserve(activePopups.size());
  for (const auto& entry : activePopups) out.push_back(*entry);
  return out;
}

std::shared_ptr<PopupManager::PopupData> PopupManager::showCommon(
    std::optional<std::string> title, std::optional<std::string> caption, std::optional<std::string> confirmText,
    std::function<void()> confirmCallback, std::optional<std::string> cancelText,
    std::function<void()> cancelCallback, bool highlightConfirm) {
  std::shared_ptr<PopupData> entry = show<CommonPopup>(true);
  if (!entry) return nullptr;
  auto* popup = static_cast<CommonPopup*>(entry->Popup.Get());
  // show has already run OnOpen, so the texts and buttons are filled in after it, on each showing.
  popup->SetTitle(title);
  popup->SetCaption(caption);
  popup->SetButtons(std::move(confirmText), std::move(confirmCallback), std::move(cancelText),
                    std::move(cancelCallback), highlightConfirm);
  return entry;
}

CommonPopup* PopupManager::ShowCommonPopup(std::optional<std::string> title, std::optional<std::string> caption,
                                           std::optional<std::string> confirmText,
                                           std::function<void()> confirmCallback,
                                           std::optional<std::string> cancelText,
                                           std::function<void()> cancelCallback, bool highlightConfirm) {
  std::shared_ptr<PopupData> entry =
      showCommon(std::move(title), std::move(caption), std::move(confirmText), std::move(confirmCallback),
                 std::move(cancelText), std::move(cancelCallback), highlightConfirm);
  return entry ? static_cast<CommonPopup*>(entry->Popup.Get()) : nullptr;
}

engine::Routine PopupManager::ShowCommonPopupAsync(std::optional<std::string> title,
                                                   std::optional<std::string> caption,
                                                   std::optional<std::string> confirmText,
                                                   std::function<void()> confirmCallback,
                                                   std::optional<std::string> cancelText,
                                                   std::function<void()> cancelCallback, bool highlightConfirm) {
  return waitClosed(showCommon(std::move(title), std::move(caption), std::move(confirmText),
                               std::move(confirmCallback), std::move(cancelText), std::move(cancelCallback),
                               highlightConfirm));
}

// A popup that could not be shown gives an empty handle, which counts as expired, so the routine
// ends without waiting a frame. Holding a shared pointer here instead would keep the entry alive
// and the loop running.
engine::Routine PopupManager::waitClosed(std::weak_ptr<PopupData> entry) {
  while (!entry.expired()) co_await engine::WaitNextFrame();
}

void PopupManager::BuildTemplate(engine::GameObject& root) {
  root.AddComponent<ui::Canvas>()->SortOrder = kSortOrder;
  root.AddComponent<ui::RectTransform>()->Stretch();
  root.AddComponent<PopupManager>();
}

}  // namespace Krothals
