#include "InputField.h"

#include <algorithm>

#include "EventSystem.h"

namespace ui {

namespace {

// Bytes of the UTF-8 sequence that starts with `lead` (1 for a malformed lead byte).
size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

// The longest prefix of `text` made of whole characters and at most `units` 16-bit units.
std::string_view PrefixWithin(std::string_view text, int32_t units) {
  size_t i = 0;
  int32_t used = 0;
  while (i < text.size()) {
    const size_t n = std::min(SequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
    const int32_t cost = n == 4 ? 2 : 1;
    if (used + cost > units) break;
    used += cost;
    i += n;
  }
  return text.substr(0, i);
}

}  // namespace

int32_t InputField::Utf16Length(std::string_view text) {
  int32_t units = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t n = std::min(SequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
    units += n == 4 ? 2 : 1;
    i += n;
  }
  return units;
}

void InputField::set(std::string_view text, bool notify) {
  if (CharacterLimit > 0) text = PrefixWithin(text, CharacterLimit);
  if (text == text_) return;
  text_ = std::string(text);
  if (ui::Text* shown = TextComponent.Get()) shown->Value = text_;
  if (notify) OnValueChanged.Invoke(text_);
}

bool InputField::ActivateInputField() {
  if (!IsInteractable()) return false;
  if (!focused_) {
    EventSystem::Of(GetApp()).setFocused(this);
    focused_ = true;
  }
  return true;
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  focused_ = false;
  EventSystem::Of(GetApp()).clearFocused(this);
  OnEndEdit.Invoke(text_);
}

bool InputField::Type(std::string_view text) {
  if (!ActivateInputField()) return false;
  SetText(text_ + std::string(text));
  return true;
}

bool InputField::Backspace() {
  if (!ActivateInputField() || text_.empty()) return false;
  size_t cut = text_.size() - 1;
  // Back over continuation bytes to the character's first byte.
  while (cut > 0 && (static_cast<unsigned char>(text_[cut]) & 0xC0) == 0x80) --cut;
  SetText(std::string_view(text_).substr(0, cut));
  return true;
}

}  // namespace ui
