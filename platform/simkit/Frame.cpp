/*
 * Keeps a whole simulation frame (entity slots, component stores, globals and a small heap) in one
 * zero-filled block, addressed through offsets that FrameLayout computes once. Entities own slots
 * whose version changes on destruction, components sit in arrays sorted by entity index with a
 * reverse map, and lists live in heap blocks that tile the heap. Bytes outside the parts in use
 * stay zero, which lets CopyFrom skip them and lets allocation hand out cleared memory. WriteTo
 * produces a single byte stream for both snapshots and checksums. LoadInto reads that stream back
 * in the same order, rebuilds what it leaves out and rejects inconsistent input.
 */
#include "Frame.h"

#include <cstring>
#include <new>

#include "AssetId.h"
#include "FrameContext.h"
#include "FrameSerializer.h"

namespace simkit {

namespace {

// Rounds up to the next multiple of 8: 13 becomes 20 and is masked to 16, while 16 becomes 23 and
// is masked back to 16.
constexpr int32_t Align8(int64_t n) { return static_cast<int32_t>((n + 7) & ~int64_t{7}); }

// Sizes beyond what an int32 offset can address stop at construction, not at a later write.
int32_t CheckedSize(int64_t bytes) {
  if (bytes > (int64_t{1} << 30)) throw SimulationError("frame layout too large: capacities exceed 1 GiB");
  return static_cast<int32_t>(bytes);
}

}  // namespace

// Lays the parts out back to back: header, entity slots, each store's header, sparse map, dense
// list and data, then globals and heap. With 3 entities and a first component of 12 bytes and
// capacity 2, the slots start at 8, the store header at 32, the sparse map at 40 and the dense
// list at 52; that ends at 60, so the data starts at 64 and ends at 88.
FrameLayout::FrameLayout(const KitSettings& settings, const GlobalsLayout& globals) : Globals(globals) {
  if (settings.EntityCapacity <= 0 || settings.HeapBytes < 16 || globals.Size <= 0 || !globals.Serialize)
    throw SimulationError("invalid frame settings");
  EntityCapacity = settings.EntityCapacity;
  HeapBytes = Align8(settings.HeapBytes);
  int64_t offset = 8;  // header
  EntitiesOffset = static_cast<int32_t>(offset);
  offset += int64_t{8} * EntityCapacity;
  size_t serialized = 8 + int64_t{8} * EntityCapacity;
  // Stores follow the registry's order, so a store number is also an index into Components();
  // ComponentName, WriteTo and LoadInto rely on that.
  for (const TypeEntry& type : ComponentRegistry::Instance().Components()) {
    Store s{};
    s.Capacity = settings.CapacityOf(type.Name);
    if (s.Capacity < 0) throw SimulationError("negative capacity for " + type.Name);
    s.Size = type.Size;
    s.Header = CheckedSize(offset);
    offset += 8;
    s.Sparse = CheckedSize(offset);
    offset += int64_t{4} * EntityCapacity;
    s.Dense = CheckedSize(offset);
    offset = Align8(offset + int64_t{4} * s.Capacity);
    s.Data = CheckedSize(offset);
    offset += int64_t{s.Size} * s.Capacity;
    // The upper bound for one store's stream: a 4-byte count, then a 4-byte entity index and at
    // most the full component size for each slot.
    serialized += 4 + static_cast<size_t>(s.Capacity) * (4 + s.Size);
    Stores.push_back(s);
  }
  GlobalsOffset = CheckedSize(Align8(offset));
  offset = Align8(GlobalsOffset + int64_t{globals.Size});
  HeapOffset = CheckedSize(offset);
  BlockBytes = CheckedSize(offset + HeapBytes);
  // Each heap block adds 12 bytes of description to at most its own size in elements.
  MaxSerializedBytes = serialized + globals.Size + 4 + static_cast<size_t>(HeapBytes) * 3;
}

Frame::Frame(std::shared_ptr<const FrameLayout> layout) : layout_(std::move(layout)) {
  // Zeroed; 64 bytes of slack past the block for the serializer's fixed-size gathers.
  block_ = std::make_unique<uint64_t[]>(static_cast<size_t>(layout_->BlockBytes) / 8 + 8);
  // These pointers lead into this frame's own block, which is why copying and loading overwrite
  // the block's contents and never replace the block.
  slots_ = reinterpret_cast<EntitySlot*>(block() + layout_->EntitiesOffset);
  entityCapacity_ = layout_->EntityCapacity;
  for (const FrameLayout::Store& st : layout_->Stores)
    stores_.push_back({reinterpret_cast<int32_t*>(block() + st.Sparse), reinterpret_cast<int32_t*>(block() + st.Dense),
                       block() + st.Data});
  for (size_t s = 0; s < layout_->Stores.size(); ++s) storeHeader(static_cast<int32_t>(s)).Capacity = layout_->Stores[s].Capacity;
  // A zeroed heap has no block header yet, and a walk over it would meet a size of 0 and never
  // advance.
  ResetHeap();
}

// Frames sharing one layout object may copy just the parts in use, provided the layout has frame
// metadata to read the used slot count from. Distinct layout objects of equal size copy the whole
// block. Player data is copied as well, but this frame's context and queued events stay as they
// are.
void Frame::CopyFrom(const Frame& other) {
  if (other.layout_.get() != layout_.get() && other.layout_->BlockBytes != layout_->BlockBytes)
    throw SimulationError("copy between frames of different layouts");
  if (other.layout_.get() == layout_.get() && layout_->Globals.FrameMetaData >= 0) {
    CopyUsedFrom(other);
  } else {
    std::memcpy(block_.get(), other.block_.get(), static_cast<size_t>(layout_->BlockBytes));
  }
  playerData_ = other.playerData_;
}

// The block outside the parts in use is all zeros in every frame: entity slots and map entries at
// or past the highest slot ever used, store slots past a store's count (removals zero the slot
// they free), and the heap past its last allocated block but for the free block's header (freeing
// zeroes a block's bytes and the headers it merges away). So copying, of each part, as much as
// either frame uses gives the same block as copying all of it.
void Frame::CopyUsedFrom(const Frame& other) {
  uint8_t* to = block();
  const uint8_t* from = other.block();
  auto copy = [&](int64_t offset, int64_t bytes) {
    if (bytes > 0) std::memcpy(to + offset, from + offset, static_cast<size_t>(bytes));
  };
  const FrameLayout& layout = *layout_;
  // The larger count of the two frames matters when this one uses more: with 10 slots used here
  // and 4 in the source, copying 10 clears slots 4 to 9 with the source's zeros. It is read before
  // anything is copied, and the clamp keeps the copy inside the table.
  const int64_t used = std::clamp(std::max(Meta().UsedSlots, other.Meta().UsedSlots), 0, layout.EntityCapacity);
  copy(0, 8);
  copy(layout.EntitiesOffset, int64_t{sizeof(EntitySlot)} * used);
  for (size_t s = 0; s < layout.Stores.size(); ++s) {
    const FrameLayout::Store& st = layout.Stores[s];
    // Both counts must be read before the header is copied below, since that copy replaces this
    // frame's count and would hide the stale entries still to be cleared.
    const int32_t count = std::clamp(std::max(storeHeader(static_cast<int32_t>(s)).Count,
                                              other.storeHeader(static_cast<int32_t>(s)).Count), 0, st.Capacity);
    copy(st.Header, sizeof(StoreHeader));
    copy(st.Sparse, int64_t{4} * used);
    copy(st.Dense, int64_t{4} * count);
    copy(st.Data, int64_t{st.Size} * count);
  }
  copy(layout.GlobalsOffset, layout.Globals.Size);
  // The extra header takes along the free block that follows the last allocated one. If
  // allocations end at 40 in the source and at 56 here, 64 bytes are copied, so this frame's old
  // free header at 56 is cleared too. A full heap has no such header, hence the limit.
  const int64_t heap = std::min<int64_t>(std::max(HeapUsedEnd(), other.HeapUsedEnd()) + sizeof(BlockHeader), layout.HeapBytes);
  copy(layout.HeapOffset, heap);
}

// Returns the offset just past the last allocated block, free gaps before it included: allocated 0
// to 24, free 24 to 40, allocated 40 to 64 and free after that gives 64. An empty heap gives 0.
int32_t Frame::HeapUsedEnd() const {
  int32_t end = 0;
  for (int32_t offset = 0; offset < layout_->HeapBytes;) {
    const auto* b = reinterpret_cast<const BlockHeader*>(heap() + offset);
    if (b->Size <= 0) return layout_->HeapBytes;  // not a heap this walk can read: all of it
    offset += b->Size;
    if (b->Tag != 0) end = offset;
  }
  return end;
}

// ---- players' set-up records

const Frame::PlayerData* Frame::PlayerDataOf(PlayerRef player) const {
  const int32_t slot = player.Slot();
  if (slot < 0 || static_cast<size_t>(slot) >= playerData_.size() || !playerData_[slot].Bytes) return nullptr;
  // The pointer leads into the vector, so a later SetPlayerData that grows it, or a CopyFrom, can
  // leave the pointer dangling.
  return &playerData_[static_cast<size_t>(slot)];
}

void Frame::SetPlayerData(PlayerRef player, PlayerData data) {
  const int32_t slot = player.Slot();
  if (slot < 0 || slot >= kMaxPlayerSlots) throw SimulationError("player data for a player slot out of range");
  if (static_cast<size_t>(slot) >= playerData_.size()) playerData_.resize(static_cast<size_t>(slot) + 1);
  playerData_[static_cast<size_t>(slot)] = std::move(data);
}

// Events are handed back to the context when there is one and simply destroyed otherwise; the list
// is empty afterwards in both cases.
void Frame::ReleaseEvents() {
  if (context_) {
    for (auto& e : events_) context_->Events().Release(std::move(e));
  }
  events_.clear();
}

const char* Frame::ComponentName(int32_t store) const {
  return ComponentRegistry::Instance().Components()[store].Name.c_str();
}

void Frame::MissingComponent(int32_t store) const {
  throw SimulationError(std::string("entity has no ") + ComponentName(store));
}

void Frame::UnregisteredComponent() { throw SimulationError("component type not registered"); }

// ---- entities

EntityRef Frame::EntityAtIndex(int32_t index) const {
  if (index < 0 || index >= Meta().UsedSlots) return EntityRef::None();
  const EntitySlot& slot = slots()[index];
  // A destroyed entity's slot is PendingFree until EndOfTick, so it already yields None here.
  return StateOf(slot.State) == Live ? EntityRef{index, slot.Version} : EntityRef::None();
}

void Frame::SetCullable(EntityRef entity, bool cullable) {
  if (!Exists(entity)) throw SimulationError("marking an entity that does not exist as cullable");
  int32_t& state = slots()[entity.Index].State;
  // Taking away the cullable flag also takes away the culled one, because LoadInto refuses a slot
  // that is culled without being cullable.
  state = cullable ? (state | CullableFlag) : (state & ~(CullableFlag | CulledFlag));
}

bool Frame::IsCullable(EntityRef entity) const {
  return Exists(entity) && (slots()[entity.Index].State & CullableFlag) != 0;
}

bool Frame::SetCulled(EntityRef entity, bool culled) {
  if (!Exists(entity)) return false;
  int32_t& state = slots()[entity.Index].State;
  state = culled ? (state | CulledFlag) : (state & ~CulledFlag);
  return true;
}

// Takes the lowest free slot. FirstFreeSlot is the index of that slot, or UsedSlots when there is
// no gap, so the choice depends on the frame's state alone.
EntityRef Frame::Create() {
  FrameMetaData& meta = Meta();
  const int32_t index = meta.FirstFreeSlot;
  if (index >= layout_->EntityCapacity)
    throw SimulationError("entity capacity of " + std::to_string(layout_->EntityCapacity) + " exceeded");
  EntitySlot& slot = slots()[index];
  // A slot that was never used has version 0 and starts at 1; a reused slot keeps the version
  // Destroy gave it, so references to its former entity no longer match.
  if (slot.Version == 0) slot.Version = 1;
  slot.State = Live;
  meta.LiveEntities += 1;
  meta.CreatedTotal += 1;
  meta.UsedSlots = std::max(meta.UsedSlots, index + 1);
  // Searches upward for the next free slot. With slots 0 and 2 live and 1 just taken, the search
  // passes 2 and stops at 3, which equals UsedSlots and means the next entity extends the table.
  int32_t next = index + 1;
  while (next < meta.UsedSlots && slots()[next].State != Free) ++next;
  meta.FirstFreeSlot = next;
  return EntityRef{index, slot.Version};
}

bool Frame::Destroy(EntityRef entity) {
  if (!Exists(entity)) return false;
  // Components go first, while the entity still exists: RemoveRaw checks the same reference and
  // would do nothing once the slot is marked below.
  for (size_t s = 0; s < layout_->Stores.size(); ++s) RemoveRaw(static_cast<int32_t>(s), entity);
  EntitySlot& slot = slots()[entity.Index];
  // Wraps from INT32_MAX to 1, skipping 0, which marks a slot never used, and negative values,
  // which LoadInto rejects.
  slot.Version = slot.Version == INT32_MAX ? 1 : slot.Version + 1;
  // The slot is not reusable until EndOfTick, so an entity created later in the same tick gets a
  // different index. The plain assignment also drops the culling flags.
  slot.State = PendingFree;
  FrameMetaData& meta = Meta();
  meta.LiveEntities -= 1;
  meta.PendingFree += 1;
  meta.DestroyedTotal += 1;
  return true;
}

// Turns the slots destroyed during the tick into free ones. FirstFreeSlot only moves down: if it
// was 5 and slots 2 and 7 are released, it becomes 2. UsedSlots does not shrink.
void Frame::EndOfTick() {
  FrameMetaData& meta = Meta();
  if (meta.PendingFree == 0) return;
  EntitySlot* s = slots();
  for (int32_t i = 0; i < meta.UsedSlots; ++i) {
    if (s[i].State != PendingFree) continue;
    s[i].State = Free;
    meta.FirstFreeSlot = std::min(meta.FirstFreeSlot, i);
  }
  meta.PendingFree = 0;
}

// ---- components

void* Frame::AddRaw(int32_t store, EntityRef entity) {
  if (!Exists(entity)) throw SimulationError(std::string("adding ") + ComponentName(store) + " to an entity that does not exist");
  const FrameLayout::Store& layout = layout_->Stores[store];
  int32_t* map = sparse(store);
  // The map stores the dense position plus one, so the zeros of a fresh block mean "no component".
  // Adding a component that is already there returns the existing one with its contents untouched.
  if (map[entity.Index] != 0) return rawData(store) + static_cast<size_t>(map[entity.Index] - 1) * layout.Size;
  StoreHeader& h = storeHeader(store);
  if (h.Count >= layout.Capacity)
    throw SimulationError(std::string("component store ") + ComponentName(store) + " is full (capacity " +
                          std::to_string(layout.Capacity) + ")");
  int32_t* d = dense(store);
  // The dense list stays sorted by entity index. Adding entity 7 to [2, 5, 9] gives position 2,
  // moves 9 and its data to position 3 and sets map[9] to 4 and map[7] to 3. Since data moves,
  // pointers obtained earlier from this store may now address another entity's component.
  const int32_t at = static_cast<int32_t>(std::lower_bound(d, d + h.Count, entity.Index) - d);
  uint8_t* bytes = rawData(store);
  const size_t size = static_cast<size_t>(layout.Size);
  std::memmove(d + at + 1, d + at, sizeof(int32_t) * (h.Count - at));
  std::memmove(bytes + (at + 1) * size, bytes + at * size, size * (h.Count - at));
  // Runs after the shift and before Count grows, so the last moved entry is at index h.Count and
  // the bound is inclusive.
  for (int32_t i = at + 1; i <= h.Count; ++i) map[d[i]] = i + 1;
  d[at] = entity.Index;
  map[entity.Index] = at + 1;
  h.Count += 1;
  // The shift leaves the displaced component's old bytes in this place, so they are cleared for
  // the new one.
  std::memset(bytes + at * size, 0, size);
  return bytes + at * size;
}

bool Frame::RemoveRaw(int32_t store, EntityRef entity) {
  if (!Exists(entity)) return false;
  const int32_t slot = sparse(store)[entity.Index];
  if (slot == 0) return false;
  RemoveAt(store, slot - 1);
  return true;
}

// Requires 0 <= at < Count. Removing position 1 from [2, 5, 9] clears map[5], moves 9 to position
// 1, sets map[9] to 2 and zeroes the vacated last entry. The map entry is cleared first, while
// d[at] still names the entity being removed. Like AddRaw, this moves later components.
void Frame::RemoveAt(int32_t store, int32_t at) {
  const size_t size = static_cast<size_t>(layout_->Stores[store].Size);
  StoreHeader& h = storeHeader(store);
  int32_t* map = sparse(store);
  int32_t* d = dense(store);
  uint8_t* bytes = rawData(store);
  map[d[at]] = 0;
  std::memmove(d + at, d + at + 1, sizeof(int32_t) * (h.Count - at - 1));
  std::memmove(bytes + at * size, bytes + (at + 1) * size, size * (h.Count - at - 1));
  h.Count -= 1;
  for (int32_t i = at; i < h.Count; ++i) map[d[i]] = i + 1;
  // CopyUsedFrom does not copy past the count, so the freed last entry and its data must be zero.
  d[h.Count] = 0;
  std::memset(bytes + h.Count * size, 0, size);
}

// ---- heap: first-fit over blocks that tile the whole heap; free blocks are always coalesced, so
// the heap's state is a function of its allocated blocks alone.

void Frame::ResetHeap() {
  std::memset(heap(), 0, static_cast<size_t>(layout_->HeapBytes));
  auto* first = reinterpret_cast<BlockHeader*>(heap());
  // One free block spans the heap. Tag 0 means free; an allocated block carries its list type plus
  // one, so type 0 can be told apart from free.
  first->Size = layout_->HeapBytes;
  first->Tag = 0;
}

Ptr Frame::AllocateListRaw(int32_t type, int32_t capacity, int32_t elementSize) {
  if (capacity < 0) throw SimulationError("negative list capacity");
  // A block holds its 8-byte header, the 8-byte list header and the elements, rounded up: capacity
  // 3 with 12-byte elements needs 16 + 36 = 52, so 56 bytes. The 64-bit sum keeps a large capacity
  // from overflowing before it is compared with the block sizes.
  const int64_t need = Align8(int64_t{sizeof(BlockHeader)} + sizeof(ListHeader) + int64_t{capacity} * elementSize);
  uint8_t* base = heap();
  for (int32_t offset = 0; offset < layout_->HeapBytes;) {
    auto* b = reinterpret_cast<BlockHeader*>(base + offset);
    if (b->Tag == 0 && b->Size >= need) {
      const int32_t rest = b->Size - static_cast<int32_t>(need);
      // A remainder under 16 bytes could not hold even an empty list, so the block keeps it: 56
      // bytes taken from a free block of 64 leave 8, and the size stays 64.
      if (rest >= 16) {
        auto* tail = reinterpret_cast<BlockHeader*>(base + offset + need);
        tail->Size = rest;
        tail->Tag = 0;
        b->Size = static_cast<int32_t>(need);
      }
      b->Tag = type + 1;
      auto* list = reinterpret_cast<ListHeader*>(b + 1);
      // The elements need no clearing, because free heap memory is kept zero by ResetHeap and
      // FreeBlock.
      list->Count = 0;
      list->Capacity = capacity;
      return Ptr{offset + static_cast<int32_t>(sizeof(BlockHeader))};
    }
    offset += b->Size;
  }
  // This is also reached when enough bytes are free in total but no single free block is large
  // enough; allocated blocks are never moved.
  throw SimulationError("frame heap of " + std::to_string(layout_->HeapBytes) + " bytes is full");
}

void Frame::FreeBlock(Ptr ptr) {
  if (ptr.IsNull()) return;
  uint8_t* base = heap();
  // Walk to the block, remembering the one before it for coalescing.
  int32_t previous = -1;
  int32_t offset = 0;
  // The pointer addresses the list header, so the block starts one block header earlier. Blocks
  // know only their own size, so the one before it can be found only by walking from the start.
  const int32_t target = ptr.Offset - static_cast<int32_t>(sizeof(BlockHeader));
  while (offset < layout_->HeapBytes && offset < target) {
    previous = offset;
    offset += reinterpret_cast<BlockHeader*>(base + offset)->Size;
  }
  auto* b = reinterpret_cast<BlockHeader*>(base + offset);
  // Catches a second free, where the tag is already 0 or the header was merged away, and a pointer
  // into the middle of a block, where the walk steps past the target.
  if (offset != target || b->Tag == 0) throw SimulationError("freeing a heap block that is not allocated");
  std::memset(b + 1, 0, static_cast<size_t>(b->Size) - sizeof(BlockHeader));
  b->Tag = 0;
  const int32_t next = offset + b->Size;
  if (next < layout_->HeapBytes) {
    auto* n = reinterpret_cast<BlockHeader*>(base + next);
    if (n->Tag == 0) {
      b->Size += n->Size;
      std::memset(n, 0, sizeof(BlockHeader));
    }
  }
  // The following block is merged first, so that b->Size already includes it here: freeing 32
  // bytes between free blocks of 24 and 40 makes 72, then 96. One merge on each side is enough,
  // because two free blocks are never adjacent beforehand.
  if (previous >= 0) {
    auto* p = reinterpret_cast<BlockHeader*>(base + previous);
    if (p->Tag == 0) {
      p->Size += b->Size;
      std::memset(b, 0, sizeof(BlockHeader));
    }
  }
}

ListHeader* Frame::ListHeaderAt(Ptr ptr, int32_t type) {
  if (ptr.IsNull()) return nullptr;
  const int32_t offset = ptr.Offset - static_cast<int32_t>(sizeof(BlockHeader));
  // Bounds and the 8-byte alignment of blocks are checked before the tag is read. A null pointer
  // gives null, while one that fails a check throws.
  if (offset < 0 || ptr.Offset + static_cast<int32_t>(sizeof(ListHeader)) > layout_->HeapBytes || (offset & 7) != 0)
    throw SimulationError("heap pointer out of range");
  auto* b = reinterpret_cast<BlockHeader*>(heap() + offset);
  if (b->Tag != type + 1) throw SimulationError("heap pointer does not address a list of this type");
  return reinterpret_cast<ListHeader*>(b + 1);
}

// Counts whole blocks, so headers, rounding and remainders too small to split off are included.
int32_t Frame::HeapBytesInUse() const {
  int32_t used = 0;
  for (int32_t offset = 0; offset < layout_->HeapBytes;) {
    auto* b = reinterpret_cast<const BlockHeader*>(heap() + offset);
    if (b->Tag != 0) used += b->Size;
    offset += b->Size;
  }
  return used;
}

// ---- snapshots

namespace {

void StreamInt(FrameSerializer& s, int32_t& v) { s.Bytes(&v, sizeof v); }

// A value as its type's serialization streams it: the bytes of its runs (see ByteRuns.h).
void StreamRuns(FrameSerializer& s, uint8_t* value, const std::vector<ByteRun>& runs) {
  for (const ByteRun& run : runs) s.Bytes(value + run.Offset, run.Size);
}

// `count` values of a type one after another: the same bytes as value by value. A type whose
// encoding is all of its bytes streams them as one run; any other gathers its values' runs
// straight into the stream (the frame's block leaves the slack its moves read past a value).
void StreamRunsOfArray(FrameSerializer& s, uint8_t* values, int32_t count, const TypeEntry& type) {
  const std::vector<ByteRun>& runs = type.Runs;
  const size_t size = static_cast<size_t>(type.Size);
  // Holds only when the run covers the full size; with padding or skipped bytes between values,
  // one long copy would put them into the stream.
  if (runs.size() == 1 && runs[0].Offset == 0 && runs[0].Size == size) {
    s.Bytes(values, size * static_cast<size_t>(count));
    return;
  }
  const ValueGather& gather = type.Gather;
  const size_t encoded = gather.EncodedBytes();
  // Besides having nothing to write, a type with an empty encoding would divide by zero in the
  // batch computation.
  if (encoded == 0) return;
  constexpr size_t slack = ValueGather::MoveBytes;
  const bool gathers = gather.Usable() && encoded + slack < FrameSerializer::SinkDirectBytes;
  for (int32_t i = 0; i < count;) {
    uint8_t* value = values + static_cast<size_t>(i) * size;
    uint8_t* out = gathers ? s.Reserve(encoded + slack) : nullptr;
    // Without reserved room a single value goes out run by run, and the next pass tries to reserve
    // again.
    if (!out) {
      StreamRuns(s, value, runs);
      ++i;
      continue;
    }
    // As many values as the room holds go out in one stretch.
    const size_t fits = (s.Room() - slack) / encoded;
    // The slack is held back because each gather may write past its value's end. Were the slack
    // 16, a room of 200 bytes would take (200 - 16) / 12 = 15 values of 12 encoded bytes. Progress
    // relies on a successful reservation leaving room for at least one.
    const size_t batch = std::min<size_t>(fits, static_cast<size_t>(count - i));
    gather.Copy(value, batch, out);
    s.Commit(encoded * batch);
    i += static_cast<int32_t>(batch);
  }
}

}  // namespace

size_t Frame::Serialize(std::vector<uint8_t>& out) const { return Serialize(out, nullptr); }

// The buffer only grows, to the layout's upper bound, so it can be reused between calls. The
// return value is the real length, and bytes past it are not part of the snapshot.
size_t Frame::Serialize(std::vector<uint8_t>& out, FieldRecorder* recorder) const {
  if (out.size() < layout_->MaxSerializedBytes) out.resize(layout_->MaxSerializedBytes);
  FrameSerializer s = FrameSerializer::ForWriting(out.data(), out.size());
  s.SetRecorder(recorder);
  WriteTo(s);
  return s.Position();
}

// Defines the snapshot format; a change in order or content here needs the same change in
// LoadInto. Sparse maps, store capacities and free heap blocks are left out because loading can
// rebuild them. Player data and queued events are not written either.
void Frame::WriteTo(FrameSerializer& s) const {
  using Kind = FieldSpan::Kind;
  const bool recording = s.Recorder() != nullptr;
  size_t at = 0;
  // Writing never changes the frame; the serializer takes mutable references for both directions.
  Frame& self = const_cast<Frame&>(*this);
  StreamInt(s, self.header().Number);
  s.Record(at, {Kind::Header});
  int32_t used = Meta().UsedSlots;
  at = s.Position();
  StreamInt(s, used);
  s.Record(at, {Kind::EntityCount});
  // A recorder needs one span per slot, so slots are written singly; the bytes are the same as
  // those of the single copy below. Components and heap elements follow the same pattern.
  if (recording) {
    for (int32_t i = 0; i < used; ++i) {
      at = s.Position();
      s.Bytes(&self.slots()[i], sizeof(EntitySlot));
      s.Record(at, {Kind::EntitySlot, -1, i});
    }
  } else {
    s.Bytes(self.slots(), sizeof(EntitySlot) * static_cast<size_t>(used));
  }
  const auto& types = ComponentRegistry::Instance().Components();
  for (size_t store = 0; store < layout_->Stores.size(); ++store) {
    const int32_t st = static_cast<int32_t>(store);
    // The count, the entity indices, then the components.
    at = s.Position();
    StreamInt(s, self.storeHeader(st).Count);
    s.Record(at, {Kind::StoreCount, st});
    const int32_t count = storeHeader(st).Count;
    at = s.Position();
    s.Bytes(self.dense(st), sizeof(int32_t) * static_cast<size_t>(count));
    s.Record(at, {Kind::StoreEntities, st});
    uint8_t* bytes = self.rawData(st);
    const size_t size = static_cast<size_t>(layout_->Stores[store].Size);
    if (!recording) {
      StreamRunsOfArray(s, bytes, count, types[store]);
      continue;
    }
    for (int32_t i = 0; i < count; ++i) {
      at = s.Position();
      StreamRuns(s, bytes + i * size, types[store].Runs);
      s.Record(at, {Kind::Component, st, self.dense(st)[i]});
    }
  }
  at = s.Position();
  layout_->Globals.Serialize(self.GlobalsData(), s);
  s.Record(at, {Kind::Globals});
  // Heap: the number of allocated blocks, then each block's offset, size and type, its list's count
  // and capacity, and its elements.
  const auto& elements = ComponentRegistry::Instance().ListElements();
  uint8_t* base = self.heap();
  // The count comes before the blocks in the stream, so the heap is walked once to count and again
  // to write.
  int32_t blocks = 0;
  for (int32_t offset = 0; offset < layout_->HeapBytes;) {
    auto* b = reinterpret_cast<BlockHeader*>(base + offset);
    blocks += b->Tag != 0;
    offset += b->Size;
  }
  at = s.Position();
  StreamInt(s, blocks);
  s.Record(at, {Kind::HeapBlockCount});
  for (int32_t offset = 0; offset < layout_->HeapBytes;) {
    auto* b = reinterpret_cast<BlockHeader*>(base + offset);
    if (b->Tag != 0) {
      const int32_t ptr = offset + static_cast<int32_t>(sizeof(BlockHeader));
      at = s.Position();
      int32_t blockOffset = offset;
      StreamInt(s, blockOffset);
      StreamInt(s, b->Size);
      StreamInt(s, b->Tag);
      auto* list = reinterpret_cast<ListHeader*>(b + 1);
      StreamInt(s, list->Count);
      StreamInt(s, list->Capacity);
      s.Record(at, {Kind::HeapBlock, b->Tag - 1, -1, -1, ptr});
      const TypeEntry& type = elements[b->Tag - 1];
      uint8_t* e = reinterpret_cast<uint8_t*>(list + 1);
      if (!recording) {
        StreamRunsOfArray(s, e, list->Count, type);
      } else {
        for (int32_t i = 0; i < list->Count; ++i) {
          at = s.Position();
          StreamRuns(s, e + static_cast<size_t>(i) * type.Size, type.Runs);
          s.Record(at, {Kind::HeapElement, b->Tag - 1, -1, i, ptr});
        }
      }
    }
    offset += b->Size;
  }
  if (s.Failed()) throw SimulationError(s.Error());
}

std::vector<uint8_t> Frame::Serialize() const {
  std::vector<uint8_t> out;
  // The inner call runs first and grows the vector to the upper bound; its result then trims the
  // vector to the bytes written.
  out.resize(Serialize(out));
  return out;
}

// Hashes exactly the bytes WriteTo streams, so the contents of free heap blocks do not count, but
// the offsets of allocated blocks and the list capacities do.
uint64_t Frame::CalculateChecksum() const {
  // The serialized bytes go to the hash as they are produced: no copy of the whole frame.
  Xxh64Stream hash;
  uint8_t buffer[FrameSerializer::SinkBufferBytes];
  FrameSerializer s = FrameSerializer::ForHash(hash, buffer, sizeof buffer);
  WriteTo(s);
  return s.Digest();
}

// Returns an empty string on success. After an error the partly filled block is put back to its
// newly constructed state, so the frame's previous contents are lost either way; player data is
// not touched.
std::string Frame::Load(std::span<const uint8_t> bytes) {
  std::string error = LoadInto(bytes);
  if (!error.empty()) {
    std::memset(block_.get(), 0, static_cast<size_t>(layout_->BlockBytes));
    for (size_t s = 0; s < layout_->Stores.size(); ++s) storeHeader(static_cast<int32_t>(s)).Capacity = layout_->Stores[s].Capacity;
    ResetHeap();
  }
  return error;
}

std::string Frame::LoadInto(std::span<const uint8_t> bytes) {
  // Everything not read from the stream relies on this clearing: unused slots, map entries of
  // entities without a component, and free heap bytes.
  std::memset(block_.get(), 0, static_cast<size_t>(layout_->BlockBytes));
  FrameSerializer s = FrameSerializer::ForReading(bytes.data(), bytes.size());
  StreamInt(s, header().Number);
  int32_t used = 0;
  StreamInt(s, used);
  // Checked before the slots are read, since the count decides how many bytes are written into the
  // table.
  if (used < 0 || used > layout_->EntityCapacity) return "frame snapshot: entity table larger than this frame's capacity";
  s.Bytes(slots(), sizeof(EntitySlot) * static_cast<size_t>(used));
  for (int32_t i = 0; i < used; ++i) {
    const int32_t state = slots()[i].State;
    // Bits outside the state must be known flags, flags are allowed on live slots only, and culled
    // requires cullable.
    const int32_t flags = state & ~StateMask;
    if (StateOf(state) < Free || StateOf(state) > PendingFree || slots()[i].Version < 0 ||
        (flags & ~(CullableFlag | CulledFlag)) != 0 || (flags != 0 && StateOf(state) != Live) ||
        ((flags & CulledFlag) != 0 && (flags & CullableFlag) == 0))
      return "frame snapshot: bad entity slot " + std::to_string(i);
  }
  const auto& types = ComponentRegistry::Instance().Components();
  for (size_t store = 0; store < layout_->Stores.size(); ++store) {
    const int32_t st = static_cast<int32_t>(store);
    StoreHeader& h = storeHeader(st);
    h.Capacity = layout_->Stores[store].Capacity;
    int32_t count = 0;
    StreamInt(s, count);
    if (count < 0 || count > h.Capacity) return "frame snapshot: store " + types[store].Name + " beyond its capacity";
    int32_t* d = dense(st);
    int32_t* map = sparse(st);
    uint8_t* data = rawData(st);
    const size_t size = static_cast<size_t>(layout_->Stores[store].Size);
    s.Bytes(d, sizeof(int32_t) * static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
      const int32_t index = d[i];
      // Indices must rise strictly: [2, 5, 5] fails at the second 5. This rules out duplicates and
      // keeps the order that the binary search in AddRaw depends on.
      if (index < 0 || index >= used || StateOf(slots()[index].State) != Live || (i > 0 && index <= d[i - 1]))
        return "frame snapshot: store " + types[store].Name + " names an entity that is not live";
      // Rebuilds the sparse map with the same position-plus-one encoding that AddRaw uses.
      map[index] = i + 1;
      StreamRuns(s, data + i * size, types[store].Runs);
    }
    h.Count = count;
  }
  layout_->Globals.Serialize(GlobalsData(), s);
  // Heap blocks, in ascending offsets; free blocks fill the gaps between them.
  const auto& elements = ComponentRegistry::Instance().ListElements();
  int32_t blocks = 0;
  StreamInt(s, blocks);
  // The smallest block is 16 bytes, so the heap cannot hold more blocks than this.
  if (blocks < 0 || blocks > layout_->HeapBytes / 16) return "frame snapshot: bad heap block count";
  uint8_t* base = heap();
  int32_t end = 0;
  auto fillFree = [&](int32_t from, int32_t to) {
    if (to > from) *reinterpret_cast<BlockHeader*>(base + from) = BlockHeader{to - from, 0};
  };
  for (int32_t k = 0; k < blocks && !s.Failed(); ++k) {
    int32_t offset = 0, size = 0, tag = 0, count = 0, capacity = 0;
    StreamInt(s, offset);
    StreamInt(s, size);
    StreamInt(s, tag);
    StreamInt(s, count);
    StreamInt(s, capacity);
    // Requiring offset >= end rules out overlapping or unordered blocks. Comparing size with the
    // space left avoids an overflowing offset + size: in a heap of 1024, offset 1000 leaves 24, so
    // a size of 32 is refused.
    if (offset < end || (offset & 7) || size < 16 || (size & 7) || size > layout_->HeapBytes - offset ||
        tag < 1 || tag > static_cast<int32_t>(elements.size()))
      return "frame snapshot: bad heap block";
    const TypeEntry& type = elements[tag - 1];
    if (capacity < 0 || count < 0 || count > capacity ||
        int64_t{capacity} * type.Size + 16 > size)
      return "frame snapshot: bad heap list";
    // Offsets and sizes are multiples of 8, so this refuses a gap of exactly 8, which is smaller
    // than any block AllocateListRaw splits off.
    if (offset - end > 0 && offset - end < 16) return "frame snapshot: heap gap too small";
    fillFree(end, offset);
    *reinterpret_cast<BlockHeader*>(base + offset) = BlockHeader{size, tag};
    auto* list = reinterpret_cast<ListHeader*>(base + offset + sizeof(BlockHeader));
    list->Count = count;
    list->Capacity = capacity;
    uint8_t* e = reinterpret_cast<uint8_t*>(list + 1);
    for (int32_t i = 0; i < count; ++i) StreamRuns(s, e + static_cast<size_t>(i) * type.Size, type.Runs);
    end = offset + size;
  }
  if (end < layout_->HeapBytes && layout_->HeapBytes - end < 16 && end != 0) return "frame snapshot: heap tail too small";
  // Covers the rest of the heap, or all of it when there are no blocks; a heap filled to the end
  // needs no free block.
  fillFree(end, layout_->HeapBytes);
  if (s.Failed()) return "frame snapshot: " + s.Error();
  if (s.Position() != bytes.size()) return "frame snapshot: trailing bytes";
  // The entity bookkeeping must agree with the table it describes.
  const FrameMetaData& meta = Meta();
  // The loop runs downward, so the last free slot it meets is the lowest: live, free, live, free
  // gives 1. With no free slot the value stays at used, as Create leaves it.
  int32_t live = 0, pending = 0, firstFree = used;
  for (int32_t i = used - 1; i >= 0; --i) {
    live += StateOf(slots()[i].State) == Live;
    pending += slots()[i].State == PendingFree;
    if (slots()[i].State == Free) firstFree = i;
  }
  // Create takes FirstFreeSlot without looking at the slot's state, so a wrong value accepted here
  // could overwrite a live entity.
  if (meta.UsedSlots != used || meta.LiveEntities != live || meta.PendingFree != pending || meta.FirstFreeSlot != firstFree)
    return "frame snapshot: entity bookkeeping does not match the entity table";
  return {};
}

}  // namespace simkit
