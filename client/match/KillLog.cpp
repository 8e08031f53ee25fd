#include "KillLog.h"

#include <algorithm>

#include "KillLogItem.h"
#include "client/shell/SimpleObjectPool.h"
#include "platform/engine/App.h"
#include "platform/ui/RectTransform.h"

namespace Krothals {

void KillLog::Awake() {
  SceneInstanceBehaviour<KillLog>::Awake();
  killLogItemPool = SimpleObjectPool<KillLogItem>::Initialize(OriginalItem.Get(), kRowCount);
  killLogItemPool->OnReturned.Add([this](KillLogItem* row) {
    std::erase_if(logs, [row](const engine::Ref<KillLogItem>& entry) { return entry.Get() == row; });
    layOut();
  });
}

void KillLog::dropGone() {
  std::erase_if(logs, [](const engine::Ref<KillLogItem>& entry) { return !entry; });
}

void KillLog::Add(const Item& killer, const Item& victim) {
  if (!killLogItemPool) return;
  dropGone();
  KillLogItem* row = killLogItemPool->Get();
  if (!row && !logs.empty()) {
    // All rows are showing: the oldest goes at once and comes straight back as the new one.
    killLogItemPool->Return(logs.front().Get());
    row = killLogItemPool->Get();
  }
  if (!row) return;
  row->Set(killer, victim);
  logs.emplace_back(row);
  layOut();
}

std::vector<KillLogItem*> KillLog::Logs() const {
  std::vector<KillLogItem*> rows;
  for (const engine::Ref<KillLogItem>& entry : logs) {
    if (KillLogItem* row = entry.Get()) rows.push_back(row);
  }
  return rows;
}

void KillLog::layOut() {
  float y = 0;
  for (const engine::Ref<KillLogItem>& entry : logs) {
    KillLogItem* row = entry.Get();
    if (!row) continue;
    if (auto* rect = row->GetComponent<ui::RectTransform>()) rect->AnchoredPosition = {0, y};
    y -= kRowSpacing;
  }
}

KillLog* KillLog::Build(engine::GameObject& parent) {
  engine::App& app = parent.GetApp();
  engine::GameObject* root = app.CreateObject("KillLog", &parent);
  auto* rect = root->AddComponent<ui::RectTransform>();
  // The upper right corner of the screen; rows hang down from the list's top.
  rect->AnchorMin = rect->AnchorMax = rect->Pivot = {1, 1};
  rect->SizeDelta = {520, kRowSpacing * kRowCount};
  rect->AnchoredPosition = {-24, -24};
  engine::GameObject* first = app.Instantiate(KillLogItem::TemplatePath.Path, root);
  // The feed is made inactive so that its first row is known before it wakes.
  root->SetActive(false);
  auto* log = root->AddComponent<KillLog>();
  log->OriginalItem = first ? first->GetComponent<KillLogItem>() : nullptr;
  root->SetActive(true);
  return log;
}

}  // namespace Krothals
