#pragma once
// The resource path of a class's template object, declared by the class itself:
//
//   class CommonPopup : public PopupBase {
//    public:
//     static constexpr PathAttribute<CommonPopup> TemplatePath{"Prefabs/UI/Popup/CommonPopup"};
//   };
//
// The declaration names its own class, so a subclass that declares none inherits a member of the
// wrong type and has no path: a template belongs to exactly one class.
#include <optional>
#include <string_view>
#include <type_traits>

namespace Krothals {

template <class T>
struct PathAttribute {
  // Resource path without file extension ("Prefabs/System/SuperObject").
  const char* Path;

  // The path T declares itself, or none.
  static constexpr std::optional<std::string_view> GetPath() {
    if constexpr (requires { T::TemplatePath; }) {
      if constexpr (std::is_same_v<std::remove_cv_t<decltype(T::TemplatePath)>, PathAttribute<T>>) {
        return std::string_view(T::TemplatePath.Path);
      }
    }
    return std::nullopt;
  }
};

}  // namespace Krothals
