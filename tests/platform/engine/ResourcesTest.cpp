#include "platform/engine/Resources.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "EngineTestSupport.h"
#include "platform/engine/App.h"
#include "platform/engine/AudioClip.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/TextAsset.h"

using namespace engine;

namespace {

TEST(ResourcesTest, PathsMatchIgnoringAsciiCaseAndMissingOrMistypedGiveNone) {
  Resources r;
  r.Add("Sprites/Icons/Gold", std::make_shared<Sprite>(64, 32));
  r.Add("Audios/BGMLobby", std::make_shared<AudioClip>(93.5));

  auto gold = r.Load<Sprite>("sprites/ICONS/gold");
  ASSERT_NE(gold, nullptr);
  EXPECT_EQ(gold, r.Load<Sprite>("Sprites/Icons/Gold"));
  EXPECT_EQ(gold->Name(), "Gold");
  EXPECT_EQ(gold->Path(), "Sprites/Icons/Gold");
  EXPECT_EQ(gold->Width, 64);
  EXPECT_EQ(r.Load<AudioClip>("AUDIOS/bgmlobby")->Length, 93.5);

  EXPECT_EQ(r.Load<Sprite>("Sprites/Icons/Silver"), nullptr);
  EXPECT_EQ(r.Load<AudioClip>("Sprites/Icons/Gold"), nullptr);  // another type
  EXPECT_EQ(r.Load<Sprite>("Sprites/Icons/Gold "), nullptr);    // ordinal: no trimming
  EXPECT_EQ(r.Load<Sprite>("Sprites/Icons/G\xC3\x96LD"), nullptr);  // only ASCII folds
}

TEST(ResourcesTest, LoadersRunOnceAndFilesLoadAsBytes) {
  Resources r;
  int made = 0;
  r.AddLoader("Tables/UnitTable", [&] {
    ++made;
    return std::make_shared<TextAsset>(std::vector<uint8_t>{1, 2, 3});
  });
  EXPECT_EQ(r.Load<TextAsset>("Tables/UnitTable"), r.Load<TextAsset>("tables/unittable"));
  EXPECT_EQ(made, 1);

  const auto file = std::filesystem::temp_directory_path() / "krothals_engine_resources_test.bin";
  {
    std::ofstream out(file, std::ios::binary);
    out.write("\0ab", 3);
  }
  r.AddFile("Tables/LanguageTable", file);
  auto table = r.Load<TextAsset>("Tables/LanguageTable");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->Bytes, (std::vector<uint8_t>{0, 'a', 'b'}));
  std::filesystem::remove(file);

  LogCapture log;
  r.AddFile("Tables/Missing", file);
  EXPECT_EQ(r.Load<TextAsset>("Tables/Missing"), nullptr);
  EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
}

class Marker : public Behaviour {};

TEST(ResourcesTest, InstantiateBuildsAFreshCopyEachTime) {
  App app(enginetest::ManualConfig());
  int builds = 0;
  app.Resources().AddTemplate("Prefabs/UI/Popup/CommonPopup", [&](GameObject& root) {
    ++builds;
    root.SetLocalPosition({1, 2, 3});
    root.AddComponent<Marker>();
    app.CreateObject("Title", &root);
  });
  GameObject* parent = app.CreateObject("Canvas");
  parent->SetLocalPosition({10, 0, 0});
  GameObject* a = app.Instantiate("Prefabs/UI/Popup/CommonPopup", parent);
  GameObject* b = app.Instantiate("prefabs/ui/popup/commonpopup");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(a->Name(), "CommonPopup(Clone)");
  EXPECT_EQ(a->Parent(), parent);
  EXPECT_EQ(a->LocalPosition(), (Vector3{1, 2, 3}));  // the template's local placement
  EXPECT_EQ(a->Position(), (Vector3{11, 2, 3}));
  EXPECT_NE(a->GetComponent<Marker>(), b->GetComponent<Marker>());
  EXPECT_NE(a->Find("Title"), nullptr);
  EXPECT_EQ(app.Instantiate("Prefabs/Nothing"), nullptr);

  // A copy of a copy: the original's flag, name and placement, fresh contents.
  a->SetActive(false);
  a->SetLocalPosition({5, 5, 5});
  GameObject* c = app.Instantiate(*a, parent);
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->ActiveSelf());
  EXPECT_EQ(c->Name(), "CommonPopup(Clone)(Clone)");
  EXPECT_EQ(c->LocalPosition(), (Vector3{5, 5, 5}));
  EXPECT_EQ(c->SourceTemplate(), a->SourceTemplate());

  LogCapture log;
  EXPECT_EQ(app.Instantiate(*parent), nullptr);  // not made from a template
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
}

TEST(ResourcesTest, AThrowingTemplateBuilderGivesNoneAndLeavesNothing) {
  App app(enginetest::ManualConfig());
  LogCapture log;
  app.Resources().AddTemplate("Prefabs/Broken", [&](GameObject& root) {
    root.AddComponent<Marker>();
    throw std::runtime_error("missing part");
  });
  EXPECT_EQ(app.Instantiate("Prefabs/Broken"), nullptr);
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
  EXPECT_EQ(app.Scenes().ActiveScene().RootCount(), 0);
  app.Step(enginetest::kFrame);
}

}  // namespace
