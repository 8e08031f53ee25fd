#pragma once
// The facts of an App's screen: its size in pixels, its density and its safe area (the part that
// no notch or rounded corner covers). Headless they are what a test or the windowed front end
// set; the defaults are a 1280 x 720 screen at 160 dots per inch with all of it safe.
#include <cstdint>
#include <optional>

#include "Rect.h"
#include "platform/engine/App.h"
#include "platform/engine/AppSystem.h"

namespace ui {

class Screen final : public engine::AppSystem {
 public:
  explicit Screen(engine::App&) {}
  static Screen& Of(engine::App& app) { return app.System<Screen>(); }

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // Changes the size; a safe area set earlier stays until SetSafeArea(nullopt).
  void SetSize(int32_t width, int32_t height) {
    width_ = width;
    height_ = height;
  }

  // Dots per inch; 0 when the device does not tell.
  float Dpi = 160;

  // In pixels from the lower-left corner; the whole screen unless set.
  Rect SafeArea() const {
    return safeArea_ ? *safeArea_ : Rect{0, 0, static_cast<float>(width_), static_cast<float>(height_)};
  }
  void SetSafeArea(std::optional<Rect> area) { safeArea_ = area; }

 private:
  int32_t width_ = 1280;
  int32_t height_ = 720;
  std::optional<Rect> safeArea_;
};

}  // namespace ui
