#pragma once
// The match scene's kill feed (a scene singleton): the latest kills as rows, killer on the left and
// victim on the right, at most five on screen. Rows come from a fixed pool of five made from the
// authored first row; when all five are showing, the oldest is taken down at once for the new one.
// Each row goes back by itself (KillLogItem.h).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/shell/SceneInstanceBehaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace Krothals {

class KillLogItem;
template <class T>
class SimpleObjectPool;

class KillLog : public SceneInstanceBehaviour<KillLog> {
 public:
  // One side of a row (the killer's or the victim's): two icons and a name. The match controller
  // builds a pair for every character that falls.
  struct Item {
    std::optional<std::string> Icon1;  // sprite paths; none: no icon
    std::optional<std::string> Icon2;
    std::string Name;
    bool operator==(const Item&) const = default;
  };

  static constexpr int32_t kRowCount = 5;
  // Canvas units from one row's top to the next one's.
  static constexpr float kRowSpacing = 56;

  // Authored: the first row; the pool makes the others beside it.
  engine::Ref<KillLogItem> OriginalItem;

  // A row with the killer on the left and the victim on the right.
  void Add(const Item& killer, const Item& victim);
  // The rows on screen, oldest first.
  std::vector<KillLogItem*> Logs() const;

  // The authored feed: a list and its first row (from "Prefabs/Game/KillLogItem") under `parent`.
  static KillLog* Build(engine::GameObject& parent);

 protected:
  void Awake() override;

 private:
  void dropGone();
  // Stacks the rows on screen downwards from the list's top, oldest first (after every change).
  void layOut();

  std::shared_ptr<SimpleObjectPool<KillLogItem>> killLogItemPool;
  std::vector<engine::Ref<KillLogItem>> logs;
};

}  // namespace Krothals
