#include "ControlsLayout.h"

#include <fmt/format.h>

#include <memory>
#include <string>

#include "ButtonGradeEffect.h"
#include "ImageWithFrames.h"
#include "KeyboardMouseInput.h"
#include "LocalInput.h"
#include "NoHaveItemButton.h"
#include "Thumbstick.h"
#include "client/shell/AutoDestroyWithLifetime.h"
#include "platform/engine/App.h"
#include "platform/engine/AudioClip.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Sprite.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Krothals {

namespace {

constexpr const char* kRobotNames[] = {"Sharpshooter", "Cannoneer", "Guardian", "Speedster", "Marine", "Sniper"};
constexpr const char* kPilotNames[] = {"Medusa", "Frank", "Bomber", "Vampire", "Werewolf", "Succubus"};

void AddSprite(engine::Resources& resources, const std::string& path, int32_t width, int32_t height) {
  resources.AddLoader(path, [width, height] { return std::make_shared<engine::Sprite>(width, height); });
}

std::shared_ptr<const engine::Sprite> Sprite(engine::App& app, const std::string& name) {
  return app.Resources().Load<engine::Sprite>(std::string(kControlSpritePath) + name);
}

ui::RectTransform* AddRect(engine::GameObject& object, ui::Vector2 anchor, ui::Vector2 pivot, ui::Vector2 position,
                           ui::Vector2 size) {
  auto* rect = object.AddComponent<ui::RectTransform>();
  rect->AnchorMin = rect->AnchorMax = anchor;
  rect->Pivot = pivot;
  rect->AnchoredPosition = position;
  rect->SizeDelta = size;
  return rect;
}

ui::Image* AddImage(engine::App& app, const char* name, engine::GameObject& parent, ui::Vector2 size,
                    const std::string& sprite, bool raycast = false) {
  engine::GameObject* object = app.CreateObject(name, &parent);
  AddRect(*object, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, size);
  auto* image = object->AddComponent<ui::Image>();
  if (!sprite.empty()) image->SetSprite(Sprite(app, sprite));
  image->RaycastTarget = raycast;
  return image;
}

void GradeEffectTemplate(engine::GameObject& root) {
  engine::App& app = root.GetApp();
  root.AddComponent<ui::RectTransform>()->Stretch();
  auto* glow = root.AddComponent<ui::Image>();
  glow->SetSprite(app.Resources().Load<engine::Sprite>(std::string(kControlSpritePath) + "GradeEffect"));
  glow->RaycastTarget = false;
  auto* effect = root.AddComponent<ButtonGradeEffect>();
  // Grades 1 to 4: green, blue, purple, gold.
  effect->gradeColors = {{0.45f, 1, 0.45f, 1}, {0.35f, 0.7f, 1, 1}, {0.8f, 0.45f, 1, 1}, {1, 0.85f, 0.3f, 1}};
  auto* life = root.AddComponent<AutoDestroyWithLifetime>();
  life->Lifetime = 1;
}

void MoveMarkerTemplate(engine::GameObject& root) {
  auto* renderer = root.AddComponent<render::SpriteRenderer>();
  renderer->Sprite = root.GetApp().Resources().Load<engine::Sprite>(std::string(kControlSpritePath) + "MoveMarker");
}

struct StickLayout {
  const char* Name;
  ui::Vector2 Anchor;    // of the stick in the canvas
  ui::Vector2 Position;  // of the stick's centre from that anchor
  Thumbstick::InputType Input;
  Thumbstick::PositionType Position_;
  int32_t InputRadius;
  int32_t HandleRadius;
  const char* Background;
  const char* Handle;
};

// A stick in a holder of its own, with its covers beside it (above it in drawing order) rather than
// under it: a cover under the stick would take the stick's hit test.
Thumbstick* BuildStick(engine::App& app, engine::GameObject& parent, const StickLayout& layout, bool covers,
                       Sim::FireState fireState) {
  engine::GameObject* holder = app.CreateObject(std::string(layout.Name) + "Holder", &parent);
  const float side = 2.0f * static_cast<float>(layout.InputRadius);
  AddRect(*holder, layout.Anchor, {0.5f, 0.5f}, layout.Position, {side, side});

  engine::GameObject* object = app.CreateObject(layout.Name, holder);
  object->AddComponent<ui::RectTransform>()->Stretch();
  auto* stick = object->AddComponent<Thumbstick>();
  stick->Input = layout.Input;
  stick->Position = layout.Position_;
  stick->InputRadius = layout.InputRadius;
  stick->HandleRadius = layout.HandleRadius;
  const float travel = 2.0f * static_cast<float>(layout.HandleRadius);
  stick->BackgroundImage = AddImage(app, "Background", *object, {travel, travel}, layout.Background);
  engine::GameObject& background = stick->BackgroundImage->GetGameObject();
  stick->CooldownImage = AddImage(app, "Cooldown", background, {travel, travel}, layout.Background);
  stick->CooldownImage->Type = ui::Image::ImageType::Filled;
  stick->CooldownImage->Method = ui::Image::FillMethod::Radial360;
  stick->CooldownImage->SetColor({0, 0, 0, 0.6f});
  stick->CooldownImage->SetFillAmount(0);
  stick->HandleImage = AddImage(app, "Handle", background, {travel / 2, travel / 2}, layout.Handle);
  if (!covers) return stick;

  ui::Image* disable = AddImage(app, "DisableImage", *holder, {travel, travel}, "StickDisabled");
  stick->DisableImage = &disable->GetGameObject();
  stick->DisableImage->SetActive(false);
  ui::Image* noItem = AddImage(app, "NoHaveItemButton", *holder, {travel, travel}, "StickNoItem", true);
  auto* button = noItem->GetGameObject().AddComponent<ui::Button>();
  auto* notice = noItem->GetGameObject().AddComponent<NoHaveItemButton>();
  notice->FireState = fireState;
  notice->Button = button;
  button->OnClick.Add([notice = engine::Ref<NoHaveItemButton>(notice)] {
    if (notice) notice->OnClick();
  });
  stick->NoHaveItemButton = &noItem->GetGameObject();
  stick->NoHaveItemButton->SetActive(false);
  return stick;
}

ImageWithFrames* BuildFrames(engine::App& app, engine::GameObject& over, const char* name) {
  engine::GameObject* object = app.CreateObject(name, &over);
  object->AddComponent<ui::RectTransform>()->Stretch();
  auto* image = object->AddComponent<ui::Image>();
  image->RaycastTarget = false;
  image->SetEnabled(false);
  auto* frames = object->AddComponent<ImageWithFrames>();
  frames->Image = image;
  // Entry n is the frame of level n; level 0 has a plain one.
  for (int32_t level = 0; level <= 4; ++level) frames->Frames.push_back(Sprite(app, fmt::format("PowerFrame{}", level)));
  return frames;
}

}  // namespace

void AddControlResources(engine::Resources& resources) {
  resources.AddTemplate(LocalInput::kMoveMarkerPath, MoveMarkerTemplate);
  resources.AddTemplate(LocalInput::kGradeEffectPath, GradeEffectTemplate);
  const std::string icons = LocalInput::kSkillIconPath;
  AddSprite(resources, icons + "RobotAttack", 128, 128);
  AddSprite(resources, icons + "PilotSkill", 128, 128);
  for (const char* robot : kRobotNames) {
    AddSprite(resources, icons + robot + "Attack", 128, 128);
    AddSprite(resources, icons + robot + "Skill", 128, 128);
  }
  for (const char* pilot : kPilotNames) AddSprite(resources, icons + pilot + "Skill", 128, 128);
  const std::string own = kControlSpritePath;
  for (const char* name : {"MoveStickBackground", "MoveStickHandle", "StickDisabled", "StickNoItem", "HealKit", "GradeEffect",
                           "MoveMarker"})
    AddSprite(resources, own + name, 128, 128);
  for (int32_t level = 0; level <= 4; ++level) AddSprite(resources, fmt::format("{}PowerFrame{}", own, level), 160, 160);
  for (const char* sound : {LocalInput::kSkillUpSound, LocalInput::kSkillUpDiaSound})
    resources.AddLoader(sound, [] { return std::make_shared<engine::AudioClip>(0.8); });
}

LocalInput* BuildControls(engine::GameObject& canvas, engine::GameObject& host) {
  engine::App& app = canvas.GetApp();
  engine::GameObject* root = app.CreateObject("Controls", &canvas);
  root->AddComponent<ui::RectTransform>()->Stretch();

  using Input = Thumbstick::InputType;
  using Place = Thumbstick::PositionType;
  auto* input = host.AddComponent<LocalInput>();
  input->MoveThumbstick = BuildStick(app, *root,
                                     {"MoveThumbstick", {0, 0}, {260, 230}, Input::MainStick, Place::Float, 200, 100,
                                      "MoveStickBackground", "MoveStickHandle"},
                                     false, Sim::FireState::None);
  // Fire sticks start as sticks; binding makes the ones without a range buttons.
  input->Fire1Thumbstick = BuildStick(app, *root,
                                      {"Fire1Thumbstick", {1, 0}, {-230, 200}, Input::SubStick, Place::Fixed, 150, 100,
                                       "", ""},
                                      true, Sim::FireState::RobotAttack);
  input->Fire2Thumbstick = BuildStick(app, *root,
                                      {"Fire2Thumbstick", {1, 0}, {-460, 130}, Input::SubStick, Place::Fixed, 100, 80, "",
                                       ""},
                                      true, Sim::FireState::RobotSkill);
  input->Fire3Thumbstick = BuildStick(app, *root,
                                      {"Fire3Thumbstick", {1, 0}, {-330, 400}, Input::SubStick, Place::Fixed, 100, 80, "",
                                       ""},
                                      true, Sim::FireState::PilotSkill);
  input->RobotPowerLevelFireStickImage =
      BuildFrames(app, *input->Fire1Thumbstick->GetGameObject().Parent(), "RobotPowerLevelFrame");
  input->PilotPowerLevelFireStickImage =
      BuildFrames(app, *input->Fire3Thumbstick->GetGameObject().Parent(), "PilotPowerLevelFrame");

  engine::GameObject* heal = app.CreateObject("HealKitUseButton", root);
  AddRect(*heal, {1, 0}, {0.5f, 0.5f}, {-90, 380}, {110, 110});
  heal->AddComponent<ui::Image>()->SetSprite(Sprite(app, "HealKit"));
  input->HealKitUseButton = heal->AddComponent<ui::Button>();
  ui::Image* cooldown = AddImage(app, "HealKitCooldown", *heal, {110, 110}, "HealKit");
  cooldown->Type = ui::Image::ImageType::Filled;
  cooldown->SetColor({0, 0, 0, 0.6f});
  cooldown->SetFillAmount(0);
  input->HealKitCooldownImage = cooldown;
  engine::GameObject* count = app.CreateObject("HealKitCount", heal);
  AddRect(*count, {0.5f, 0}, {0.5f, 0}, {0, -30}, {110, 30});
  input->HealKitCountText = count->AddComponent<ui::Text>();

  host.AddComponent<KeyboardMouseInput>()->Controls = input;
  return input;
}

}  // namespace Krothals
