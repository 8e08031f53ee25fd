#pragma once
// A text input. Typing goes to the focused field (a click focuses it, EventSystem.h) or to a field
// told directly (Type); a field that takes no input refuses both. CharacterLimit (0: none) counts
// 16-bit text units, so a character outside the basic plane counts two; what is typed past the
// limit is dropped. TextComponent, when set, shows the text.
//
// OnValueChanged is raised once per change of the text (a Type call, a Backspace, SetText); it is
// not raised by SetTextWithoutNotify. OnEndEdit is raised with the text when an edit ends: the
// field loses focus or the player submits.
#include <cstdint>
#include <string>
#include <string_view>

#include "EventHandlers.h"
#include "Selectable.h"
#include "Text.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

namespace ui {

class InputField : public Selectable, public IPointerClickHandler {
 public:
  engine::Event<const std::string&> OnValueChanged;
  engine::Event<const std::string&> OnEndEdit;
  engine::Ref<ui::Text> TextComponent;
  int32_t CharacterLimit = 0;

  const std::string& GetText() const { return text_; }
  void SetText(std::string_view text) { set(text, true); }
  void SetTextWithoutNotify(std::string_view text) { set(text, false); }

  bool IsFocused() const { return focused_; }
  // Focuses the field (the one focused before loses focus and ends its edit); false when it takes
  // no input.
  bool ActivateInputField();
  // Ends the edit (OnEndEdit) when focused.
  void DeactivateInputField();

  // Appends `text` (UTF-8) at the end, focusing the field first; false when it takes no input.
  bool Type(std::string_view text);
  // Removes the last character.
  bool Backspace();
  // The player's "done": the edit ends.
  void Submit() { DeactivateInputField(); }

  void OnPointerClick(PointerEventData&) override { ActivateInputField(); }

  // 16-bit text units of a UTF-8 text (a malformed byte counts one).
  static int32_t Utf16Length(std::string_view text);

 protected:
  void OnDisable() override { DeactivateInputField(); }

 private:
  void set(std::string_view text, bool notify);

  std::string text_;
  bool focused_ = false;
};

}  // namespace ui
