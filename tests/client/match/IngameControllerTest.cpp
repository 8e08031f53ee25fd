// The match controller over an exercise run on this device: the UI states with their waits, the
// local result and "/ingameFinish" against the server double, deaths on one tick in both orders,
// the watch target, damage numbers for the followed entity only, kill-feed rows, raw room events,
// the looting gauges, the danger zone for the shaders, and the pause popup with its exits.
#include "client/match/IngameController.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "MatchTestSupport.h"
#include "app/gameserver_double/GameServerDouble.h"
#include "client/match/AlertMessage.h"
#include "client/match/DamageText.h"
#include "client/match/KillLogItem.h"
#include "client/match/MatchConnection.h"
#include "client/match/MatchExit.h"
#include "client/match/MatchScenes.h"
#include "client/match/MiniMap.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Raycaster.h"
#include "client/match/NoHaveItemButton.h"
#include "client/match/OverHeadUI.h"
#include "client/shell/InstanceManager.h"
#include "platform/simkit/Map.h"
#include "platform/ui/RectTransform.h"
#include "client/server/ClientStartup.h"
#include "client/server/NetworkManager.h"
#include "client/server/UserData.h"
#include "client/shell/PopupManager.h"
#include "client/shell/CommonPopup.h"
#include "platform/http/ServerUrl.h"
#include "platform/render/Shader.h"
#include "platform/simkit/FrameAssets.h"
#include "platform/simkit/Transform2D.h"
#include "simulation/model/Character.h"
#include "simulation/model/Item.h"
#include "simulation/model/NPC.h"
#include "simulation/model/Player.h"
#include "simulation/model/Train.h"
#include "simulation/rules/CharacterRules.h"

using namespace Krothals;
using namespace std::chrono_literals;
using simkit::EntityRef;
using UIState = IngameController::UIState;

namespace {

// The fixture the tests below share. ServerHolder stands before MatchTest in the base list, so it
// is built first and destroyed last, and the server outlives what MatchTest owns. StartMatch fills
// the fields; after it the tests write into the held run's frame and hand events straight to the
// controller's handlers, so nothing depends on what the bots would do.
class IngameControllerTest : public matchtest::ServerHolder, public matchtest::MatchTest {
 protected:
  // Sets up the client, the match and an account but loads no scene, so a test can put state in
  // place before it calls StartMatch, as the one about the previous match's quests does.
  IngameControllerTest() {
    SetUpClient(app);
    SetUpMatch(app);
    matchtest::EmptyEntityViewTemplates(app);
    SignedInAccount();
  }

  // Loads a match scene, starts its local run and plays it until every player is in, then holds
  // the run: the test decides who falls, and when.
  void StartMatch(const char* scene = "Game") {
    // Set on each start, so a test that wants the match reported has to clear the flag after
    // StartMatch; clearing it earlier would be undone here.
    UserData::IsExcerciseGame = true;
    app.Scenes().LoadScene(scene);
    // One frame has to run before the lines below fetch the connection, the runner and the
    // controller, which come with the loaded scene.
    app.Step(1.0 / 60);
    MatchConnection::Instance()->SetEnabled(false);  // it would advance the runners each frame
    runner = simkit::Runner::Default();
    // The ASSERT macros need a function that returns void, and a failure leaves StartMatch alone:
    // the body of the calling test goes on.
    ASSERT_NE(runner, nullptr);
    // Plays 200/60, about 3.33 s, of the run in one call, without frames of the app in between.
    runner->Update(200.0 / 60);
    controller = IngameController::Instance();
    ASSERT_NE(controller, nullptr);
    // Subscribed after the start-up has played, so states holds what the test itself brings about
    // and can be compared as a whole list.
    controller->OnIngameUIStateChanged.Add([this](UIState s) { states.push_back(s); });
    Sim::Frame& f = Frame();
    f.ForEach<Sim::Player>([&](EntityRef e, Sim::Player& p) {
      // Slot 0 is the player on this device; the others go into bots in the frame's iteration
      // order, and tests name them by that index. A second StartMatch in one test replaces local
      // but appends to bots and states.
      if (p.PlayerRef == simkit::PlayerRef::FromSlot(0))
        local = e;
      else
        bots.push_back(e);
    });
    ASSERT_FALSE(local.IsNone());
    // The tutorial has no such minimum. In the full match SameTick needs two rivals by index, and
    // other tests need some left over to fall.
    if (std::string(scene) == "Game") {
      ASSERT_GE(bots.size(), 3u);
    }
    // Following the local player is the starting point for the tests of damage numbers, looting
    // gauges, minimap and notice, which all depend on whom the controller views.
    controller->SetCurrentReference(local);
  }
  // Gives the run's own frame, not a copy. What a test writes here stays, since the run no longer
  // advances after StartMatch.
  Sim::Frame& Frame() { return static_cast<Sim::Frame&>(runner->VerifiedFrame()); }
  // The player falls on this tick (in the verified frame); its event comes later (Deliver).
  void Fall(EntityRef victim) { Frame().Get<Sim::Character>(victim).IsDead = true; }
  // Calls the controller's handler directly, as if the run had raised the event. An empty source
  // stands for a death by the danger zone. The victim should be marked by Fall first, because the
  // controller looks at who is still alive when it handles the event.
  void Deliver(EntityRef victim, EntityRef source) {
    Sim::EventPlayerDestroyEvent e;
    e.Target = victim;
    e.Source = source;
    controller->OnPlayerDestroy(e);
  }
  // The plain case of one death on its own: at the time of the event nobody else has newly fallen.
  // For several deaths on one tick, call Fall for each before the first Deliver.
  void Die(EntityRef victim, EntityRef source) {
    Fall(victim);
    Deliver(victim, source);
  }
  // Frames of a quarter second (the run stays where it is).
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      // Answers arrive in real time while the app's frames are stepped by hand. Letting requests
      // finish before each step makes the frame in which an answer lands predictable. Without a
      // manager there is nothing to wait for.
      if (NetworkManager* manager = NetworkManager::Instance()) {
        http::Client& client = manager->HttpClient();
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        // A held answer would keep its request in flight until the test releases it, so the wait
        // stops as soon as the server holds one. The 5 s limit ends the wait without failing; the
        // test's own expectations then decide.
        while (client.InFlightCount() > 0 && server.HeldCount() == 0 && std::chrono::steady_clock::now() < deadline) {
          client.Wait(5ms);
          client.Poll();
        }
      }
      app.Step(0.25);
    }
  }
  // A member, so that it can reach the fixture's protected fields; two tests call it, one for each
  // order of the events.
  void SameTick(bool localFirst);
  // Counts the numbers under the 3D UI root. One that has gone back to the pool drops out of the
  // count, which is how the damage test sees that it has finished.
  int32_t DamageTexts() const {
    return static_cast<int32_t>(
        controller->ThreeDUIRootTransform->GetComponentsInChildren<DamageText>().size());
  }

  // Not owned here. Once a pause exit has shut the run down it is gone from Runner::All(), so
  // Frame() must not be used after that until the next StartMatch.
  simkit::Runner* runner = nullptr;
  IngameController* controller = nullptr;
  EntityRef local;
  std::vector<EntityRef> bots;
  std::vector<UIState> states;
};

TEST_F(IngameControllerTest, TheLocalPlayersDeathWaitsTwoSecondsForTheResultWithTheBotsMadeUpRecord) {
  StartMatch();
  // The expected record comes from two components: rank, kills, damage and heal kits from the
  // Player, the three levels from the Character. They must be written before Die, because the
  // controller fills ResultData while it handles the event.
  Sim::Player& me = Frame().Get<Sim::Player>(local);
  me.Rank = 5, me.KillCount = 2, me.TotalDamage = 1234, me.UsedHealKitCount = 1;
  Sim::Character& body = Frame().Get<Sim::Character>(local);
  body.RobotPowerLevel = 3, body.PilotPowerLevel = 2, body.ShieldLevel = 1;
  const EntityRef killer = bots[0];
  const Sim::Player& bot = Frame().Get<Sim::Player>(killer);
  // The order matters: the first draw goes to the pilot, the second to the robot. 25 + 10 gives
  // 35, while 40 - 60 would be -20 and is held at 0. The script must be in place before Die draws
  // from it.
  app.Random().Script({10, -60});  // the made-up trophies: pilot 25 + 10, robot 40 - 60 (raised to 0)
  Die(local, killer);

  EXPECT_EQ(controller->CurrentUIState(), UIState::WaitingResult);
  const IngameResultData& r = controller->ResultData;
  EXPECT_EQ(r.attackerEntityType, IngameResultData::AttackerEntityType::Player);
  EXPECT_EQ(r.rank, 5);
  EXPECT_EQ(r.killCount, 2);
  EXPECT_EQ(r.totalDamage, 1234);
  EXPECT_EQ(r.usedHealkitCount, 1);
  EXPECT_EQ(r.robotPowerLevel, 3);
  EXPECT_EQ(r.pilotPowerLevel, 2);
  EXPECT_EQ(r.shieldLevel, 1);
  EXPECT_EQ(r.localRuntimePlayer, *Frame().GetPlayerData(simkit::PlayerRef::FromSlot(0)));
  ASSERT_TRUE(r.attackerRuntimePlayer);
  // A bot's name is looked up in the run's configuration by its BotIndex, while robot type and
  // pilot level come from its Player component.
  EXPECT_EQ(r.attackerRuntimePlayer->Name, Frame().RuntimeConfig().AIName[static_cast<size_t>(bot.BotData.BotIndex)]);
  EXPECT_EQ(r.attackerRuntimePlayer->RobotType, bot.RobotType);
  EXPECT_EQ(r.attackerRuntimePlayer->PilotLevel, bot.PilotLevel);
  EXPECT_EQ(r.attackerRuntimePlayer->PilotTrophy, 35);
  EXPECT_EQ(r.attackerRuntimePlayer->RobotTrophy, 0);

  Frames(7);  // 1.75 s
  EXPECT_EQ(controller->CurrentUIState(), UIState::WaitingResult);
  // The eighth frame brings the total to 8 x 0.25 = 2 s, the end of the wait.
  Frames(1);
  EXPECT_EQ(controller->CurrentUIState(), UIState::Result);
  EXPECT_EQ(states, (std::vector<UIState>{UIState::WaitingResult, UIState::Result}));
  EXPECT_TRUE(server.Requests().empty());  // an exercise game reports nothing
  // The killer is watched next, from the first spectating frame.
  EXPECT_EQ(controller->ReservedNextReferences(), std::vector<EntityRef>{killer});
  // The reservation made at the death has lasted through WaitingResult and Result. The first frame
  // in Spectating makes it the current reference and empties the list.
  controller->SetCurrentUIState(UIState::Spectating);
  Frames(1);
  EXPECT_EQ(controller->CurrentReference(), killer);
  EXPECT_TRUE(controller->ReservedNextReferences().empty());
}

TEST_F(IngameControllerTest, TheAttackerKindComesFromTheSource) {
  StartMatch();
  Sim::Frame& f = Frame();
  const EntityRef boss = simkit::CreateEntity(f, "Resources/DB/NPC|EntityPrototype");
  // The type is overwritten on the prototype's entity. As the run is held, no simulation step acts
  // on these extra entities.
  f.Get<Sim::NPC>(boss).Type = Sim::NPCType::BossNPC;
  const EntityRef pilotNpc = simkit::CreateEntity(f, "Resources/DB/NPC|EntityPrototype");
  f.Get<Sim::NPC>(pilotNpc).Type = Sim::NPCType::PilotPowerNPC;
  f.Get<Sim::Character>(pilotNpc).PilotPowerLevel = 3;
  const EntityRef train = simkit::CreateEntity(f, "Resources/DB/Train|EntityPrototype");
  struct Case {
    EntityRef Source;
    IngameResultData::AttackerEntityType Type;
    Sim::NPCType Npc;
    int32_t Level;
  };
  using A = IngameResultData::AttackerEntityType;
  // Each row gives a source and the expected kind, NPC type and item level. No source means the
  // danger zone. The pilot-power NPC reports the level 3 set above; the boss reports 4 although no
  // level is set for it here.
  const Case cases[] = {{EntityRef{}, A::DangerZone, Sim::NPCType{}, 0},
                        {train, A::Train, Sim::NPCType{}, 0},
                        {boss, A::NPCBoss, Sim::NPCType::BossNPC, 4},
                        {pilotNpc, A::NPC, Sim::NPCType::PilotPowerNPC, 3}};
  for (const Case& c : cases) {
    // All cases share one match, so each pass goes back to Playing with the local player alive.
    // Otherwise the second death would meet a controller already in WaitingResult.
    controller->SetCurrentUIState(UIState::Playing);
    f.Get<Sim::Character>(local).IsDead = false;
    Die(local, c.Source);
    EXPECT_EQ(controller->ResultData.attackerEntityType, c.Type);
    EXPECT_EQ(controller->ResultData.npcType, c.Npc);
    EXPECT_EQ(controller->ResultData.npcItemLevel, c.Level);
    EXPECT_FALSE(controller->ResultData.attackerRuntimePlayer);
  }
}

TEST_F(IngameControllerTest, TheLastOneStandingGoesStraightToTheRewardAndReportsTheMatch) {
  StartMatch();
  // Has to come after StartMatch, which sets the flag to true; with it set the match would not be
  // reported.
  UserData::IsExcerciseGame = false;
  UserData::PlayToken = "token-7";
  const int32_t gold = UserData::Gold();
  // The answer waits until the reward state has begun.
  server.AnswerOnce("/ingameFinish",
                    {.Status = 200, .Body = R"({"result":0,"items":[{"item_id":1,"count":30}],"updated_quests":[{"quest_id":1,"count":3}]})",
                     .Held = true});
  int32_t recorded = 0;
  controller->OnFinishRecorded.Add([&] { ++recorded; });
  Frame().Get<Sim::Player>(local).Rank = 1;
  Frame().Get<Sim::Player>(local).KillCount = 6;
  // The bound i + 1 < size leaves the last bot standing and, unlike size() - 1, cannot wrap around
  // on an empty list. With one rival still up the state must remain Playing.
  for (size_t i = 0; i + 1 < bots.size(); ++i) Die(bots[i], local);
  EXPECT_EQ(controller->CurrentUIState(), UIState::Playing);
  Die(bots.back(), local);
  EXPECT_EQ(controller->CurrentUIState(), UIState::WaitingReward);
  EXPECT_EQ(controller->ResultData.rank, 1);
  EXPECT_EQ(controller->ResultData.killCount, 6);
  // The winner has no killer: the kind still reads Player, but there is no attacker record behind
  // it. Readers of ResultData have to allow for that pair.
  EXPECT_EQ(controller->ResultData.attackerEntityType, IngameResultData::AttackerEntityType::Player);
  EXPECT_FALSE(controller->ResultData.attackerRuntimePlayer);

  // 8 x 0.25 s covers the 2 s wait. The answer is held meanwhile, so reaching Reward shows that
  // the state change does not depend on the server's reply.
  Frames(8);
  EXPECT_EQ(controller->CurrentUIState(), UIState::Reward);
  EXPECT_EQ(states, (std::vector<UIState>{UIState::WaitingReward, UIState::Reward}));  // never Result
  // The request reaches the server in real time, so the test waits for it to be held before it
  // reads the list of requests.
  ASSERT_TRUE(server.WaitForHeld(1, 5s));
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Path, "/ingameFinish");
  const auto body = nlohmann::json::parse(requests[0].Body);
  EXPECT_EQ(body["play_token"], "token-7");
  EXPECT_EQ(body["rank"], 1);
  EXPECT_EQ(body["kill_count"], 6);
  const Sim::Character& me = Frame().Get<Sim::Character>(local);
  EXPECT_EQ(body["total_damage"], Frame().Get<Sim::Player>(local).TotalDamage);
  EXPECT_EQ(body["used_healkit_count"], Frame().Get<Sim::Player>(local).UsedHealKitCount);
  EXPECT_EQ(body["robot_power_level"], me.RobotPowerLevel);
  EXPECT_EQ(body["pilot_power_level"], me.PilotPowerLevel);
  EXPECT_EQ(body["shield_level"], me.ShieldLevel);
  // The request is out but unanswered, so nothing has been recorded yet.
  EXPECT_EQ(recorded, 0);

  server.ReleaseHeld();
  // Frames waits for answers only while the server holds none. Without this loop the three frames
  // below could pass before the released answer had left the server, and recorded would still be
  // 0.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (server.HeldCount() > 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  Frames(3);
  EXPECT_EQ(recorded, 1);
  // The answer's item 1 with count 30 is gold: it shows up both as this match's reward and on top
  // of the balance taken at the start.
  EXPECT_EQ(UserData::IngameRewardGold, 30);
  EXPECT_EQ(UserData::Gold(), gold + 30);
  ASSERT_EQ(UserData::UpdatedQuestList.size(), 1u);
  EXPECT_EQ(UserData::IngameRewardKPassPiece, 20);  // quest 1 done: 3 of 3
}

TEST_F(IngameControllerTest, AFailedAnswerRecordsNothing) {
  StartMatch();
  UserData::IsExcerciseGame = false;
  // The HTTP status is fine and the failure is in the body's result, 103. The 30 gold is in the
  // body on purpose, to show that the items of a failed answer are left alone.
  server.AnswerOnce("/ingameFinish", {.Status = 200, .Body = R"({"result":103,"items":[{"item_id":1,"count":30}]})"});
  const int32_t gold = UserData::Gold();
  Die(local, bots[0]);
  // Four frames are 1 s, less than the 2 s wait for the result, so the one request below also
  // shows that the report goes out without waiting for the Result state.
  Frames(4);
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(UserData::Gold(), gold);
  EXPECT_EQ(UserData::IngameRewardGold, 0);
  EXPECT_EQ(PopupManager::Instance()->ActivePopupCount(), 0);
}

// The local player and a rival fall on one tick while a third stands: a defeat whichever event
// comes first.
void IngameControllerTest::SameTick(bool localFirst) {
  StartMatch();
  // Starts at 2, which leaves the local player, bots[0] and bots[1] standing before the shared
  // tick.
  for (size_t i = 2; i < bots.size(); ++i) Die(bots[i], EntityRef{});
  const EntityRef rival = bots[0];
  // Both are marked dead before either event is handled. With Die instead, the rival's event in
  // the second order would find the local player still alive, and the case of two deaths on one
  // tick would not be tested.
  Fall(local);
  Fall(rival);
  if (localFirst) {
    Deliver(local, rival);
    Deliver(rival, bots[1]);
  } else {
    Deliver(rival, bots[1]);
    Deliver(local, rival);
  }
  EXPECT_EQ(controller->CurrentUIState(), UIState::WaitingResult);
  // Exactly one change: the second event neither restarts the wait nor turns the defeat into a
  // reward.
  EXPECT_EQ(states, std::vector<UIState>{UIState::WaitingResult});
  // The rival is dead: the one left is watched.
  ASSERT_FALSE(controller->ReservedNextReferences().empty());
  EXPECT_EQ(controller->ReservedNextReferences().back(), bots[1]);
}

TEST_F(IngameControllerTest, TheLocalPlayerFallingFirstOnATickWithARivalIsADefeat) { SameTick(true); }
TEST_F(IngameControllerTest, TheRivalFallingFirstOnATickWithTheLocalPlayerStillGivesADefeat) { SameTick(false); }

TEST_F(IngameControllerTest, TheWatchTargetIsTheKillerARandomSurvivorOrNone) {
  StartMatch();
  Die(local, bots[0]);
  controller->SetCurrentUIState(UIState::Spectating);
  Frames(1);
  ASSERT_EQ(controller->CurrentReference(), bots[0]);
  // Killed by the danger zone: a random survivor (index 1 of the alive list).
  std::vector<EntityRef> alive(bots.begin() + 1, bots.end());
  // The one scripted draw is the index into the survivors. The local player and bots[0] are dead,
  // so the list begins at bots[1], and index 1 gives bots[2].
  app.Random().Script({1});
  Die(bots[0], EntityRef{});
  // The size is 1 because the frame above used up the earlier reservation of bots[0].
  ASSERT_EQ(controller->ReservedNextReferences().size(), 1u);
  EXPECT_EQ(controller->ReservedNextReferences().back(), alive[1]);
  // A second death before the frame: the reserved target counts as the watched one.
  Die(alive[1], alive[0]);
  EXPECT_EQ(controller->ReservedNextReferences().back(), alive[0]);
  // CurrentReference was still bots[0] until now. One frame goes straight to the latest target and
  // skips alive[1], who died while reserved.
  Frames(1);
  EXPECT_EQ(controller->CurrentReference(), alive[0]);
  // The last two fall on one tick: the alive list is empty, the state stays, none is reserved.
  ASSERT_GE(alive.size(), 4u);
  // alive[1] is already dead, so starting at 3 leaves just alive[0], who is being watched, and
  // alive[2].
  for (size_t i = 3; i < alive.size(); ++i) Die(alive[i], EntityRef{});
  Fall(alive[0]);
  Fall(alive[2]);
  Deliver(alive[0], alive[2]);
  Deliver(alive[2], EntityRef{});
  EXPECT_EQ(controller->CurrentUIState(), UIState::Spectating);
  // The list is not empty: it holds one empty reference. Code that takes a reservation must
  // therefore cope with an entity that does not exist.
  EXPECT_EQ(controller->ReservedNextReferences(), std::vector<EntityRef>{EntityRef{}});
}

TEST_F(IngameControllerTest, ASpectatorSeesTheRewardWhenOneIsLeft) {
  StartMatch();
  Die(local, bots[0]);
  controller->SetCurrentUIState(UIState::Spectating);
  // bots[0] takes out all the other bots and is the last one left. Though the local player is
  // dead, the spectator goes through WaitingReward to Reward, with the same 2 s wait.
  for (size_t i = 1; i < bots.size(); ++i) Die(bots[i], bots[0]);
  EXPECT_EQ(controller->CurrentUIState(), UIState::WaitingReward);
  Frames(8);
  EXPECT_EQ(controller->CurrentUIState(), UIState::Reward);
}

TEST_F(IngameControllerTest, DamageNumbersAreShownOnlyForTheFollowedEntity) {
  StartMatch();
  auto damaged = [&](EntityRef target, EntityRef source) {
    Sim::EventCharacterDamaged e;
    e.Target = target, e.Source = source, e.Value = 42;
    controller->OnCharacterDamaged(e);
  };
  // Neither side is the followed player, so no number appears.
  damaged(bots[0], bots[1]);
  EXPECT_EQ(DamageTexts(), 0);
  // The followed player as target gives a hurt number, as source (next line) a hit number. Healing
  // counts for the target alone, so the second heal below adds none.
  damaged(local, bots[1]);
  damaged(bots[1], local);
  Sim::EventCharacterHealed heal;
  heal.Target = local, heal.Value = 7;
  controller->OnCharacterHealed(heal);
  heal.Target = bots[0];
  controller->OnCharacterHealed(heal);
  // The checks by index rely on the numbers being listed in the order they were made: hurt, hit,
  // healed.
  auto texts = controller->ThreeDUIRootTransform->GetComponentsInChildren<DamageText>();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0]->text->GetColor(), DamageText::ColorOf(DamageText::Type::HurtDamage));
  EXPECT_EQ(texts[1]->text->GetColor(), DamageText::ColorOf(DamageText::Type::HitDamage));
  EXPECT_EQ(texts[2]->text->Value, "7");
  EXPECT_EQ(texts[2]->text->GetColor(), DamageText::ColorOf(DamageText::Type::Healed));
  Frames(4);  // the numbers float away (0.4 s) and go back to the pool
  EXPECT_EQ(DamageTexts(), 0);
}

TEST_F(IngameControllerTest, KillFeedRowsNameEachKindOfKillerAndVictim) {
  StartMatch();
  Sim::Frame& f = Frame();
  const EntityRef npc = simkit::CreateEntity(f, "Resources/DB/NPC|EntityPrototype");
  f.Get<Sim::NPC>(npc).Type = Sim::NPCType::ShieldNPC;
  const EntityRef boss = simkit::CreateEntity(f, "Resources/DB/NPC|EntityPrototype");
  f.Get<Sim::NPC>(boss).Type = Sim::NPCType::BossNPC;
  const EntityRef train = simkit::CreateEntity(f, "Resources/DB/Train|EntityPrototype");
  const Sim::Player& bot = f.Get<Sim::Player>(bots[0]);
  const auto me = *f.GetPlayerData(simkit::PlayerRef::FromSlot(0));
  auto unit = [](const std::string& name) { return std::optional<std::string>("Sprites/UnitIcon/" + name); };
  // Killed by the danger zone, and by the train: each still gets its row in the scene's feed.
  ASSERT_NE(KillLog::Instance(), nullptr);
  // This event makes the feed's rows; deaths that change the UI state go through OnPlayerDestroy
  // instead. That is why these two leave the match as it is.
  Sim::EventCharacterDestroyEvent e;
  e.Target = local;
  e.Source = EntityRef{};
  controller->OnCharacterDestroy(e);
  e.Target = bots[0];
  e.Source = train;
  controller->OnCharacterDestroy(e);
  const std::vector<KillLogItem*> rows = KillLog::Instance()->Logs();
  // Gives an empty string for an image without a sprite, so a missing icon fails the comparison
  // instead of dereferencing null.
  auto icon = [](const engine::Ref<ui::Image>& image) { return image->Sprite ? image->Sprite->Path() : std::string(); };
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(icon(rows[0]->LeftIcon1), "Sprites/Icon/DangerZone");
  EXPECT_EQ(rows[0]->LeftText->Value, "Danger zone");
  // The danger zone has a single icon, so its second icon group is hidden; a player shows two.
  EXPECT_FALSE(rows[0]->LeftIcon2Group->ActiveSelf());
  EXPECT_EQ(icon(rows[0]->RightIcon1), *unit("Marine"));
  EXPECT_EQ(icon(rows[0]->RightIcon2), *unit("Frank"));
  EXPECT_TRUE(rows[0]->RightIcon2Group->ActiveSelf());
  EXPECT_EQ(rows[0]->RightText->Value, "Tester");
  EXPECT_EQ(icon(rows[1]->LeftIcon1), "Sprites/Icon/Train");
  EXPECT_EQ(rows[1]->LeftText->Value, "Train");
  EXPECT_EQ(rows[1]->RightText->Value, *f.RuntimeConfig().AIName[static_cast<size_t>(bot.BotData.BotIndex)]);
  EXPECT_EQ(me.Name, "Tester");

  EXPECT_EQ(IngameController::BuildKillLogItem(f, bots[0], true).Name,
            *f.RuntimeConfig().AIName[static_cast<size_t>(bot.BotData.BotIndex)]);
  EXPECT_EQ(IngameController::BuildKillLogItem(f, npc, false), (KillLog::Item{"Sprites/Icon/NPC", std::nullopt, "NPC"}));
  EXPECT_EQ(IngameController::BuildKillLogItem(f, boss, true), (KillLog::Item{"Sprites/Icon/NPCBoss", std::nullopt, "Boss"}));
  EXPECT_EQ(IngameController::BuildKillLogItem(f, train, true), (KillLog::Item{"Sprites/Icon/Train", std::nullopt, "Train"}));
  // The flag changes the outcome for a train: with true, as the killer, it has an icon and a name,
  // with false it gives an empty item. An empty reference with false gives an empty item as well.
  EXPECT_EQ(IngameController::BuildKillLogItem(f, train, false), KillLog::Item{});
  EXPECT_EQ(IngameController::BuildKillLogItem(f, EntityRef{}, false), KillLog::Item{});
}

TEST_F(IngameControllerTest, OnlyRawEventsOfCodeOneAreHeard) {
  StartMatch();
  std::vector<int32_t> heard;
  controller->OnRawEventReceived.Add([&](uint8_t code, int32_t actor, const rooms::Value& data) {
    // Packs the three values into one number: code 1, actor 3 and data 4 give 1000 + 30 + 4 =
    // 1034. Had codes 2 or 200 come through, they would show as 2034 and 200034.
    heard.push_back(code * 1000 + actor * 10 + std::get<int32_t>(data));
  });
  for (uint8_t code : {1, 200, 2, 1}) controller->RealtimeClient_EventReceived({code, 3, int32_t{4}});
  EXPECT_EQ(heard, (std::vector<int32_t>{1034, 1034}));
  controller->SendRawEvent(1, int32_t{4});  // offline: nothing is sent, nothing breaks
}

TEST_F(IngameControllerTest, TheViewedPlayersLootingGetsAGaugeAndTheShadersTheDangerZone) {
  StartMatch();
  Sim::Frame& f = Frame();
  const EntityRef item = simkit::CreateEntity(f, "Resources/DB/Item|EntityPrototype");
  f.Get<Sim::Item>(item).RootingDuration = simkit::FP::FromInt(2);
  // The simulation's second axis is the scene's z: (3, -1) here becomes (3, 0, -1) for the gauge
  // below.
  f.Get<simkit::Transform2D>(item).Position = {simkit::FP::FromInt(3), simkit::FP::FromInt(-1)};
  Sim::Player& me = f.Get<Sim::Player>(local);
  me.ItemRootDatas()[0].EntityRef = item;
  me.ItemRootDatas()[0].Time = simkit::FP::FromRaw(32768);  // 0.5 of 2 s
  Frames(1);  // the item's view appears at the end of this frame, the gauge with it
  Frames(1);
  ASSERT_EQ(controller->RootingStates().size(), 1u);
  // The raw pointer is kept past the end of the looting. The pool keeps the object, so the test
  // can still ask whether it is active.
  RootingGauge* gauge = controller->RootingStates().begin()->second.RootingGauge.Get();
  ASSERT_NE(gauge, nullptr);
  EXPECT_FLOAT_EQ(gauge->FillAmount, 0.25f);
  EXPECT_EQ(gauge->GetGameObject().Position(), (engine::Vector3{3, 0, -1}));
  // An empty reference in the slot means that nothing is being looted; the next frame drops the
  // entry.
  me.ItemRootDatas()[0].EntityRef = EntityRef{};
  Frames(1);
  EXPECT_TRUE(controller->RootingStates().empty());
  EXPECT_FALSE(gauge->GetGameObject().ActiveInHierarchy());  // back in the pool

  const auto& shaders = render::ShaderLibrary::Of(app);
  // Asserted first, because reading an unset global below would dereference nothing.
  ASSERT_TRUE(shaders.Global("_DangerZoneRadius"));
  EXPECT_EQ(std::get<int32_t>(*shaders.Global("_DangerZoneEnabled")), 1);
  EXPECT_FLOAT_EQ(std::get<float>(*shaders.Global("_DangerZoneRadius")), f.Global()->DangerZoneRadius.AsFloat());
}

TEST_F(IngameControllerTest, TheTutorialSetsNoDangerZone) {
  StartMatch("Tutorial");
  Frames(2);
  // The global must be absent, not merely 0: in the tutorial it is not written at all.
  EXPECT_FALSE(render::ShaderLibrary::Of(app).Global("_DangerZoneEnabled"));
}

TEST_F(IngameControllerTest, APauseOpensOnePopupWhoseConfirmLeavesForTheLobby) {
  StartMatch();
  app.SetApplicationPaused(true);
  ASSERT_TRUE(controller->IsPausePopupOpen());
  EXPECT_EQ(PopupManager::Instance()->ActivePopupCount(), 1);
  app.SetApplicationPaused(false);  // resuming does nothing
  // A second pause while the popup is still open must not stack another one on it.
  app.SetApplicationPaused(true);
  EXPECT_EQ(PopupManager::Instance()->ActivePopupCount(), 1);
  auto* popup = dynamic_cast<CommonPopup*>(PopupManager::Instance()->ActivePopups()[0].Popup.Get());
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->TitleText->Value, "Disconnected");
  popup->OnClickConfirmButton();
  // The scene change takes effect in a frame. After it the controller and the runner belong to the
  // match that was left, so the checks below go through the app and Runner::All().
  Frames(1);
  EXPECT_TRUE(simkit::Runner::All().empty());
  EXPECT_EQ(app.Scenes().ActiveScene().Name(), "Lobby");
  EXPECT_FALSE(app.QuitRequested());
}

TEST_F(IngameControllerTest, APauseInTheTutorialQuitsAndNoneOpensOverTheLostConnection) {
  StartMatch("Tutorial");
  // The lost-connection popup is up before the pause, so the pause adds none and the count stays
  // at 1.
  MatchExit::ShowConnectionLost();
  app.SetApplicationPaused(true);
  EXPECT_FALSE(controller->IsPausePopupOpen());
  EXPECT_EQ(PopupManager::Instance()->ActivePopupCount(), 1);
  auto* lost = dynamic_cast<CommonPopup*>(PopupManager::Instance()->ActivePopups()[0].Popup.Get());
  lost->OnClickConfirmButton();
  Frames(1);
  // Resumed before the second half, which needs a fresh pause in a fresh match. That match is
  // started in the same app after the old state is forgotten and the account signed in again.
  app.SetApplicationPaused(false);

  matchtest::ForgetMatchState();
  SignedInAccount();
  StartMatch("Tutorial");
  app.SetApplicationPaused(true);
  ASSERT_TRUE(controller->IsPausePopupOpen());
  dynamic_cast<CommonPopup*>(PopupManager::Instance()->ActivePopups()[0].Popup.Get())->OnClickConfirmButton();
  // In the tutorial, confirming asks the app to quit, and does so at once without a frame; in the
  // full match the same button leads to the lobby.
  EXPECT_TRUE(app.QuitRequested());
}

}  // namespace

namespace {

TEST_F(IngameControllerTest, TheMinimapFollowsTheViewedPlayerAtTheMapsScaleAndToggles) {
  StartMatch();
  engine::GameObject* object = app.FindObject("MiniMap");
  ASSERT_NE(object, nullptr);
  MiniMap* map = object->GetComponent<MiniMap>();
  Sim::Frame& f = Frame();
  const simkit::Map* asset = simkit::FindAsset<simkit::Map>(f, f.Map());
  ASSERT_NE(asset, nullptr);
  // Canvas units per world unit: the big map's width divided by the world's. Every position and
  // size on the map below is a world value times this factor.
  const float scale = map->Big->GetComponent<ui::RectTransform>()->SizeDelta.X / static_cast<float>(asset->WorldSizeX);
  EXPECT_FLOAT_EQ(map->Scale(f), scale);
  f.Get<simkit::Transform2D>(local).Position = {simkit::FP::FromInt(10), simkit::FP::FromInt(-4)};
  f.Global()->DangerZoneCenter = {simkit::FP::FromInt(2), simkit::FP::FromInt(3)};
  f.Global()->DangerZoneRadius = simkit::FP::FromInt(20);
  map->UpdateMap(f);
  auto local2 = [](engine::GameObject* o) { return o->GetComponent<ui::RectTransform>()->LocalPosition(); };
  EXPECT_EQ(local2(map->PlayerIcon.Get()), (ui::Vector2{10 * scale, -4 * scale}));
  EXPECT_EQ(local2(map->DangerZone1.Get()), (ui::Vector2{2 * scale, 3 * scale}));
  // The exact opposite of DangerZone1's offset, so the two add up to zero; changing one calls for
  // the same change in the other.
  EXPECT_EQ(local2(map->DangerZone1_Map.Get()), (ui::Vector2{-2 * scale, -3 * scale}));
  // The width is the diameter with a tenth added: 20 x 2 x 1.1 = 44 world units, times the scale.
  EXPECT_FLOAT_EQ(map->DangerZone2->GetComponent<ui::RectTransform>()->SizeDelta.X, 20 * 2 * scale * 1.1f);
  EXPECT_EQ(local2(&map->Big->GetGameObject()), (ui::Vector2{-10 * scale, 4 * scale}));  // centred on the player

  // Collapsed, the big map takes touches only inside the small window: elsewhere they reach what
  // lies below it (the fire sticks in the middle of the screen).
  {
    const ui::Canvas* canvas = nullptr;
    for (engine::GameObject* o = object; o && !canvas; o = o->Parent()) canvas = o->GetComponent<ui::Canvas>();
    ASSERT_NE(canvas, nullptr);
    const ui::Rect small = map->Small->GetComponent<ui::RectTransform>()->CanvasRect();
    const ui::Rect big = map->Big->GetComponent<ui::RectTransform>()->CanvasRect();
    const ui::Vector2 inside{small.X + small.Width / 2, small.Y + small.Height / 2};
    // The big map has to cover the point as well, or a hit on it there would say nothing about the
    // small window.
    ASSERT_TRUE(big.Contains(inside));
    const ui::Graphic* in = ui::Raycaster::Raycast(app, canvas->CanvasToScreen(inside));
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(&in->GetGameObject(), &map->Big->GetGameObject());
    int32_t outsidePoints = 0, bigHits = 0;
    // Samples a grid of points 20 apart, starting 5 inside the edges. A hit on another graphic or
    // on none is fine; only hits on the big map itself are counted.
    for (float x = big.X + 5; x < big.X + big.Width; x += 20) {
      for (float y = big.Y + 5; y < big.Y + big.Height; y += 20) {
        if (small.Contains({x, y})) continue;
        ++outsidePoints;
        const ui::Graphic* out = ui::Raycaster::Raycast(app, canvas->CanvasToScreen({x, y}));
        if (out && &out->GetGameObject() == &map->Big->GetGameObject()) ++bigHits;
      }
    }
    // Guards the next check: with no point outside the small window, zero hits would prove
    // nothing.
    EXPECT_GT(outsidePoints, 0);
    EXPECT_EQ(bigHits, 0);
  }

  const int32_t sibling = object->SiblingIndex();
  map->Big->Click();
  EXPECT_TRUE(map->IsExpand);
  EXPECT_FALSE(map->Small->GetGameObject().ActiveSelf());
  EXPECT_EQ(map->Big->GetGameObject().Parent(), object);
  EXPECT_EQ(local2(&map->Big->GetGameObject()), (ui::Vector2{0, 0}));
  // Expanding takes the big map out of the small window, places it at the origin and moves the
  // whole minimap up one sibling; collapsing must undo all of it, as checked at the end.
  EXPECT_EQ(object->SiblingIndex(), sibling + 1);
  map->UpdateMap(f);
  EXPECT_EQ(local2(&map->Big->GetGameObject()), (ui::Vector2{0, 0}));  // expanded: not centred
  map->Big->Click();
  EXPECT_FALSE(map->IsExpand);
  EXPECT_TRUE(map->Small->GetGameObject().ActiveSelf());
  EXPECT_EQ(map->Big->GetGameObject().Parent(), &map->Small->GetGameObject());
  EXPECT_EQ(object->SiblingIndex(), sibling);
}

TEST_F(IngameControllerTest, TheNoPowerButtonShowsTheNoticeOverTheViewedPlayerAndTheBanner) {
  StartMatch();
  Frames(1);  // the views
  views::EntityView* view = controller->EntityViewUpdater->GetView(local);
  ASSERT_NE(view, nullptr);
  // The bar follows an object under the local player's view, and ViewedPlayersBar() has to find it
  // from there. The view exists only after the frame above.
  engine::GameObject* root = app.CreateObject("PrefabRoot", &view->GetGameObject());
  OverHeadUI* bar = InstanceManager::Instance()->GetFromResources<OverHeadUI>("Prefabs/Game/OverHeadUI");
  bar->Initialize(root, {0, 0, 4.5f});
  EXPECT_EQ(bar->GetGameObject().Parent(), controller->ThreeDUIRootTransform.Get());
  ASSERT_EQ(NoHaveItemButton::ViewedPlayersBar(), bar);

  engine::GameObject* o = app.CreateObject("NoHaveItemButton");
  auto* button = o->AddComponent<NoHaveItemButton>();
  button->FireState = Sim::FireState::RobotSkill;
  button->OnClick();  // no power item for that stick: nothing
  EXPECT_FALSE(bar->ItemNoticeImage->GetGameObject().ActiveSelf());
  button->FireState = Sim::FireState::PilotSkill;
  button->OnClick();
  EXPECT_TRUE(bar->ItemNoticeImage->GetGameObject().ActiveSelf());
  EXPECT_EQ(bar->ItemNoticeImage->Sprite, bar->PilotPowerNoticeSprite);
  EXPECT_EQ(AlertMessage::Instance()->AlertText->Value, "Find pilot power!");
  // The robot-power notice belongs to the RobotAttack stick, not to RobotSkill, which showed
  // nothing above.
  button->FireState = Sim::FireState::RobotAttack;
  button->OnClick();
  EXPECT_EQ(bar->ItemNoticeImage->Sprite, bar->RobotPowerNoticeSprite);
  // Called by hand in place of playing the tween to its end; it is what hides the notice again.
  bar->OnItemNoticeImageTweenCompleted();
  EXPECT_FALSE(bar->ItemNoticeImage->GetGameObject().ActiveSelf());
}

}  // namespace

namespace {

TEST_F(IngameControllerTest, TheOverheadBarShowsABotsNameAndLevelAndEmptiesUnderDisappear) {
  StartMatch();
  Sim::Frame& f = Frame();
  OverHeadUI* bar = InstanceManager::Instance()->GetFromResources<OverHeadUI>("Prefabs/Game/OverHeadUI");
  // Nothing to follow: this test feeds the bar through UpdateData and does not need a position.
  bar->Initialize(nullptr, {});
  const EntityRef bot = bots[0];
  Sim::Character& c = f.Get<Sim::Character>(bot);
  c.HP = 600, c.MaxHP = 1000, c.Shield = 50, c.MaxShield = 100;
  const Sim::Player& p = f.Get<Sim::Player>(bot);
  bar->UpdateData(f, c);
  EXPECT_EQ(bar->NameText->Value, *f.RuntimeConfig().AIName[static_cast<size_t>(p.BotData.BotIndex)]);
  // The level shown is the sum of the pilot's and the robot's levels.
  EXPECT_EQ(bar->LevelText->Value, std::to_string(p.PilotLevel + p.RobotLevel));
  EXPECT_TRUE(bar->LevelGroup->ActiveSelf());
  EXPECT_FLOAT_EQ(bar->HealthFillImage->FillAmount(), 0.6f);
  EXPECT_FLOAT_EQ(bar->ShieldFillImage->FillAmount(), 0.5f);
  // The local player's bar reads its set-up record.
  bar->UpdateData(f, f.Get<Sim::Character>(local));
  EXPECT_EQ(bar->NameText->Value, "Tester");

  ASSERT_TRUE(Sim::Characters::AddBuff(f, bot, Sim::CharacterBuffType::Disappear, bot, simkit::NullableFP{}, simkit::FP{}));
  // A changed shield, so that a skipped update can be seen: 10 of 100 would give 0.1, yet the fill
  // stays at 0.5. Health falls to 0 although HP is still 600.
  c.Shield = 10;
  bar->UpdateData(f, c);
  EXPECT_FLOAT_EQ(bar->HealthFillImage->FillAmount(), 0.0f);
  EXPECT_FLOAT_EQ(bar->ShieldFillImage->FillAmount(), 0.5f);  // kept as it was

  // Not a player (a cargo container): no name, no level.
  const EntityRef npc = simkit::CreateEntity(f, "Resources/DB/NPC|EntityPrototype");
  // This entity has a Character but no Player, so the bar must clear the name left from the update
  // before.
  bar->UpdateData(f, f.Get<Sim::Character>(npc));
  EXPECT_EQ(bar->NameText->Value, "");
  EXPECT_FALSE(bar->LevelGroup->ActiveSelf());
}

TEST_F(IngameControllerTest, AMatchStartsWithoutThePreviousMatchsQuests) {
  // Put in before StartMatch, as if left over from an earlier match; starting the match has to
  // clear the list.
  UserData::UpdatedQuestList = {JsonStructs::UpdatedQuest{}};
  StartMatch();
  EXPECT_TRUE(UserData::UpdatedQuestList.empty());
}

}  // namespace
