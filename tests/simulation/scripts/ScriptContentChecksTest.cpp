// The content checks the scripts and NPCs rely on, each shown failing on a bad file.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>

#include "simulation/content/ContentLoader.h"

namespace {

using Sim::Content::ContentFile;
using nlohmann::json;

// Hands out the real content directory, read on the first call and shared by every later call, so
// the many edited cases cost one disk read. Callers get a const reference and must copy the list
// before changing it.
const std::vector<ContentFile>& RealFiles() {
  static const std::vector<ContentFile> files = [] {
    auto read = Sim::Content::ReadContentDirectory(KROTHALS_CONTENT_DIR);
    // A throw here leaves the static uninitialised, so the next call tries the read again instead
    // of returning an empty list.
    if (!read) throw std::runtime_error(read.Error());
    return read.Value();
  }();
  return files;
}

// The real content with the JSON of the file whose name ends in `suffix` edited.
std::vector<ContentFile> Edited(const std::string& suffix, const std::function<void(json&)>& edit) {
  // The copy keeps each edit to its own case; the shared list stays as read from disk.
  std::vector<ContentFile> files = RealFiles();
  // The added slash makes `suffix` match a whole file name rather than the tail of a longer one.
  // The first match is taken.
  auto it = std::find_if(files.begin(), files.end(), [&](const ContentFile& f) { return f.Name.ends_with("/" + suffix); });
  // A renamed or missing content file stops the test with its name here, before `it` is
  // dereferenced.
  if (it == files.end()) throw std::runtime_error("no content file " + suffix);
  json document = json::parse(it->Text);
  edit(document);
  // The loader takes text, so the edited JSON is written back as a string. `Name` stays unchanged,
  // which lets the expected errors still name the edited file.
  it->Text = document.dump();
  return files;
}

// Loads the files and reduces the result to a string: empty for success, otherwise the loader's
// error.
std::string LoadError(const std::vector<ContentFile>& files) {
  auto db = Sim::Content::LoadContent(files, "content");
  return db ? "" : db.Error();
}

// Sets the field of every level and the buff duration of a skill event to `columns` columns,
// repeating the last one.
void Widen(json& fields, size_t columns) {
  for (auto& [name, value] : fields.items()) {
    // Scalars have no columns, and an empty array has no last value to repeat. Arrays that are
    // already long enough are left as they are: with `columns` 4, [0, 5] becomes [0, 5, 5, 5].
    if (!value.is_array() || value.empty()) continue;
    while (value.size() < columns) value.push_back(value.back());
  }
}

// The baseline for the edited cases: with the unedited content loading cleanly, an error in them
// comes from their edit.
TEST(ScriptContentChecksTest, TheRealContentPasses) { EXPECT_EQ(LoadError(RealFiles()), ""); }

TEST(ScriptContentChecksTest, EachFaultNamesItsFileAndField) {
  struct Case {
    const char* What;
    std::vector<ContentFile> Files;
    std::string Expected;  // the end of the error
  };
  // Each row breaks one file of an otherwise real content set. All edits run while this array is
  // built, so a throw in `Edited` ends the test before any row is checked. Where an array has
  // several values, the index matters: BuffDuration {0, 0} for the Marine skill must be reported
  // at [1], the Stun, not at [0].
  const Case cases[] = {
      {"attack event 0 empty", Edited("Skill10101.json", [](json& j) { j["fields"]["Event"] = {0, 10101}; }),
       "Tables/Skill10101.json: fields.Event[0]: 0 is no skill-event id; the Sharpshooter attack plays element 0"},
      {"no events for a pilot passive", Edited("Skill20102.json", [](json& j) { j["fields"]["Event"] = json::array(); }),
       "Tables/Skill20102.json: fields.Event: empty; the Medusa passive plays its element 0"},
      {"robot skill event negative", Edited("Skill10502.json", [](json& j) { j["fields"]["Event"] = {-1}; }),
       "Tables/Skill10502.json: fields.Event[0]: -1 is no skill-event id; the Marine skill plays element 0"},
      {"NPC skill without events", Edited("Skill30003.json", [](json& j) { j["fields"]["Event"] = {0}; }),
       "Tables/Skill30003.json: fields.Event[0]: 0 is no skill-event id; the NPC of Resources/DB/Tables/NPC row 9 "
       "plays element 0"},
      {"attack without projectile", Edited("Skill10201.json", [](json& j) { j["fields"]["Projectile"] = 0; }),
       "Tables/Skill10201.json: fields.Projectile: 0 names no projectile; the Cannoneer attack fires one"},
      {"pilot skill without projectile", Edited("Skill20601.json", [](json& j) { j["fields"]["Projectile"] = -3; }),
       "Tables/Skill20601.json: fields.Projectile: -3 names no projectile; the Succubus skill fires one"},
      {"boss without projectile", Edited("Skill30004.json", [](json& j) { j["fields"]["Projectile"] = 0; }),
       "Tables/Skill30004.json: fields.Projectile: 0 names no projectile; the NPC of Resources/DB/Tables/NPC row 11 "
       "fires one"},
      {"four effects in a bomb", Edited("SkillEvent20301.json",
                                        [](json& j) {
                                          // Widening comes first so the other non-empty array
                                          // fields also reach four columns; the next line then
                                          // replaces TypeID with four named effects, one over the
                                          // limit of 3.
                                          Widen(j["fields"], 4);
                                          j["fields"]["TypeID"] = {"Attack", "Knockback", "Stun", "Attack"};
                                        }),
       "Tables/SkillEvent20301.json: fields.TypeID: 4 effects; the shot of the Bomber skill holds at most 3"},
      {"endless stun of a robot skill", Edited("SkillEvent10502.json", [](json& j) { j["fields"]["BuffDuration"] = {0, 0}; }),
       "Tables/SkillEvent10502.json: fields.BuffDuration[1]: Stun of the Marine skill must last (above 0); only "
       "SniperSpecial, WerewolfSpecial and passives applied at creation may be endless"},
      {"endless Sharpshooter passive", Edited("SkillEvent10103.json", [](json& j) { j["fields"]["BuffDuration"] = {-1}; }),
       "Tables/SkillEvent10103.json: fields.BuffDuration[0]: Invincible of the Sharpshooter passive must last"},
      {"endless NPC buff", Edited("SkillEvent30003.json", [](json& j) { j["fields"]["BuffDuration"] = {0}; }),
       "Tables/SkillEvent30003.json: fields.BuffDuration[0]: ReduceDamage of the NPC of Resources/DB/Tables/NPC row 9 "
       "must last"},
      {"endless mark of a pilot skill", Edited("SkillEvent20601.json", [](json& j) { j["fields"]["BuffDuration"] = {0, 0}; }),
       "Tables/SkillEvent20601.json: fields.BuffDuration[1]: SuccubusSpecial of the Succubus skill must last"},
  };
  for (const Case& c : cases) {
    const std::string error = LoadError(c.Files);
    // The expected text may stand anywhere in the error. A load that wrongly succeeds gives an
    // empty error, which contains none of the expected texts and so fails too. EXPECT lets the
    // remaining rows run.
    EXPECT_NE(error.find(c.Expected), std::string::npos) << c.What << "\n  got: " << error << "\n want: " << c.Expected;
  }
}

// The accepting side of the same checks, guarding against rules that refuse too much.
TEST(ScriptContentChecksTest, WhatMayStayEndlessOrEmptyLoads) {
  // Several values here are refused above for another skill: Event {0} fails for Skill30003 but
  // loads for Skill10202, and Projectile 0 fails for Skill30004 but loads for Skill30003. The
  // checks therefore depend on who uses the skill, not on the value alone.
  const std::vector<ContentFile> cases[] = {
      // The Werewolf's stacks and the Sniper's scope may be endless.
      Edited("SkillEvent20501.json", [](json& j) { j["fields"]["BuffDuration"] = {0, -1}; }),
      Edited("SkillEvent10602.json", [](json& j) { j["fields"]["BuffDuration"] = {0}; }),
      // Passives applied at creation may be endless; the Cannoneer's charge plays no event.
      Edited("SkillEvent10303.json", [](json& j) { j["fields"]["BuffDuration"] = {0}; }),
      Edited("Skill10202.json", [](json& j) { j["fields"]["Event"] = {0}; }),
      // The shield NPC's skill fires nothing.
      Edited("Skill30003.json", [](json& j) { j["fields"]["Projectile"] = 0; }),
      // Three effects fit in a shot.
      Edited("SkillEvent10601.json",
             [](json& j) {
               // Three columns is the largest count a shot accepts; the four-effect case above
               // covers the first count refused.
               Widen(j["fields"], 3);
               j["fields"]["TypeID"] = {"Attack", "Knockback", "Attack"};
             }),
  };
  for (const auto& files : cases) EXPECT_EQ(LoadError(files), "");
}

}  // namespace
