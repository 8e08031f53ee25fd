#pragma once
// A match of the kit alone for the view tests: a verified and a predicted frame sharing a layout
// and a context whose asset database holds entity prototypes with views, and an App on a manual
// clock whose resources hold the view templates. Each template's root carries a Recorder, which
// writes the view's lifecycle and notices into a journal.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/App.h"
#include "platform/simkit/AssetDB.h"
#include "platform/simkit/EntityPrototype.h"
#include "platform/simkit/FrameContext.h"
#include "platform/simkit/KitComponents.h"
#include "platform/simkit/KitPrototypes.h"
#include "platform/simkit/Record.h"
#include "platform/simkit/Transform2D.h"
#include "platform/views/EntityView.h"
#include "platform/views/EntityViewUpdater.h"

namespace viewstest {

using namespace simkit;

#define VIEWS_TEST_GLOBALS_FIELDS(FIELD, ARRAY, GAP)      \
  FIELD(0, ::simkit::AssetRefMap, Map)                   \
  FIELD(8, ::simkit::FP, DeltaTime)                      \
  FIELD(16, ::simkit::NavMeshRegionMask, NavMeshRegions) \
  FIELD(24, ::simkit::RNGSession, RngSession)            \
  FIELD(40, ::simkit::FrameMetaData, FrameMetaData)      \
  FIELD(64, ::simkit::BitSet256, Systems)                \
  FIELD(96, ::simkit::PhysicsSceneSettings, PhysicsSettings)
struct Globals {
  SIMKIT_RECORD(Globals, VIEWS_TEST_GLOBALS_FIELDS, 328, 19)
};
SIMKIT_CHECK_LAYOUT(Globals);

struct Journal {
  std::vector<std::string> Lines;
  int32_t Serials = 0;  // views made so far
  std::string Take() {
    std::string joined;
    for (const auto& l : Lines) joined += (joined.empty() ? "" : " ") + l;
    Lines.clear();
    return joined;
  }
};

// "<tag>#<serial>.<call>", with the entity index for the notices ("Unit#1.Instantiated(3)").
class Recorder : public engine::Behaviour {
 public:
  Recorder(Journal& journal, std::string tag) : journal_(journal), tag_(std::move(tag)) {}
  int32_t Serial = 0;

 protected:
  void Awake() override {
    Serial = ++journal_.Serials;
    auto* view = GetComponent<views::EntityView>();
    view->EntityInstantiated.Add([this](views::EntityView& v) { add("Instantiated(" + std::to_string(v.EntityRef().Index) + ")"); });
    view->EntityDestroyed.Add([this](views::EntityView& v) { add("Destroyed(" + std::to_string(v.EntityRef().Index) + ")"); });
  }
  void OnEnable() override { add("OnEnable"); }
  void OnDisable() override { add("OnDisable"); }

 private:
  void add(const std::string& call) { journal_.Lines.push_back(tag_ + "#" + std::to_string(Serial) + "." + call); }
  Journal& journal_;
  std::string tag_;
};

inline std::shared_ptr<EntityPrototype> Prototype(const std::string& name, const std::string& viewTemplate,
                                                  ViewBindMode mode) {
  auto prototype = std::make_shared<EntityPrototype>();
  prototype->Path = "Resources/DB/" + name + "|EntityPrototype";
  prototype->Components.push_back(std::make_shared<Transform2D_Prototype>());
  auto view = std::make_shared<View_Prototype>();
  view->Template = viewTemplate;
  view->BindMode = mode;
  prototype->Components.push_back(view);
  return prototype;
}

class Scene {
 public:
  Scene() : app(Config()) {
    RegisterKitComponents();
    KitSettings settings;
    settings.EntityCapacity = 32;
    settings.DefaultComponentCapacity = 32;
    settings.HeapBytes = 4096;
    layout = std::make_shared<const FrameLayout>(settings, GlobalsLayoutFor<Globals>());
    AssetDB::Builder builder;
    for (auto p : {Prototype("Unit", "Prefabs/EntityViews/Unit", ViewBindMode::Predicted),
                   Prototype("Mine", "Prefabs/EntityViews/Mine", ViewBindMode::Predicted),
                   Prototype("Gate", "Prefabs/EntityViews/Gate", ViewBindMode::Verified),
                   Prototype("Ghost", "Prefabs/EntityViews/Missing", ViewBindMode::Predicted)}) {
      prototypes.push_back(p);
      builder.Add(p, "test");
    }
    context = std::make_unique<FrameContext>(layout, std::vector<std::unique_ptr<SystemBase>>{});
    context->Assets = builder.Build();
    verified = std::make_unique<Frame>(layout);
    predicted = std::make_unique<Frame>(layout);
    verified->SetContext(context.get());
    predicted->SetContext(context.get());
    for (const char* tag : {"Unit", "Mine", "Gate"}) {
      app.Resources().AddTemplate(std::string("Prefabs/EntityViews/") + tag, [this, tag](engine::GameObject& root) {
        root.AddComponent<views::EntityView>();
        root.AddComponent<Recorder>(journal, tag);
      });
    }
    updater = app.CreateObject("Views")->AddComponent<views::EntityViewUpdater>();
  }

  static engine::AppConfig Config() {
    engine::AppConfig config;
    config.Clock = std::make_shared<engine::ManualClock>();
    config.RandomSeed = 1;
    return config;
  }

  // An entity of the prototype at `position` in `frame`.
  EntityRef Create(Frame& frame, const std::string& prototype, FPVector2 position = {}) {
    const auto* p = context->Assets->FindAsset<EntityPrototype>("Resources/DB/" + prototype + "|EntityPrototype");
    const EntityRef e = CreateEntity(frame, *p);
    frame.Get<Transform2D>(e).Position = position;
    return e;
  }
  void Destroy(Frame& frame, EntityRef e) {
    frame.Destroy(e);
    frame.EndOfTick();
  }
  // What a session's verified tick does to the predicted frame: it starts again from the verified one.
  void Rollback() { predicted->CopyFrom(*verified); }
  void Refresh() {
    updater->Refresh(*verified, *predicted);
    app.Step(1.0 / 60);
  }

  Journal journal;  // before the App, which writes to it while its objects go
  engine::App app;
  std::shared_ptr<const FrameLayout> layout;
  std::vector<std::shared_ptr<EntityPrototype>> prototypes;
  std::unique_ptr<FrameContext> context;
  std::unique_ptr<Frame> verified;
  std::unique_ptr<Frame> predicted;
  views::EntityViewUpdater* updater = nullptr;
};

}  // namespace viewstest
