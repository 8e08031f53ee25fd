#pragma once
// Where two frames of one layout first differ, named for a desync report: the serialized forms
// are compared byte by byte and the first differing byte is looked up in the field map that the
// serializer records while writing the first frame. Everything before that byte is equal, so the
// map is valid for both frames there.
//   - a component field: the component, its entity and the field ("Character", 3, "HP");
//   - a globals field: "_globals_" and the field ("input[2].Fire" for input slot 2);
//   - a heap-list element: the element type, its owner (the entity whose component points at the
//     list) and "[i].Field";
//   - the entity table or a store's entity list: the first differing entity and no field.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Frame.h"
#include "FrameSerializer.h"

namespace simkit {

struct FrameDifference {
  size_t Offset = 0;      // first differing byte of the serialized forms
  std::string Component;  // component or list element type, "_globals_", "entity table", "frame"
  int32_t Entity = -1;    // entity index (a heap element's owner); -1 when none
  std::string Field;      // empty when the entity tables differ
  // One line: "Character of entity 3, field HP (byte 1234)".
  std::string Describe() const;
};

// The ranges of a written frame and what they hold.
class FieldMap final : public FieldRecorder {
 public:
  struct Entry {
    size_t Begin;
    size_t End;
    FieldSpan Span;
  };
  void Record(size_t begin, size_t end, const FieldSpan& span) override { entries_.push_back({begin, end, span}); }
  // The innermost entry holding byte `offset`, or null.
  const Entry* At(size_t offset) const;
  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

// Nothing when the frames serialize to the same bytes.
std::optional<FrameDifference> CompareFrames(const Frame& a, const Frame& b);
// The same over serialized forms: `mapOfA` must have been recorded while writing `a`.
std::optional<FrameDifference> CompareSerialized(const FrameLayout& layout, const std::vector<uint8_t>& a,
                                                 const FieldMap& mapOfA, const std::vector<uint8_t>& b);

}  // namespace simkit
