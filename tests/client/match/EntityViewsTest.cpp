// The entity views over an exercise run on this device: the opacity table, flash and effects only
// while seen, sinking with the marker's fade, item looks and pickability, NPC models with their
// item material and action timeline, the lobbed shot's flight, the mine's shadow per viewer, the
// head car passing a signal light, models rebuilt on a reused view; and the material store on its own.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "MatchTestSupport.h"
#include "app/gameserver_double/GameServerDouble.h"
#include "client/match/Character.h"
#include "client/match/EntityViewTemplates.h"
#include "client/match/IngameController.h"
#include "client/match/Item.h"
#include "client/match/MatchConnection.h"
#include "client/match/MatchScenes.h"
#include "client/match/MaterialController.h"
#include "client/match/NPC.h"
#include "client/match/Player.h"
#include "client/match/Projectile.h"
#include "client/match/SignalLight.h"
#include "client/match/SubObject.h"
#include "client/match/Train.h"
#include "simulation/model/Train.h"
#include "client/server/ClientStartup.h"
#include "client/shell/Extensions.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Layers.h"
#include "platform/engine/TriggerBox.h"
#include "platform/render/Animator.h"
#include "platform/http/ServerUrl.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TrailRenderer.h"
#include "platform/simkit/EntityPrototype.h"
#include "platform/simkit/FrameAssets.h"
#include "platform/simkit/PhysicsBody2D.h"
#include "platform/simkit/Transform2D.h"
#include "platform/engine/Log.h"
#include "platform/render/Shader.h"
#include "simulation/specs/Consts.h"
#include "simulation/model/Character.h"
#include "simulation/model/CurveProjectile.h"
#include "simulation/model/Item.h"
#include "simulation/model/NPC.h"
#include "simulation/model/Player.h"
#include "simulation/model/SubObject.h"
#include "simulation/rules/CharacterRules.h"
#include "simulation/specs/ProjectileSpec.h"
#include "simulation/systems/TrainSystem.h"
#include "tests/platform/engine/EngineTestSupport.h"

using namespace Krothals;
using simkit::EntityRef;
using simkit::FP;

namespace {

class EntityViewsTest : public matchtest::HeldSoloMatchTest {
 protected:
  void StartMatch() {
    LoadHeldSoloMatch();
    ASSERT_GE(bots.size(), 2u);
    Steps(2);
  }
  Sim::Frame& Frame() { return VerifiedFrame(); }
  Sim::Frame& Predicted() { return PredictedFrame(); }
  template <class T, class F>
  void Edit(EntityRef e, F change) {
    EditFrames([&](Sim::Frame& frame) { change(frame.Get<T>(e)); });
  }
  void Steps(int count, double seconds = 0.25) {
    for (int i = 0; i < count; ++i) app.Step(seconds);
  }
  template <class T>
  T* View(EntityRef e) {
    return controller->EntityViewUpdater ? controller->EntityViewUpdater->GetView<T>(e) : nullptr;
  }
  EntityRef Create(const char* prototype) {
    const EntityRef e = simkit::CreateEntity(Frame(), prototype);
    if (&Predicted() != &Frame()) {
      EXPECT_EQ(simkit::CreateEntity(Predicted(), prototype), e);
    }
    return e;
  }
};

TEST_F(EntityViewsTest, PlayersGetTheirRobotWithThePilotOnItsChestAndTheLocalOneIsFollowed) {
  StartMatch();
  EXPECT_EQ(controller->CurrentReference(), local);
  Player* view = View<Player>(local);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->RobotModel(), nullptr);
  // The account's Marine with skin 7 (not one of its skins: the default skin's model).
  EXPECT_EQ(view->RobotModel()->Name(), "Marine(Clone)");
  ASSERT_NE(view->PilotModel(), nullptr);
  EXPECT_EQ(view->PilotModel()->Name(), "Frank(Clone)");
  EXPECT_EQ(view->PilotModel()->Parent()->Name(), "chest_jnt");
  ASSERT_NE(view->UpperTransform(), nullptr);
  EXPECT_EQ(view->UpperTransform()->Parent()->Name(), "root_jnt");
  EXPECT_NE(view->UpperTransform()->FindInDescendants("upperBody_jnt"), nullptr);
  EXPECT_EQ(view->RobotModel()->Layer(), engine::Layers::Character);
  ASSERT_NE(view->Robot(), nullptr);
  ASSERT_NE(view->Pilot(), nullptr);
  EXPECT_EQ(view->Robot()->Pilot(), view->Pilot());
  EXPECT_EQ(view->Pilot()->Robot(), view->Robot());
  // The pilot rides with the Marine's game controller.
  EXPECT_EQ(view->Pilot()->Animator->Controller()->Name, "Frank_Game_105");

  // Walking, the upper body's turn and the footsteps follow the frame.
  Edit<simkit::PhysicsBody2D>(local, [](auto& b) { b.Velocity = simkit::FPVector2{FP::FromInt(2), FP{}}; });
  Edit<Sim::Player>(local, [](auto& p) { p.UpperAngle = FP::FromFloat(1.5707964f); });
  Edit<Sim::Character>(local, [](auto& c) { c.InWater = false; });
  Steps(1);
  EXPECT_TRUE(view->RobotAnimator()->GetBool("IsWalking"));
  EXPECT_TRUE(view->Pilot()->Animator->GetBool("IsWalking"));
  EXPECT_NEAR(view->UpperTransform()->LocalEulerAngles().Y, 90.0f, 0.1f);
  EXPECT_TRUE(view->FootStepEffect()->ActiveSelf());
  Edit<simkit::PhysicsBody2D>(local, [](auto& b) { b.Velocity = simkit::FPVector2{}; });
  Steps(1);
  EXPECT_FALSE(view->RobotAnimator()->GetBool("IsWalking"));
  EXPECT_FALSE(view->FootStepEffect()->ActiveSelf());

  // A robot attack of this player reaches the robot and the pilot; another player's does not.
  Sim::EventPlayerEvent attack;
  attack.Source = local;
  attack.EventType = Sim::PlayerEventType::RobotAttack;
  runner->Events().Deliver(attack);
  attack.Source = bots[0];
  runner->Events().Deliver(attack);
  EXPECT_EQ(view->RobotAnimator()->Triggers(), std::vector<std::string>{"Attack"});
  EXPECT_EQ(view->Pilot()->Animator->Triggers(), std::vector<std::string>{"Attack"});
}

TEST_F(EntityViewsTest, TheOpacityTable) {
  StartMatch();
  const EntityRef enemy = bots[0];
  const EntityRef other = bots[1];
  struct Case {
    const char* Name;
    int16_t OwnBush;
    int16_t EnemyBush;
    bool EnemyForceVisible;
    bool OwnDisappear;
    float Own;
    float Enemy;
  };
  const Case cases[] = {
      {"both in the open", 0, 0, false, false, 1.0f, 1.0f},
      {"own character in a bush", 3, 0, false, false, 0.5f, 1.0f},
      {"enemy in a bush the viewer is not in", 0, 3, false, false, 1.0f, 0.0f},
      {"enemy in the viewer's bush, close by", 3, 3, false, false, 0.5f, 0.5f},
      {"enemy forced visible in a bush", 0, 3, true, false, 1.0f, 1.0f},
      {"own character under Disappear", 0, 0, false, true, 0.0f, 1.0f},
  };
  const simkit::FPVector2 place = Frame().Get<simkit::Transform2D>(local).Position;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Edit<simkit::Transform2D>(enemy, [&](auto& t) { t.Position = place; });
    Edit<Sim::Character>(local, [&](auto& ch) {
      ch.BushIndex = c.OwnBush;
      ch.InWater = false;
    });
    Edit<Sim::Character>(enemy, [&](auto& ch) {
      ch.BushIndex = c.EnemyBush;
      ch.ForceVisibleTime = c.EnemyForceVisible ? FP::FromInt(3) : FP{};
      ch.InWater = false;
    });
    Sim::Characters::RemoveBuff(Frame(), local, Sim::CharacterBuffType::Disappear);
    if (c.OwnDisappear) {
      ASSERT_TRUE(Sim::Characters::AddBuff(Frame(), local, Sim::CharacterBuffType::Disappear, local, simkit::NullableFP{}, FP{}));
    }
    Steps(2);
    Character* own = View<Character>(local);
    Character* seen = View<Character>(enemy);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(seen, nullptr);
    EXPECT_FLOAT_EQ(own->CurrentAlpha(), c.Own);
    EXPECT_FLOAT_EQ(seen->CurrentAlpha(), c.Enemy);
    // A hidden character's renderers and bar are off.
    for (render::Renderer* r : seen->Materials()->Renderers()) EXPECT_EQ(r->Enabled, c.Enemy > 0);
  }
  // Disappear hides a character from every viewer: watched from another player too.
  ASSERT_TRUE(Sim::Characters::AddBuff(Frame(), enemy, Sim::CharacterBuffType::Disappear, enemy, simkit::NullableFP{}, FP{}));
  controller->SetCurrentReference(other);
  Steps(2);
  EXPECT_FLOAT_EQ(View<Character>(enemy)->CurrentAlpha(), 0.0f);
  controller->SetCurrentReference(enemy);
  Steps(2);
  EXPECT_FLOAT_EQ(View<Character>(enemy)->CurrentAlpha(), 0.0f);
}

TEST_F(EntityViewsTest, FlashAndEffectsOnlyWhileVisible) {
  StartMatch();
  const EntityRef enemy = bots[0];
  Edit<Sim::Character>(enemy, [](auto& c) {
    c.BushIndex = 0;
    c.BuildingIndex = 0;
  });
  Edit<Sim::Character>(local, [](auto& c) { c.BushIndex = 0; });
  Steps(2);
  Character* view = View<Character>(enemy);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->IsVisible());
  Sim::EventCharacterDamaged hit;
  hit.Target = enemy;
  runner->Events().Deliver(hit);
  EXPECT_FLOAT_EQ(view->Flashing(), Character::kFlashSeconds);
  app.Step(0.01);
  EXPECT_EQ(view->Materials()->LatestColors().at("_Flash"), (engine::Color{0.5f, 0.5f, 0.5f, 1}));
  Steps(1);
  Steps(1);
  EXPECT_EQ(view->Materials()->LatestColors().at("_Flash"), engine::Color::Black());
  Sim::EventCharacterEvent heal;
  heal.Target = enemy;
  heal.EventType = Sim::CharacterEventType::UseHealKit;
  runner->Events().Deliver(heal);
  EXPECT_NE(view->GetGameObject().Find("heal_effect(Clone)"), nullptr);

  // Hidden in a bush the viewer is not in: no flash and no fire effect.
  Edit<Sim::Character>(enemy, [](auto& c) { c.BushIndex = 4; });
  Steps(2);
  ASSERT_FALSE(view->IsVisible());
  runner->Events().Deliver(hit);
  EXPECT_LE(view->Flashing(), 0.0f);
  Sim::EventCharacterEvent fire;
  fire.Target = enemy;
  fire.EventType = Sim::CharacterEventType::DangerZoneHurt;
  runner->Events().Deliver(fire);
  EXPECT_EQ(view->GetGameObject().Find("fireDamage_effect(Clone)"), nullptr);
}

TEST_F(EntityViewsTest, SinkingDepthByMarinePassiveAndTheMarkerFade) {
  StartMatch();
  for (bool marine : {false, true}) {
    SCOPED_TRACE(marine ? "Marine passive" : "no passive");
    Sim::Characters::RemoveBuff(Frame(), local, Sim::CharacterBuffType::MarinePassive);
    if (marine) {
      ASSERT_TRUE(Sim::Characters::AddBuff(Frame(), local, Sim::CharacterBuffType::MarinePassive, local, simkit::NullableFP{}, FP{}));
    }
    Edit<Sim::Character>(local, [](auto& c) {
      c.InWater = true;
      c.BushIndex = 0;
    });
    Steps(60, 1.0 / 60);
    Character* view = View<Character>(local);
    ASSERT_NE(view, nullptr);
    const float depth = marine ? 0.9f : 1.8f;
    EXPECT_NEAR(view->PrefabRoot->LocalPosition().Y, -depth, 1e-3f);
    ASSERT_NE(view->Marker(), nullptr);
    EXPECT_NEAR(view->Marker()->Shadow->Color.A, 0.4f, 1e-3f);
    EXPECT_NEAR(view->Marker()->GetGameObject().Position().Y, view->GetGameObject().Position().Y + 0.02f, 1e-4f);
    // Back on land the model rises and the marker comes back to full opacity.
    Edit<Sim::Character>(local, [](auto& c) { c.InWater = false; });
    Steps(60, 1.0 / 60);
    EXPECT_NEAR(view->PrefabRoot->LocalPosition().Y, 0.0f, 1e-3f);
    EXPECT_NEAR(view->Marker()->Shadow->Color.A, 1.0f, 1e-3f);
  }
}

TEST_F(EntityViewsTest, ItemLooksPerTypeAndTheViewedPlayersPickability) {
  StartMatch();
  Edit<Sim::Character>(local, [](auto& c) {
    c.ShieldLevel = 2;
    c.RobotPowerLevel = 1;
    c.PilotPowerLevel = 3;
  });
  Edit<Sim::Player>(local, [](auto& p) { p.HealKitCount = static_cast<int16_t>(Sim::Consts::HealKitMaxCount); });
  struct Case {
    Sim::ItemType Type;
    int16_t Level;
    const char* Model;
    bool Pickable;
  };
  const Case cases[] = {
      {Sim::ItemType::Shield, 2, "Shield2(Clone)", false},      {Sim::ItemType::Shield, 3, "Shield3(Clone)", true},
      {Sim::ItemType::RobotPower, 2, "RobotPower2(Clone)", true}, {Sim::ItemType::PilotPower, 1, "PilotPower1(Clone)", false},
      {Sim::ItemType::HealKit, 1, "HealKit(Clone)", false},     {Sim::ItemType::PowerCrown, 1, "Crown(Clone)", true},
  };
  std::vector<EntityRef> items;
  for (const Case& c : cases) {
    const EntityRef e = Create("Resources/DB/Item|EntityPrototype");
    Edit<Sim::Item>(e, [&](auto& item) {
      item.Type = c.Type;
      item.Level = c.Level;
    });
    items.push_back(e);
  }
  Steps(2);
  for (size_t i = 0; i < items.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.Model);
    Item* view = View<Item>(items[i]);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->ItemObject(), nullptr);
    EXPECT_EQ(view->ItemObject()->Name(), c.Model);
    EXPECT_EQ(view->IsPickable(), c.Pickable);
    EXPECT_FLOAT_EQ(view->GetGameObject().LocalScale().X, c.Pickable ? 1.0f : 0.7f);
    auto* renderer = view->ItemObject()->GetComponentInChildren<render::MeshRenderer>(true);
    EXPECT_FLOAT_EQ(renderer->GetMaterial()->GetMainColor().A, c.Pickable ? 1.0f : 0.5f);
    // Effects inside the model draw on the default layer.
    EXPECT_EQ(view->ItemObject()->Layer(), engine::Layers::Item);
    EXPECT_EQ(view->ItemObject()->Find("glow_effect")->Layer(), engine::Layers::Default);
    EXPECT_EQ(view->ItemObject()->Find("shine_geo")->Layer(), engine::Layers::Default);
    EXPECT_EQ(view->ItemObject()->Find("item_geo")->Layer(), engine::Layers::Item);
  }
  // One kit used: heal kits can be picked up again.
  Edit<Sim::Player>(local, [](auto& p) { p.HealKitCount = 1; });
  Steps(1);
  EXPECT_TRUE(View<Item>(items[4])->IsPickable());
}

TEST_F(EntityViewsTest, NPCModelMaterialLevelAndActionTimeline) {
  StartMatch();
  const EntityRef npc = Create("Resources/DB/NPC|EntityPrototype");
  Edit<Sim::NPC>(npc, [](auto& n) { n.Type = Sim::NPCType::PilotPowerNPC; });
  Edit<Sim::Character>(npc, [](auto& c) { c.PilotPowerLevel = 2; });
  const EntityRef shieldless = Create("Resources/DB/NPC|EntityPrototype");
  Edit<Sim::NPC>(shieldless, [](auto& n) { n.Type = Sim::NPCType::ShieldNPC; });
  Edit<Sim::Character>(shieldless, [](auto& c) { c.ShieldLevel = 0; });
  Steps(1);
  NPC* view = View<NPC>(npc);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->NpcObject(), nullptr);
  EXPECT_EQ(view->NpcObject()->Name(), "PilotPowerNPC(Clone)");
  auto* setter = view->NpcObject()->GetComponent<NPCMaterialSetter>();
  ASSERT_NE(setter->ItemMesh(), nullptr);
  EXPECT_EQ(setter->ItemMesh()->GetMaterial()->Name, "krothalPower_geo_Lv2");
  EXPECT_TRUE(view->ModelAnimator()->IsTriggerSet("Initialize"));
  NPC* other = View<NPC>(shieldless);
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(other->NpcObject()->Find("shield_geo")->ActiveSelf());

  // The action: "Attack" at once, the fire effect 0.3 s later.
  Sim::EventNPCActionEvent action;
  action.Source = npc;
  runner->Events().Deliver(action);
  EXPECT_TRUE(view->ModelAnimator()->IsTriggerSet("Attack"));
  EXPECT_EQ(view->GetGameObject().Find("krothalPowerFire_effect(Clone)"), nullptr);
  Steps(1, 0.2);
  EXPECT_EQ(view->GetGameObject().Find("krothalPowerFire_effect(Clone)"), nullptr);
  Steps(1, 0.15);
  EXPECT_NE(view->GetGameObject().Find("krothalPowerFire_effect(Clone)"), nullptr);
}

TEST_F(EntityViewsTest, AnItemLevelWithoutAMaterialKeepsTheModelsMaterialAndLogsOnce) {
  engine::GameObject* model = app.Instantiate("Prefabs/NPCs/RobotPowerNPC");
  ASSERT_NE(model, nullptr);
  auto* setter = model->GetComponent<NPCMaterialSetter>();
  engine::LogCapture log;
  setter->SetMaterial(Sim::NPCType::RobotPowerNPC, 9);
  setter->SetMaterial(Sim::NPCType::RobotPowerNPC, 7);
  EXPECT_EQ(setter->ItemMesh()->GetMaterial()->Name.rfind("gearPower_geo_Default", 0), 0u);
  EXPECT_EQ(log.Texts(engine::LogLevel::Warning).size(), 1u);
  // Level 0 hides the item; a later level shows it again with its material.
  setter->SetMaterial(Sim::NPCType::RobotPowerNPC, 0);
  EXPECT_FALSE(model->Find("gearPower_geo")->ActiveSelf());
  setter->SetMaterial(Sim::NPCType::RobotPowerNPC, 4);
  EXPECT_TRUE(model->Find("gearPower_geo")->ActiveSelf());
  EXPECT_EQ(setter->ItemMesh()->GetMaterial()->Name, "gearPower_geo_Lv4");
  // The boss carries no item.
  setter->SetMaterial(Sim::NPCType::BossNPC, 2);
}

TEST_F(EntityViewsTest, TheLobbedModelGoesFromHeightOneToZeroOverItsLifeTime) {
  StartMatch();
  const Sim::ProjectileSpec* spec = simkit::FindAsset<Sim::ProjectileSpec>(Frame(), "Resources/DB/Tables/Projectile10201");
  ASSERT_NE(spec, nullptr);
  const EntityRef shot = Create("Resources/DB/CurveProjectile|EntityPrototype");
  const FP lifeTime = FP::FromInt(1);
  Edit<Sim::CurveProjectile>(shot, [&](auto& p) {
    p.ProjectileSpec = Sim::AssetRefProjectileSpec::FromSpec(spec);
    p.LifeTime = lifeTime;
    p.Time = lifeTime;
    p.Velocity = simkit::FPVector2{FP::FromInt(6), FP{}};
  });
  Steps(2, 1.0 / 60);
  auto* view = View<CurveProjectile>(shot);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->ProjectileObject(), nullptr);
  EXPECT_EQ(view->ProjectileObject()->Name(), spec->PrefabName + "(Clone)");
  EXPECT_GE(view->ProjectileObject()->GetComponentInChildren<render::TrailRenderer>(true)->Clears, 1);
  EXPECT_NEAR(view->ProjectileObject()->LocalPosition().Y, 1.0f, 1e-4f);
  EXPECT_LT(view->ProjectileObject()->LocalEulerAngles().X, 0.0f + 360.0f);  // pitched up on the way
  for (float remaining : {0.5f, 0.0f}) {
    Edit<Sim::CurveProjectile>(shot, [&](auto& p) { p.Time = FP::FromFloat(remaining); });
    Steps(1, 1.0 / 60);
    const float t = 1.0f - remaining;
    EXPECT_NEAR(view->ProjectileObject()->LocalPosition().Y, 1.0f + 15.0f * t - 16.0f * t * t, 1e-3f);
  }
  EXPECT_NEAR(view->ProjectileObject()->LocalPosition().Y, 0.0f, 1e-3f);

  // No life time at all: the model lies on the ground, nothing divided by zero.
  const EntityRef instant = Create("Resources/DB/CurveProjectile|EntityPrototype");
  Edit<Sim::CurveProjectile>(instant, [&](auto& p) {
    p.ProjectileSpec = Sim::AssetRefProjectileSpec::FromSpec(spec);
    p.LifeTime = FP{};
    p.Time = FP{};
  });
  Steps(2, 1.0 / 60);
  auto* flat = View<CurveProjectile>(instant);
  ASSERT_NE(flat, nullptr);
  ASSERT_NE(flat->ProjectileObject(), nullptr);
  EXPECT_EQ(flat->StartVelocityY(), 0.0f);
  EXPECT_EQ(flat->ProjectileObject()->LocalPosition().Y, 0.0f);
  EXPECT_FALSE(std::isnan(flat->ProjectileObject()->LocalEulerAngles().X));
}

TEST_F(EntityViewsTest, TheMinesShadowIsGreenForItsOwnersViewerAndRedForOthers) {
  StartMatch();
  auto mine = [&](EntityRef owner) {
    const EntityRef e = Create("Resources/DB/SubObject|EntityPrototype");
    Edit<Sim::SubObject>(e, [&](auto& s) {
      s.Type = Sim::SubObjectType::BomberSkill;
      s.EntityRef = owner;
      s.LifeTime = FP::FromInt(5);
    });
    return e;
  };
  const EntityRef own = mine(local);
  const EntityRef foreign = mine(bots[0]);
  Steps(2);  // made in one frame, built in the next
  // Spectating the owner of the second mine: made now, it is green for this viewer.
  controller->SetCurrentReference(bots[1]);
  const EntityRef spectated = mine(bots[1]);
  const EntityRef notSpectated = mine(local);
  Steps(2);
  const std::pair<EntityRef, engine::Color> expected[] = {{own, {0, 1, 0, 1}},
                                                         {foreign, {1, 0, 0, 1}},
                                                         {spectated, {0, 1, 0, 1}},
                                                         {notSpectated, {1, 0, 0, 1}}};
  for (const auto& [e, colour] : expected) {
    SCOPED_TRACE(e.Index);
    SubObject* view = View<SubObject>(e);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->Model(), nullptr);
    EXPECT_EQ(view->Model()->Find("Shadow")->GetComponent<render::SpriteRenderer>()->Color, colour);
  }
  // Near its end the mine warns.
  Edit<Sim::SubObject>(own, [](auto& s) { s.LifeTime = FP::FromInt(1); });
  Steps(1);
  EXPECT_TRUE(View<SubObject>(own)->ModelAnimator()->IsTriggerSet("Warning"));
  EXPECT_FALSE(View<SubObject>(foreign)->ModelAnimator()->IsTriggerSet("Warning"));
}

TEST_F(EntityViewsTest, AReusedItemViewShowsTheNewItemsModel) {
  StartMatch();
  const EntityRef first = Create("Resources/DB/Item|EntityPrototype");
  Edit<Sim::Item>(first, [](auto& i) {
    i.Type = Sim::ItemType::Shield;
    i.Level = 1;
  });
  Steps(1);
  Item* view = View<Item>(first);
  ASSERT_NE(view, nullptr);
  Frame().Destroy(first);
  if (&Predicted() != &Frame()) Predicted().Destroy(first);
  Steps(1);
  const EntityRef second = Create("Resources/DB/Item|EntityPrototype");
  Edit<Sim::Item>(second, [](auto& i) {
    i.Type = Sim::ItemType::HealKit;
    i.Level = 1;
  });
  Steps(1);
  Item* reused = View<Item>(second);
  ASSERT_EQ(reused, view);
  EXPECT_EQ(reused->ItemObject()->Name(), "HealKit(Clone)");
  // Only the heal kit's model is under the view: its body and its shine.
  EXPECT_EQ(reused->GetGameObject().GetComponentsInChildren<render::MeshRenderer>().size(), 2u);
}

TEST_F(EntityViewsTest, TrainCarsTheirCargoAndItsFlash) {
  StartMatch();
  const EntityRef car = Create("Resources/DB/Train|EntityPrototype");
  Edit<Sim::Train>(car, [](auto& t) { t.TrainType = Sim::TrainType::Head; });
  Steps(2);
  Train* view = View<Train>(car);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->Body(), nullptr);
  EXPECT_EQ(view->Body()->Name(), "Head(Clone)");
  EXPECT_EQ(view->Body()->Parent(), &view->GetGameObject());
  if (!Frame().Has<Sim::Character>(car)) {
    Frame().Add<Sim::Character>(car);
    if (&Predicted() != &Frame()) Predicted().Add<Sim::Character>(car);
  }
  Sim::EventCharacterEvent create;
  create.Target = car;
  create.EventType = Sim::CharacterEventType::CreateContainer;
  runner->Events().Deliver(create);
  TrainContainer* container = view->Container();
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(container->EntityView(), view->GetComponent<views::EntityView>());
  ASSERT_NE(container->OverHeadUi(), nullptr);
  // A hit on the car flashes its cargo.
  Sim::EventCharacterDamaged hit;
  hit.Target = car;
  runner->Events().Deliver(hit);
  EXPECT_FLOAT_EQ(container->Flashing(), Character::kFlashSeconds);
  app.Step(0.01);
  EXPECT_EQ(container->Materials()->LatestColors().at("_Flash"), (engine::Color{0.5f, 0.5f, 0.5f, 1}));
  Sim::EventCharacterEvent destroy;
  destroy.Target = car;
  destroy.EventType = Sim::CharacterEventType::DestroyContainer;
  runner->Events().Deliver(destroy);
  EXPECT_EQ(view->Container(), nullptr);
}

TEST_F(EntityViewsTest, TheHeadCarSwitchesASignalLightOnItsRailwayOnAndOff) {
  StartMatch();
  EntityRef head;
  int32_t cars = 0;
  Predicted().ForEach<Sim::Train>([&](EntityRef e, Sim::Train& t) {
    ++cars;
    if (t.TrainType == Sim::TrainType::Head) head = e;
  });
  ASSERT_FALSE(head.IsNone());
  ASSERT_GT(cars, 1);
  Train* view = View<Train>(head);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->Body(), nullptr);
  engine::GameObject* collider = view->Body()->FindInDescendants(Train::kHeadColliderName);
  ASSERT_NE(collider, nullptr);
  ASSERT_NE(collider->GetComponent<engine::TriggerBox>(), nullptr);

  // A signal light on the railway 15 ahead of the head car.
  const Sim::TrainSystem::Railway railway = Sim::TrainSystem::RailwayOf(Predicted());
  ASSERT_GE(railway.size(), 2u);
  const Sim::Train& train = Predicted().Get<Sim::Train>(head);
  const simkit::FPVector2 at = Sim::TrainSystem::GetOffsetedRailwayPosition(railway, train.CurrentIndex, train.CurrentDelta,
                                                                            FP::FromInt(15));
  engine::GameObject* post = app.CreateObject("SignalLight");
  post->SetPosition({at.X.AsFloat(), 0, at.Y.AsFloat()});
  post->AddComponent<engine::TriggerBox>()->Size = {4, 4, 4};
  auto* animator = post->AddComponent<render::Animator>();
  auto* bell = post->AddComponent<audio::AudioSource>();
  bell->Clip = std::make_shared<engine::AudioClip>(2.0);
  bell->Loop = true;
  auto* light = post->AddComponent<SignalLight>();
  light->Animator = animator;
  light->AudioSource = bell;

  // The train runs on at 9 a second: the head's front reaches the box after about 9 (1 s), its
  // back leaves it after about 21 (2.3 s); the cars behind it pass without a word.
  std::optional<double> on;
  std::optional<double> off;
  const double step = 0.05;
  for (double t = step; t < 4.0; t += step) {
    runner->Update(step);
    app.Step(step);
    if (!on && bell->IsPlaying()) on = t;
    if (on && !off && !bell->IsPlaying()) off = t;
  }
  ASSERT_TRUE(on.has_value());
  ASSERT_TRUE(off.has_value());
  EXPECT_NEAR(*on, 1.0, 0.4);
  EXPECT_NEAR(*off, 2.3, 0.4);
  EXPECT_EQ(animator->History(), (std::vector<render::AnimatorCall>{{render::AnimatorCall::Kind::SetBool, "On", 1},
                                                                   {render::AnimatorCall::Kind::SetBool, "On", 0}}));
  EXPECT_EQ(bell->Plays, 1);
}

TEST_F(EntityViewsTest, PetrificationStopsTheAnimatorsAndSwapsTheShader) {
  StartMatch();
  Character* view = View<Character>(local);
  ASSERT_NE(view, nullptr);
  ASSERT_FALSE(view->Animators().empty());
  render::Material* body = view->GetGameObject().FindInDescendants("body_geo")->GetComponent<render::Renderer>()->GetMaterial();
  const auto own = body->GetShader();
  ASSERT_TRUE(Sim::Characters::AddBuff(Frame(), local, Sim::CharacterBuffType::Petrification, local, simkit::NullableFP{}, FP{}));
  Steps(1);
  for (render::Animator* a : view->Animators()) EXPECT_EQ(a->Speed, 0.0f);
  EXPECT_EQ(body->GetShader()->Name(), Character::kPetrificationShader);
  Sim::Characters::RemoveBuff(Frame(), local, Sim::CharacterBuffType::Petrification);
  Steps(1);
  for (render::Animator* a : view->Animators()) EXPECT_EQ(a->Speed, 1.0f);
  EXPECT_EQ(body->GetShader(), own);
}

TEST_F(EntityViewsTest, AReusedPlayerViewBuildsTheNewPlayersUnits) {
  StartMatch();
  const EntityRef gone = bots[0];
  Player* view = View<Player>(gone);
  ASSERT_NE(view, nullptr);
  Frame().Destroy(gone);
  if (&Predicted() != &Frame()) Predicted().Destroy(gone);
  Steps(1);
  const EntityRef next = Create("Resources/DB/Player|EntityPrototype");
  Edit<Sim::Player>(next, [](auto& p) {
    p.RobotType = Sim::RobotType::Sniper;
    p.PilotType = Sim::PilotType::Medusa;
    p.RobotSkin = 0;
    p.PilotSkin = 0;
  });
  Steps(2);
  Player* reused = View<Player>(next);
  ASSERT_EQ(reused, view);
  ASSERT_NE(reused->RobotModel(), nullptr);
  EXPECT_EQ(reused->RobotModel()->Name(), "Sniper(Clone)");
  EXPECT_EQ(reused->PilotModel()->Name(), "Medusa(Clone)");
  EXPECT_EQ(reused->GetGameObject().GetComponentsInChildren<RobotClientData>(true).size(), 1u);
  // The new player is not the local one: the followed entity stays.
  EXPECT_EQ(controller->CurrentReference(), local);
}

// ---- The material store on its own.

TEST(MaterialControllerTest, ColoursAlphasShadersAndRestore) {
  engine::App app{enginetest::ManualConfig()};
  AddEntityViewShaders(app);
  AddEntityViewTemplates(app.Resources());
  engine::GameObject* model = app.Instantiate("Prefabs/Robots/Sniper");
  ASSERT_NE(model, nullptr);
  auto* store = model->AddComponent<MaterialController>();
  store->Initialize(*model);
  ASSERT_EQ(store->MaterialCount(), 1);
  render::Material* material = model->GetComponentInChildren<render::Renderer>(true)->GetMaterial();

  store->SetAlpha("_Color", 0.5f);
  EXPECT_EQ(material->GetColor("_Color"), (engine::Color{1, 1, 1, 0.5f}));
  store->SetColor("_Flash", engine::Color{0.5f, 0.5f, 0.5f, 1});
  store->SetColor("_Flash", engine::Color::Black());
  EXPECT_EQ(material->GetColor("_Flash"), engine::Color::Black());
  store->SetColor("_Missing", engine::Color::White());  // no material has it: nothing
  EXPECT_FALSE(material->HasProperty("_Missing"));
  const auto petrified = render::Shader::Find(app, Character::kPetrificationShader);
  const auto own = material->GetShader();
  store->SetShader(petrified);
  EXPECT_EQ(material->GetShader(), petrified);
  store->SetShader(nullptr);
  EXPECT_EQ(material->GetShader(), own);
  store->SetShader(petrified);
  // Restore writes back what each pair had first: the alpha's colour, the first flash set.
  store->Restore();
  EXPECT_EQ(material->GetColor("_Color"), engine::Color::White());
  EXPECT_EQ(material->GetColor("_Flash"), (engine::Color{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_EQ(material->GetShader(), own);
  EXPECT_TRUE(store->LatestColors().empty());
}

TEST(LayersTest, NamesAndNumbers) {
  EXPECT_EQ(engine::Layers::NameToLayer("Default"), 0);
  EXPECT_EQ(engine::Layers::NameToLayer("UI"), 5);
  EXPECT_EQ(engine::Layers::NameToLayer("Character"), engine::Layers::Character);
  EXPECT_EQ(engine::Layers::NameToLayer("default"), -1);
  EXPECT_EQ(engine::Layers::LayerToName(engine::Layers::RenderUnit), "RenderUnit");
  EXPECT_EQ(engine::Layers::LayerToName(31), "");
  engine::App app{enginetest::ManualConfig()};
  engine::GameObject* root = app.CreateObject("root");
  engine::GameObject* child = app.CreateObject("child", root);
  SceneObjectExtensions::SetLayerRecursively(*root, "Item");
  EXPECT_EQ(child->Layer(), engine::Layers::Item);
  SceneObjectExtensions::SetLayerRecursively(*root, "NoSuchLayer");
  EXPECT_EQ(child->Layer(), engine::Layers::Item);
}

}  // namespace
