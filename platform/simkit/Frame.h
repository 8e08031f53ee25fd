#pragma once
// A frame: the whole state of a match at one tick, in one contiguous block.
//
// Block layout (offsets fixed by the FrameLayout, the same for every frame of a match):
//   header     frame number
//   entities   one slot per entity index: version and state
//   stores     per component type, in registration order: count, the entity-index -> slot map,
//              the slots' entity indices (ascending) and the components themselves
//   globals    the game's global record (the kit's own fields at offsets the game declares)
//   heap       blocks addressed by offset (Ptr, 0 = null); each block is a list of one element type
// Copying a frame is one copy of the block. Serializing writes, in order: the frame number, the
// entity table, the stores (each: count, entity indices, components), the globals, then the heap
// block by block (free space skipped);
// loading reads the same and rebuilds the maps, so load(save(f)) reproduces f byte for byte. The
// checksum is xxHash64 of the serialized bytes.
//
// Entities: a new entity takes the lowest free slot. Destroying one removes its components and
// bumps its slot's version at once, so it is invisible to every query; the slot itself becomes
// free at the end of the tick. Components of a type are always visited in ascending entity index.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "AssetRef.h"
#include "ComponentRegistry.h"
#include "EntityRef.h"
#include "Event.h"
#include "FP.h"
#include "HeapList.h"
#include "KitSettings.h"
#include "RNGSession.h"
#include "SimulationError.h"
#include "ValueTypes.h"

namespace simkit {

class FrameContext;

// Where the kit's own fields lie inside the game's globals record.
struct GlobalsLayout {
  int32_t Size = 0;
  int32_t Map = -1;
  int32_t DeltaTime = -1;
  int32_t NavMeshRegions = -1;
  int32_t RngSession = -1;
  int32_t FrameMetaData = -1;
  int32_t Systems = -1;
  int32_t PhysicsSettings = -1;
  SerializeFn Serialize = nullptr;
  // The record's fields by name in serialized order (desync reports).
  std::vector<NamedField> Fields;
};

// The layout of a globals record G that names its kit fields Map, DeltaTime, NavMeshRegions,
// RngSession, FrameMetaData, Systems and PhysicsSettings and has a static Serialize.
template <class G>
GlobalsLayout GlobalsLayoutFor() {
  GlobalsLayout layout;
  layout.Size = sizeof(G);
  layout.Map = offsetof(G, Map);
  layout.DeltaTime = offsetof(G, DeltaTime);
  layout.NavMeshRegions = offsetof(G, NavMeshRegions);
  layout.RngSession = offsetof(G, RngSession);
  layout.FrameMetaData = offsetof(G, FrameMetaData);
  layout.Systems = offsetof(G, Systems);
  layout.PhysicsSettings = offsetof(G, PhysicsSettings);
  layout.Serialize = [](void* globals, FrameSerializer& s) { G::Serialize(*static_cast<G*>(globals), s); };
  layout.Fields = NamedFieldsOf<G>();
  return layout;
}

class FrameLayout {
 public:
  // Lays out every component type registered so far.
  FrameLayout(const KitSettings& settings, const GlobalsLayout& globals);

  struct Store {
    int32_t Header;  // StoreHeader
    int32_t Sparse;  // int32[EntityCapacity]: slot + 1, 0 = none
    int32_t Dense;   // int32[Capacity]: entity index of each slot, ascending
    int32_t Data;    // components, Size bytes each
    int32_t Capacity;
    int32_t Size;
  };

  int32_t EntityCapacity;
  int32_t HeapBytes;
  int32_t EntitiesOffset;
  std::vector<Store> Stores;
  int32_t GlobalsOffset;
  int32_t HeapOffset;
  int32_t BlockBytes;
  GlobalsLayout Globals;
  // Largest possible serialized size (every slot, store and heap byte in use).
  size_t MaxSerializedBytes;
};

class Frame {
 public:
  explicit Frame(std::shared_ptr<const FrameLayout> layout);
  virtual ~Frame() = default;
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  const FrameLayout& Layout() const { return *layout_; }
  const std::shared_ptr<const FrameLayout>& SharedLayout() const { return layout_; }
  FrameContext* Context() const { return context_; }
  void SetContext(FrameContext* context) { context_ = context; }

  // Copies another frame of the same layout over this one.
  void CopyFrom(const Frame& other);

  int32_t Number() const { return header().Number; }
  void SetNumber(int32_t number) { header().Number = number; }

  // ---- entities
  EntityRef Create();
  // False when the entity does not exist (already destroyed, or none).
  bool Destroy(EntityRef entity);
  // Inline: every component access asks it first.
  bool Exists(EntityRef entity) const {
    if (entity.Version == 0 || static_cast<uint32_t>(entity.Index) >= static_cast<uint32_t>(entityCapacity_))
      return false;
    const EntitySlot& slot = slots()[entity.Index];
    return StateOf(slot.State) == Live && slot.Version == entity.Version;
  }
  // Frees the slots of the entities destroyed during the tick.
  void EndOfTick();
  int32_t EntityCount() const { return Meta().LiveEntities; }
  // One past the highest entity index ever used; EntityAtIndex(i) for i below it is the live entity
  // in slot i, or none.
  int32_t EntityIndexBound() const { return Meta().UsedSlots; }
  EntityRef EntityAtIndex(int32_t index) const;

  // ---- culling. A cullable entity may be left out of predicted ticks by the kit's culling system
  // when it lies outside the local prediction area; culled marks the entities left out of this
  // frame's last tick. Rules that must not touch culled entities skip them (IsCulled). Both flags
  // are part of the entity table: a frame with neither serializes as it did before culling existed.
  void SetCullable(EntityRef entity, bool cullable);
  bool IsCullable(EntityRef entity) const;
  bool IsCulled(EntityRef entity) const { return Exists(entity) && (slots()[entity.Index].State & CulledFlag) != 0; }
  // The culling system's switch; false when the entity does not exist.
  bool SetCulled(EntityRef entity, bool culled);

  // ---- components
  template <class T>
  bool Has(EntityRef entity) const {
    return Exists(entity) && sparse(StoreOf<T>())[entity.Index] != 0;
  }
  // The entity's component, or null.
  template <class T>
  T* TryGet(EntityRef entity) {
    if (!Exists(entity)) return nullptr;
    int32_t slot = sparse(StoreOf<T>())[entity.Index];
    return slot == 0 ? nullptr : data<T>(StoreOf<T>()) + (slot - 1);
  }
  template <class T>
  const T* TryGet(EntityRef entity) const {
    return const_cast<Frame*>(this)->TryGet<T>(entity);
  }
  // The entity's component; a missing one stops the match.
  template <class T>
  T& Get(EntityRef entity) {
    if (T* c = TryGet<T>(entity)) return *c;
    MissingComponent(StoreOf<T>());
  }
  // Adds the component, or overwrites the one the entity has.
  template <class T>
  T& Add(EntityRef entity, const T& value = T{}) {
    T& c = *static_cast<T*>(AddRaw(StoreOf<T>(), entity));
    c = value;
    return c;
  }
  // False when the entity had none.
  template <class T>
  bool Remove(EntityRef entity) {
    return RemoveRaw(StoreOf<T>(), entity);
  }
  template <class T>
  int32_t Count() const {
    return storeHeader(StoreOf<T>()).Count;
  }
  // Calls fn(EntityRef, T&) for every component of the type in ascending entity index. Entities
  // created or destroyed by fn are seen or skipped by their index, as a fresh walk would.
  template <class T, class F>
  void ForEach(F&& fn) {
    const int32_t store = StoreOf<T>();
    int32_t last = -1;
    int32_t i = 0;
    for (;;) {
      const int32_t count = storeHeader(store).Count;
      const int32_t* dense = this->dense(store);
      if (i >= count || dense[i] <= last || (i > 0 && dense[i - 1] > last))
        i = static_cast<int32_t>(std::upper_bound(dense, dense + count, last) - dense);
      if (i >= count) return;
      last = dense[i];
      fn(EntityRef{last, slots()[last].Version}, data<T>(store)[i]);
      ++i;
    }
  }

  // ---- heap
  template <class T>
  ListPtr<T> AllocateList(int32_t capacity) {
    const int32_t type = ListElementTypeId<T>::Value;
    if (type < 0) throw SimulationError("list element type not registered");
    return ListPtr<T>{AllocateListRaw(type, capacity, sizeof(T))};
  }
  // Frees the list and sets the pointer to null; a null pointer is left alone.
  template <class T>
  void FreeList(ListPtr<T>& list) {
    FreeBlock(list.Value);
    list = {};
  }
  // A view of the list; an invalid view (count 0, adds refused) for null.
  template <class T>
  HeapList<T> ResolveList(ListPtr<T> list) {
    return HeapList<T>(ListHeaderAt(list.Value, ListElementTypeId<T>::Value));
  }
  int32_t HeapBytesInUse() const;

  // ---- globals and the kit's fields inside them
  uint8_t* GlobalsData() { return block() + layout_->GlobalsOffset; }
  const uint8_t* GlobalsData() const { return block() + layout_->GlobalsOffset; }
  AssetRefMap& Map() { return kitField<AssetRefMap>(layout_->Globals.Map); }
  FP& DeltaTime() { return kitField<FP>(layout_->Globals.DeltaTime); }
  RNGSession& Rng() { return kitField<RNGSession>(layout_->Globals.RngSession); }
  BitSet256& SystemBits() { return kitField<BitSet256>(layout_->Globals.Systems); }
  FrameMetaData& Meta() { return kitField<FrameMetaData>(layout_->Globals.FrameMetaData); }
  const FrameMetaData& Meta() const { return const_cast<Frame*>(this)->Meta(); }

  // ---- players' set-up records
  // The kit carries each player's record as the bytes its client sent, with the number of the
  // frame whose tick first held it. They travel with the frame (CopyFrom copies them) but are not
  // part of its serialized state: replays and late joiners get them from the input stream.
  static constexpr int32_t kMaxPlayerSlots = 256;
  struct PlayerData {
    int32_t Tick = 0;
    std::shared_ptr<const std::vector<uint8_t>> Bytes;
  };
  // The record of `player`, or null when none has arrived.
  const PlayerData* PlayerDataOf(PlayerRef player) const;
  void SetPlayerData(PlayerRef player, PlayerData data);

  // ---- events raised by this frame's last tick, in raising order
  EventList& RaisedEvents() { return events_; }
  const EventList& RaisedEvents() const { return events_; }
  // Raising: takes a pooled event of E's id, stamps it with this frame's number and appends it.
  template <class E>
  E& RaiseEvent();
  // Gives the raised events back to the context's pool (or frees them without a context).
  void ReleaseEvents();

  // ---- snapshots
  // Writes the serialized frame into `out` (resized to fit) and returns its size.
  size_t Serialize(std::vector<uint8_t>& out) const;
  // The same bytes, telling `recorder` what each range holds.
  size_t Serialize(std::vector<uint8_t>& out, FieldRecorder* recorder) const;
  std::vector<uint8_t> Serialize() const;
  // Replaces this frame's state with a serialized one and returns "". When the bytes are not a
  // frame of this layout it returns the reason and leaves the frame empty (no entities, free heap).
  std::string Load(std::span<const uint8_t> bytes);
  uint64_t CalculateChecksum() const;

  // The raw block (benchmarks and tests).
  const uint8_t* BlockData() const { return block(); }
  size_t BlockBytes() const { return static_cast<size_t>(layout_->BlockBytes); }

 private:
  struct Header {
    int32_t Number;
    int32_t Reserved;
  };
  struct EntitySlot {
    int32_t Version;
    int32_t State;  // EntityState
  };
  struct StoreHeader {
    int32_t Count;
    int32_t Capacity;
  };
  struct BlockHeader {
    int32_t Size;  // bytes, header included, multiple of 8
    int32_t Tag;   // 0 free, else list element type + 1
  };
  enum EntityState : int32_t { Free = 0, Live = 1, PendingFree = 2 };
  // Flags a live slot's state may carry on top of Live.
  static constexpr int32_t StateMask = 0xff;
  static constexpr int32_t CullableFlag = 0x100;
  static constexpr int32_t CulledFlag = 0x200;
  static constexpr int32_t StateOf(int32_t state) { return state & StateMask; }

  template <class T>
  static int32_t StoreOf() {
    const int32_t id = ComponentTypeId<T>::Value;
    if (id < 0) UnregisteredComponent();
    return id;
  }
  const char* ComponentName(int32_t store) const;
  // The stops of Get and of an unregistered component type, out of line so that component access
  // stays small enough to inline.
  [[noreturn]] void MissingComponent(int32_t store) const;
  [[noreturn]] static void UnregisteredComponent();

  uint8_t* block() { return reinterpret_cast<uint8_t*>(block_.get()); }
  const uint8_t* block() const { return reinterpret_cast<const uint8_t*>(block_.get()); }
  Header& header() { return *reinterpret_cast<Header*>(block()); }
  const Header& header() const { return *reinterpret_cast<const Header*>(block()); }
  EntitySlot* slots() { return slots_; }
  const EntitySlot* slots() const { return slots_; }
  StoreHeader& storeHeader(int32_t s) { return *reinterpret_cast<StoreHeader*>(block() + layout_->Stores[s].Header); }
  const StoreHeader& storeHeader(int32_t s) const { return const_cast<Frame*>(this)->storeHeader(s); }
  int32_t* sparse(int32_t s) { return stores_[static_cast<size_t>(s)].Sparse; }
  const int32_t* sparse(int32_t s) const { return const_cast<Frame*>(this)->sparse(s); }
  int32_t* dense(int32_t s) { return stores_[static_cast<size_t>(s)].Dense; }
  uint8_t* rawData(int32_t s) { return stores_[static_cast<size_t>(s)].Data; }
  template <class T>
  T* data(int32_t s) {
    return reinterpret_cast<T*>(rawData(s));
  }
  template <class T>
  T& kitField(int32_t offset) {
    if (offset < 0) throw SimulationError("the globals record lacks a kit field");
    return *reinterpret_cast<T*>(GlobalsData() + offset);
  }
  uint8_t* heap() { return block() + layout_->HeapOffset; }
  const uint8_t* heap() const { return block() + layout_->HeapOffset; }

  void* AddRaw(int32_t store, EntityRef entity);
  bool RemoveRaw(int32_t store, EntityRef entity);
  void RemoveAt(int32_t store, int32_t slot);
  Ptr AllocateListRaw(int32_t type, int32_t capacity, int32_t elementSize);
  void FreeBlock(Ptr ptr);
  ListHeader* ListHeaderAt(Ptr ptr, int32_t type);
  void ResetHeap();
  std::string LoadInto(std::span<const uint8_t> bytes);
  // The serialized frame into `s` (the bytes Serialize returns).
  void WriteTo(FrameSerializer& s) const;
  // CopyFrom within one layout: the parts either frame uses.
  void CopyUsedFrom(const Frame& other);
  // One past the last allocated heap block (0 when none is).
  int32_t HeapUsedEnd() const;

  std::shared_ptr<const FrameLayout> layout_;
  std::unique_ptr<uint64_t[]> block_;
  // Where the block's parts lie, from the layout once: component access reads them directly.
  struct StoreAt {
    int32_t* Sparse;
    int32_t* Dense;
    uint8_t* Data;
  };
  std::vector<StoreAt> stores_;
  EntitySlot* slots_ = nullptr;
  int32_t entityCapacity_ = 0;
  FrameContext* context_ = nullptr;
  std::vector<PlayerData> playerData_;    // index: player slot
  EventList events_;
};

}  // namespace simkit
