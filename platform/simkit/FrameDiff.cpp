/*
 * Turns the first byte at which two serialized frames part into a named place. CompareFrames
 * writes both frames, recording ranges for the first only, and CompareSerialized finds the byte,
 * asks FieldMap::At for the range around it and branches on that range's kind. Component and
 * element names come from the shared ComponentRegistry, globals fields from the layout passed in.
 * Counts and entity lists need further reads from both buffers, and a heap list needs a search for
 * the pointer that leads to it.
 */
#include "FrameDiff.h"

#include <algorithm>
#include <cstring>

#include "ComponentRegistry.h"

namespace simkit {

namespace {

// Yields 0 when fewer than four bytes remain, so a count or index cut off by a short buffer reads
// as zero. Copying with memcpy also allows unaligned positions.
int32_t ReadInt(const std::vector<uint8_t>& bytes, size_t at) {
  int32_t v = 0;
  if (at + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

// The first entity index on which two ascending index lists disagree.
int32_t FirstDifferingIndex(const std::vector<uint8_t>& a, size_t aBegin, size_t aEnd, const std::vector<uint8_t>& b,
                            size_t bBegin, size_t bEnd) {
  const size_t na = (aEnd - aBegin) / 4, nb = (bEnd - bBegin) / 4;
  for (size_t i = 0; i < std::max(na, nb); ++i) {
    if (i >= na) return ReadInt(b, bBegin + 4 * i);
    if (i >= nb) return ReadInt(a, aBegin + 4 * i);
    const int32_t x = ReadInt(a, aBegin + 4 * i), y = ReadInt(b, bBegin + 4 * i);
    // Both lists ascend, so the smaller value cannot turn up later in the other one: {1, 3, 5}
    // against {1, 5} part at i = 1, and 3 is the entity only one side holds.
    if (x != y) return std::min(x, y);
  }
  return -1;
}

}  // namespace

std::string FrameDifference::Describe() const {
  std::string s = Component;
  if (Entity >= 0) s += " of entity " + std::to_string(Entity);
  if (!Field.empty()) s += ", field " + Field;
  s += " (byte " + std::to_string(Offset) + ")";
  return s;
}

const FieldMap::Entry* FieldMap::At(size_t offset) const {
  const Entry* best = nullptr;
  for (const Entry& e : entries_) {
    if (offset < e.Begin || offset >= e.End) continue;
    // Ranges may nest, so the narrowest wins; between equal widths the one recorded first stays.
    if (!best || e.End - e.Begin < best->End - best->Begin) best = &e;
  }
  return best;
}

std::optional<FrameDifference> CompareFrames(const Frame& a, const Frame& b) {
  std::vector<uint8_t> bytesA, bytesB;
  FieldMap mapA;
  bytesA.resize(a.Serialize(bytesA, &mapA));
  bytesB.resize(b.Serialize(bytesB));
  return CompareSerialized(a.Layout(), bytesA, mapA, bytesB);
}

std::optional<FrameDifference> CompareSerialized(const FrameLayout& layout, const std::vector<uint8_t>& a,
                                                 const FieldMap& mapOfA, const std::vector<uint8_t>& b) {
  size_t at = 0;
  const size_t common = std::min(a.size(), b.size());
  while (at < common && a[at] == b[at]) ++at;
  // When one form is a prefix of the other, the loop stops at the shorter length and the frames
  // still count as different.
  if (at == common && a.size() == b.size()) return std::nullopt;

  FrameDifference d;
  d.Offset = at;
  // If a is the shorter prefix, the differing byte lies just past its end and in no range, so its
  // last byte is looked up instead: with 100 bytes against 120, Offset is 100 but the lookup uses
  // 99.
  const FieldMap::Entry* entry = mapOfA.At(std::min(at, a.empty() ? 0 : a.size() - 1));
  if (!entry) {
    d.Component = "frame";
    return d;
  }
  const auto& components = ComponentRegistry::Instance().Components();
  const auto& elements = ComponentRegistry::Instance().ListElements();
  using Kind = FieldSpan::Kind;
  const FieldSpan& span = entry->Span;
  switch (span.What) {
    case Kind::Header:
      d.Component = "frame";
      d.Field = "Number";
      break;
    case Kind::EntityCount: {
      // One table is longer; the count comes first, so the first slot past the shorter table is
      // the first differing entity.
      d.Component = "entity table";
      // Counts of 5 and 7 name entity 5, as slots 0 to 4 exist on both sides.
      d.Entity = std::min(ReadInt(a, entry->Begin), ReadInt(b, entry->Begin));
      break;
    }
    case Kind::EntitySlot:
      d.Component = "entity table";
      d.Entity = span.Entity;
      break;
    case Kind::StoreCount:
    case Kind::StoreEntities: {
      d.Component = "entity table";
      // The store's entity lists: in a after its count; in b from the same place, with b's count.
      const FieldMap::Entry* countEntry = nullptr;
      for (const auto& e : mapOfA.Entries())
        if (e.Span.What == Kind::StoreCount && e.Span.Type == span.Type) countEntry = &e;
      if (countEntry) {
        const size_t listBegin = countEntry->End;
        const int32_t countA = ReadInt(a, countEntry->Begin), countB = ReadInt(b, countEntry->Begin);
        // A negative count is clamped to 0 first, because the cast to size_t would turn it into a
        // huge length.
        d.Entity = FirstDifferingIndex(a, listBegin, listBegin + 4 * static_cast<size_t>(std::max(countA, 0)), b,
                                       listBegin, listBegin + 4 * static_cast<size_t>(std::max(countB, 0)));
      }
      d.Field.clear();
      d.Component = "entity table (" + components[span.Type].Name + ")";
      break;
    }
    case Kind::Component: {
      d.Component = components[span.Type].Name;
      d.Entity = span.Entity;
      // The lookup takes an offset relative to the component's first byte; without a match Field
      // stays empty.
      if (const NamedField* f = FieldAtStreamOffset(components[span.Type].Fields, at - entry->Begin)) d.Field = f->Name;
      break;
    }
    case Kind::Globals: {
      d.Component = "_globals_";
      if (const NamedField* f = FieldAtStreamOffset(layout.Globals.Fields, at - entry->Begin)) d.Field = f->Name;
      break;
    }
    case Kind::HeapBlockCount:
      d.Component = "heap";
      d.Field = "block count";
      break;
    case Kind::HeapBlock:
    case Kind::HeapElement: {
      d.Component = elements[span.Type].Name;
      if (span.What == Kind::HeapBlock) {
        d.Field = "(list header)";
      } else {
        d.Field = "[" + std::to_string(span.Element) + "]";
        if (const NamedField* f = FieldAtStreamOffset(elements[span.Type].Fields, at - entry->Begin))
          d.Field += "." + f->Name;
      }
      // The owner: the entity whose component holds a pointer to this list.
      for (const auto& e : mapOfA.Entries()) {
        if (e.Span.What != Kind::Component) continue;
        for (const NamedField& f : components[e.Span.Type].Fields) {
          // The pointer is read from a's bytes because the ranges and span.Block were both
          // recorded while writing a.
          if (f.IsHeapPointer && ReadInt(a, e.Begin + f.StreamOffset) == span.Block) {
            d.Entity = e.Span.Entity;
            break;
          }
        }
        // The break above leaves only the field loop. This one ends the search at the first owner;
        // if none is found, Entity stays -1.
        if (d.Entity >= 0) break;
      }
      break;
    }
  }
  return d;
}

}  // namespace simkit
