#include "client/server/SpriteContainer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ServerTestSupport.h"
#include "client/server/LocaleText.h"
#include "client/server/Utilities.h"
#include "client/shell/IgnoreSetVisible.h"
#include "client/shell/SystemTemplates.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/ui/Text.h"

using namespace Krothals;
using engine::GameObject;
using engine::LogLevel;
using engine::Sprite;

namespace {

std::shared_ptr<const Sprite> MakeSprite() { return std::make_shared<Sprite>(64, 64); }

class SpriteContainerTest : public servertest::ServerTest {
 protected:
  SpriteContainerTest() {
    AddSystemTemplates(app.Resources());
    app.Scenes().Register("Lobby", [](engine::Scene&) {});
    app.Scenes().LoadScene("Lobby");
    container = app.CreateObject("SpriteContainer")->AddComponent<SpriteContainer>();
  }
  std::shared_ptr<Sprite> AddSprite(const std::string& path) {
    auto sprite = std::make_shared<Sprite>(32, 32);
    app.Resources().Add(path, sprite);
    return sprite;
  }
  static ItemTable IconItem(int32_t id, int32_t type, std::string icon) {
    ItemTable row = servertest::Item(id, type);
    row.Icon = std::move(icon);
    return row;
  }
  SpriteContainer* container = nullptr;
};

TEST_F(SpriteContainerTest, ItIsTheScenesInstance) { EXPECT_EQ(SpriteContainer::Instance(), container); }

TEST_F(SpriteContainerTest, RewardImagesComeFromTheListOrTheItemTable) {
  auto gold = MakeSprite(), diamond = MakeSprite(), free = MakeSprite();
  container->RewardImages = {free, gold, diamond};
  SetTable<ItemTable>({{3001, IconItem(3001, 31, "Skin_Marine")},
                       {40, IconItem(40, 5, "Ticket")},
                       {-1, IconItem(-1, 5, "Account")},
                       {1, IconItem(1, 5, "FromTable")}});
  auto skin = AddSprite("Sprites/Lobby/SkinIcon/Skin_Marine");
  auto ticket = AddSprite("Sprites/Common/Ticket");
  auto account = AddSprite("Sprites/Common/Account");
  auto fromTable = AddSprite("Sprites/Common/FromTable");

  EXPECT_EQ(container->GetRewardImage(2), diamond);
  EXPECT_EQ(container->GetRewardImage(0), free);
  EXPECT_EQ(container->GetRewardImage(3001), skin);
  EXPECT_EQ(container->GetRewardImage(40), ticket);
  EXPECT_EQ(container->GetRewardImage(-1), account);  // negative ids go through the table

  container->RewardImages = {free};  // ids past the list go through the table too
  EXPECT_EQ(container->GetRewardImage(1), fromTable);

  engine::LogCapture log;
  EXPECT_EQ(container->GetRewardImage(2), nullptr);
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
}

TEST_F(SpriteContainerTest, BoxGradesOutsideTheListGiveNoSpriteAndAnError) {
  auto common = MakeSprite(), rare = MakeSprite();
  container->BoxThumbnails = {common, rare};
  EXPECT_EQ(container->GetBoxThumnail(1), rare);
  for (int32_t grade : {-1, 2, 100}) {
    engine::LogCapture log;
    EXPECT_EQ(container->GetBoxThumnail(grade), nullptr) << grade;
    EXPECT_EQ(log.Texts(LogLevel::Error), (std::vector<std::string>{"SpriteContainer has no box thumbnail for grade " +
                                                                     std::to_string(grade)}));
  }
}

TEST_F(SpriteContainerTest, IconsAndThumbnailsByTypeAndName) {
  auto goldIcon = MakeSprite(), diamondIcon = MakeSprite(), laterGold = MakeSprite();
  container->CurrencyIcons = {{CurrecyType::Gold, goldIcon}, {CurrecyType::Diamond, diamondIcon}, {CurrecyType::Gold, laterGold}};
  EXPECT_EQ(container->GetCurrencyIconSprite(CurrecyType::Gold), goldIcon);
  EXPECT_EQ(container->GetCurrencyIconSprite(CurrecyType::Free), nullptr);

  auto marine = MakeSprite();
  container->UnitThumbnails = {{"Marine", marine}};
  EXPECT_EQ(container->GetUnitThumnail("Marine"), marine);
  EXPECT_EQ(container->GetUnitThumnail("marine"), nullptr);  // ordinal

  auto banner = AddSprite("Sprites/Common/Banner");
  EXPECT_EQ(container->GetThumnail("Banner"), banner);
}

// Localized labels and the object helpers, in the same scene set-up.
class ClientObjectsTest : public SpriteContainerTest {};

TEST_F(ClientObjectsTest, LocaleTextLocalizesItsLabelOnceOrKeepsItForAMissingKey) {
  GameObject* ok = app.CreateObject("OK");
  auto* okLabel = ok->AddComponent<ui::Text>();
  okLabel->Value = "authored";
  ok->AddComponent<LocaleText>()->Key = "ButtonOK";
  GameObject* missing = app.CreateObject("Missing");
  auto* missingLabel = missing->AddComponent<ui::Text>();
  missingLabel->Value = "authored";
  missing->AddComponent<LocaleText>()->Key = "NoSuchKey";
  EXPECT_EQ(okLabel->Value, "authored");  // not before it starts
  app.Step(0.25);
  EXPECT_EQ(okLabel->Value, "OK");
  EXPECT_EQ(missingLabel->Value, "authored");
}

TEST_F(ClientObjectsTest, SetVisibleSkipsMarkedObjectsAndReachesInactiveOnes) {
  GameObject* root = app.CreateObject("Robot");
  auto* body = app.CreateObject("Body", root)->AddComponent<render::SkinnedMeshRenderer>();
  GameObject* hidden = app.CreateObject("Hidden", root);
  auto* hiddenMesh = hidden->AddComponent<render::MeshRenderer>();
  hidden->SetActive(false);
  GameObject* shadow = app.CreateObject("Shadow", root);
  auto* shadowMesh = shadow->AddComponent<render::MeshRenderer>();
  shadow->AddComponent<IgnoreSetVisible>();
  auto* sparks = app.CreateObject("Sparks", root)->AddComponent<render::ParticleSystem>();
  GameObject* aura = app.CreateObject("Aura", root);
  auto* auraParticles = aura->AddComponent<render::ParticleSystem>();
  aura->AddComponent<IgnoreSetVisible>();

  Utilities::SetVisible(*root, false);
  EXPECT_FALSE(body->Enabled);
  EXPECT_FALSE(hiddenMesh->Enabled);
  EXPECT_TRUE(shadowMesh->Enabled);
  EXPECT_FALSE(sparks->EmissionEnabled);
  EXPECT_TRUE(auraParticles->EmissionEnabled);
  Utilities::SetVisible(*root, true);
  EXPECT_TRUE(body->Enabled);
  EXPECT_TRUE(sparks->EmissionEnabled);
}

TEST_F(ClientObjectsTest, SetRimLightShaderGivesEachSkinnedMeshItsOwnRimLightMaterial) {
  auto standard = render::ShaderLibrary::Of(app).Add("Standard");
  auto shared = std::make_shared<render::Material>(standard, "Body");
  GameObject* root = app.CreateObject("Robot");
  auto* skinned = app.CreateObject("Body", root)->AddComponent<render::SkinnedMeshRenderer>();
  skinned->SharedMaterials = {shared};
  auto* plain = app.CreateObject("Prop", root)->AddComponent<render::MeshRenderer>();
  plain->SharedMaterials = {shared};

  {
    engine::LogCapture log;
    Utilities::SetRimLightShader(*root);  // not in the build: nothing changes
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
    EXPECT_EQ(skinned->GetMaterial()->GetShader(), standard);
  }
  auto rim = render::ShaderLibrary::Of(app).Add(std::string(Utilities::RimLightShaderName));
  Utilities::SetRimLightShader(*root);
  EXPECT_EQ(skinned->GetMaterial()->GetShader(), rim);
  EXPECT_EQ(shared->GetShader(), standard);  // the authored material is left alone
  EXPECT_EQ(plain->GetMaterial()->GetShader(), standard);
}

}  // namespace
