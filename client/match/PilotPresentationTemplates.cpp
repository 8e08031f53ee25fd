/*
 * Registers, by path, the effects and clips that the pilot presentations take, and picks the
 * presentation component for a model from its name. The paths are the constants of the
 * presentation classes themselves, so both sides change together. The presentations also rely on
 * the shapes built here: the Werewolf takes the direct children of its effect as orbs and the
 * first child of an orb as the place where it vanishes.
 */
#include "PilotPresentationTemplates.h"

#include <fmt/format.h>

#include <memory>
#include <string_view>

#include "EntityViewTemplates.h"
#include "FollowTarget.h"
#include "PilotClientData.h"
#include "PilotClientData_Bomber.h"
#include "PilotClientData_Frank.h"
#include "PilotClientData_Medusa.h"
#include "PilotClientData_Succubus.h"
#include "PilotClientData_Vampire.h"
#include "PilotClientData_Werewolf.h"
#include "platform/engine/App.h"
#include "platform/engine/AudioClip.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"

namespace Krothals {

namespace {

// A lobby effect: kept on the model, played by its owner.
void LobbyParticles(engine::GameObject& root) {
  auto* particles = root.AddComponent<render::ParticleSystem>();
  particles->Loop = false;
  particles->PlayOnAwake = false;
  particles->Duration = 2;
}

// The model name without its skin number ("Medusa_1" is "Medusa").
std::string_view BaseName(std::string_view name) {
  // Cuts at the first underscore. The result points into the characters of the argument, so it
  // must not outlive that string.
  const size_t cut = name.find('_');
  return cut == std::string_view::npos ? name : name.substr(0, cut);
}

}  // namespace

PilotClientData* AddPilotPresentation(engine::GameObject& root, const std::string& name) {
  const std::string_view kind = BaseName(name);
  PilotClientData* presentation = nullptr;
  // The match is on the whole name and case-sensitive: "Frank_2" gives Frank, while "frank" falls
  // through to the base class.
  if (kind == "Medusa")
    presentation = root.AddComponent<PilotClientData_Medusa>();
  else if (kind == "Frank")
    presentation = root.AddComponent<PilotClientData_Frank>();
  else if (kind == "Bomber")
    presentation = root.AddComponent<PilotClientData_Bomber>();
  else if (kind == "Vampire")
    presentation = root.AddComponent<PilotClientData_Vampire>();
  else if (kind == "Werewolf")
    presentation = root.AddComponent<PilotClientData_Werewolf>();
  else if (kind == "Succubus")
    presentation = root.AddComponent<PilotClientData_Succubus>();
  else
    presentation = root.AddComponent<PilotClientData>();
  // Set for whichever class was chosen; each call makes its own two clips, so models do not share
  // them.
  presentation->SignatureSound = {std::make_shared<engine::AudioClip>(1.5), std::make_shared<engine::AudioClip>(2.0)};
  return presentation;
}

void AddPilotPresentationTemplates(engine::Resources& resources) {
  // Skill effects, each ending itself.
  const std::pair<const char*, float> oneShots[] = {
      {PilotClientData_Medusa::kWindUpEffect, 0.75f},
      {PilotClientData_Medusa::kBeamEffect, 1.0f},
      {PilotClientData_Werewolf::kPunchEffect, 1.0f},
      {PilotClientData_Werewolf::kStackDisappearEffect, 0.5f},
  };
  for (const auto& [path, seconds] : oneShots)
    resources.AddTemplate(path, OneShotEffect(seconds));
  // The fist flies along with the pilot.
  resources.AddTemplate(PilotClientData_Frank::kFistEffect, [](engine::GameObject& root) {
    // With the FollowTarget already in the template, Frank's skill finds it on the copy and need
    // not add one.
    MakeOneShotEffect(root, 1.0f);
    root.AddComponent<FollowTarget>();
  });

  // Frank's sparks stay with the pilot.
  resources.AddTemplate(PilotClientData_Frank::kSparksEffect,
                        [](engine::GameObject& root) { root.AddComponent<render::ParticleSystem>()->Loop = true; });
  // The Bomber's bomb in hand.
  resources.AddTemplate(PilotClientData_Bomber::kBombTemplate, [](engine::GameObject& root) {
    // The mesh sits on a child, so the position and angles that the Bomber sets on the root carry
    // it along.
    root.GetApp().CreateObject("bomb_geo", &root)->AddComponent<render::MeshRenderer>();
  });
  // The lobby's signature effects.
  resources.AddTemplate(PilotClientData_Vampire::kSignatureEffect, LobbyParticles);
  resources.AddTemplate(PilotClientData_Succubus::kSignatureEffect, LobbyParticles);
  // The Werewolf's orbs, hidden until a stack shows them; each one's light is off its centre.
  resources.AddTemplate(PilotClientData_Werewolf::kStackEffect, [](engine::GameObject& root) {
    // Creation order becomes child order, and that becomes the orb index: stack_0 is the first to
    // show and stack_4 the last.
    for (size_t i = 0; i < PilotClientData_Werewolf::kOrbCount; ++i) {
      engine::GameObject* orb = root.GetApp().CreateObject(fmt::format("stack_{}", i), &root);
      engine::GameObject* light = root.GetApp().CreateObject("orb_effect", orb);
      // The offset is what makes the orbs a ring: turning an orb about the vertical swings its
      // light around the centre at a distance of 1.2. At the centre, all the lights would coincide
      // whatever the angle.
      light->SetLocalPosition(engine::Vector3{0, 1.5f, 1.2f});
      light->AddComponent<render::ParticleSystem>();
      orb->SetActive(false);
    }
  });

  // Skill sounds.
  for (const char* path : {PilotClientData_Medusa::kShootSound, PilotClientData_Medusa::kBeamSound,
                           PilotClientData_Frank::kShootSound, PilotClientData_Bomber::kShootSound,
                           PilotClientData_Vampire::kShootSound, PilotClientData_Werewolf::kPunchSound,
                           PilotClientData_Succubus::kShootSound})
    resources.AddLoader(path, [] { return std::make_shared<engine::AudioClip>(1.0); });
}

}  // namespace Krothals
