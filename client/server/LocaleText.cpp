/*
 * Looks up the text for Key once at start and writes it to the label, unless the lookup comes back
 * empty.
 */
#include "client/server/LocaleText.h"

#include "client/server/LanguageManager.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"

namespace Krothals {

void LocaleText::Start() {
  const std::string text = LanguageManager::Instance().Get(Key);
  if (text.empty()) return;
  if (auto* label = GetComponent<ui::Text>()) label->Value = text;
}

}  // namespace Krothals
