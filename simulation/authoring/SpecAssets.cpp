#include "simulation/authoring/SpecAssets.h"

#include <string>

#include "simulation/specs/SpecPaths.h"

namespace Sim::Authoring {

using Content::JsonNode;
using Content::ObjectReader;
using Content::ReadValue;
using Content::Where;

namespace {

void RequireAboveZero(const Where& where, simkit::FP value) {
  if (value.RawValue <= 0) where.Fail("must be above 0");
}

void RequireAboveZero(const Where& where, int32_t value) {
  if (value <= 0) where.Fail(std::to_string(value) + " must be above 0");
}

void RequireNotNegative(const Where& where, simkit::FP value) {
  if (value.RawValue < 0) where.Fail("must not be negative");
}

void RequireRange(ObjectReader& reader, const char* minName, int32_t min, int32_t max) {
  if (min > max) reader.At(minName).Fail(std::to_string(min) + " is above the range's maximum " + std::to_string(max));
}

}  // namespace

template <>
void SpecAsset<BushGroupSpec>::Read(ObjectReader& fields) {
  Reset();
  fields.Finish();
}

template <>
void SpecAsset<RobotSpec>::Read(ObjectReader& fields) {
  Reset();
  RobotSpec& s = *Settings;
  fields.Read("HP", s.HP);
  fields.Read("HP_Lv", s.HP_Lv);
  fields.Read("MoveSpeed", s.MoveSpeed);
  fields.Read("MainSkill", s.MainSkill);
  fields.Read("SubSkill", s.SubSkill);
  fields.Read("PassiveSkill", s.PassiveSkill);
  fields.Read("PrefabName", s.PrefabName);
  fields.Read("DefaultTexture", s.DefaultTexture);
  fields.Finish();
  // A robot with no hit points is dead as it spawns; a negative speed walks it backward.
  RequireAboveZero(fields.At("HP"), s.HP);
  RequireNotNegative(fields.At("MoveSpeed"), s.MoveSpeed);
  for (auto [name, id] : {std::pair{"MainSkill", s.MainSkill}, {"SubSkill", s.SubSkill}, {"PassiveSkill", s.PassiveSkill}})
    fields.At(name).Refer<SkillSpec>(SpecPaths::Skill(id), "SkillSpec");
}

template <>
void SpecAsset<PilotSpec>::Read(ObjectReader& fields) {
  Reset();
  PilotSpec& s = *Settings;
  fields.Read("KrothalSkill", s.KrothalSkill);
  fields.Read("PassiveSkill1", s.PassiveSkill1);
  fields.Read("PassiveSkill2", s.PassiveSkill2);
  fields.Read("PrefabName", s.PrefabName);
  fields.Read("DefaultSkin", s.DefaultSkin);
  fields.Finish();
  for (auto [name, id] : {std::pair{"KrothalSkill", s.KrothalSkill}, {"PassiveSkill1", s.PassiveSkill1},
                          {"PassiveSkill2", s.PassiveSkill2}})
    fields.At(name).Refer<SkillSpec>(SpecPaths::Skill(id), "SkillSpec");
}

template <>
void SpecAsset<SkillSpec>::Read(ObjectReader& fields) {
  Reset();
  SkillSpec& s = *Settings;
  fields.Read("ActType", s.ActType);
  fields.Read("Targeting", s.Targeting);
  fields.Read("UnderwaterAct", s.UnderwaterAct);
  fields.Read("Cooldown", s.Cooldown);
  fields.Read("MarkerType", s.MarkerType);
  fields.Read("MarkerSize", s.MarkerSize);
  fields.Read("DistanceMin", s.DistanceMin);
  fields.Read("DistanceMax", s.DistanceMax);
  fields.Read("Projectile", s.Projectile);
  fields.Read("Event", s.Event);
  fields.Finish();
  // Ids of 0 or less are empty slots: a skill that fires nothing, an event list's unused entry.
  if (s.Projectile > 0) fields.At("Projectile").Refer<ProjectileSpec>(SpecPaths::Projectile(s.Projectile), "ProjectileSpec");
  for (size_t i = 0; i < s.Event.size(); ++i) {
    if (s.Event[i] > 0) fields.At("Event").Index(i).Refer<SkillEventSpec>(SpecPaths::SkillEvent(s.Event[i]), "SkillEventSpec");
  }
}

template <>
void SpecAsset<SkillEventSpec>::Read(ObjectReader& fields) {
  Reset();
  SkillEventSpec& s = *Settings;
  fields.Read("TypeID", s.TypeID);
  for (int level = 1; level <= SkillEventSpec::MaxLevel; ++level)
    fields.Read(SkillEventSpec::ValueLevelFieldName(level), s.ValueLevels[static_cast<size_t>(level - 1)]);
  fields.Read("BuffDuration", s.BuffDuration);
  fields.Finish();
  // One column per effect: every list as long as TypeID.
  auto check = [&](const std::string& name, size_t size) {
    if (size != s.TypeID.size())
      fields.At(name).Fail(std::to_string(size) + " values, TypeID has " + std::to_string(s.TypeID.size()));
  };
  for (int level = 1; level <= SkillEventSpec::MaxLevel; ++level)
    check(SkillEventSpec::ValueLevelFieldName(level), s.ValueLevels[static_cast<size_t>(level - 1)].size());
  check("BuffDuration", s.BuffDuration.size());
}

template <>
void SpecAsset<ProjectileSpec>::Read(ObjectReader& fields) {
  Reset();
  ProjectileSpec& s = *Settings;
  fields.Read("PrefabName", s.PrefabName);
  fields.Read("Type", s.Type);
  fields.Read("LifeTime", s.LifeTime);
  fields.Read("Speed", s.Speed);
  fields.Read("Size", s.Size);
  fields.Read("PenetrateType", s.PenetrateType);
  fields.Finish();
  // Flight times and offsets are divided by these.
  RequireAboveZero(fields.At("LifeTime"), s.LifeTime);
  RequireAboveZero(fields.At("Speed"), s.Speed);
}

namespace {

void ReadNPCItem(const JsonNode& node, const Where& where, NPCSpec::Item& item) {
  ObjectReader r(node, where);
  r.Read("type", item.type);
  r.Read("HP", item.HP);
  r.Read("MoveSpeed", item.MoveSpeed);
  r.Read("PatrolRange", item.PatrolRange);
  r.Read("SearchRange", item.SearchRange);
  r.Read("ChaseRange", item.ChaseRange);
  r.Read("ActiveSkill", item.ActiveSkill);
  r.Read("RobotPowerLv_min", item.RobotPowerLv_min);
  r.Read("RobotPowerLv_max", item.RobotPowerLv_max);
  r.Read("PilotPowerLv_min", item.PilotPowerLv_min);
  r.Read("PilotPowerLv_max", item.PilotPowerLv_max);
  r.Read("ShieldLv_min", item.ShieldLv_min);
  r.Read("ShieldLv_max", item.ShieldLv_max);
  r.Finish();
  RequireAboveZero(r.At("HP"), item.HP);
  RequireNotNegative(r.At("MoveSpeed"), item.MoveSpeed);
  RequireRange(r, "RobotPowerLv_min", item.RobotPowerLv_min, item.RobotPowerLv_max);
  RequireRange(r, "PilotPowerLv_min", item.PilotPowerLv_min, item.PilotPowerLv_max);
  RequireRange(r, "ShieldLv_min", item.ShieldLv_min, item.ShieldLv_max);
  r.At("ActiveSkill").Refer<SkillSpec>(SpecPaths::Skill(item.ActiveSkill), "SkillSpec");
}

void ReadPositionData(const JsonNode& node, const Where& where, RailwayPositionSpec::PositionData& data) {
  ObjectReader r(node, where);
  r.Read("Position", data.Position);
  r.Read("Length", data.Length);
  r.Finish();
  // A car's advance is divided by the segment's length.
  RequireAboveZero(r.At("Length"), data.Length);
}

template <class T, class ReadElement>
void ReadList(ObjectReader& fields, const char* name, std::vector<T>& out, ReadElement read) {
  const JsonNode& node = fields.Required(name);
  const Where where = fields.At(name);
  if (node.Type != JsonNode::Kind::Array) where.Fail("expected an array, got " + std::string(node.KindName()));
  out.assign(node.Elements.size(), T{});
  for (size_t i = 0; i < node.Elements.size(); ++i) read(node.Elements[i], where.Index(i), out[i]);
}

}  // namespace

template <>
void SpecAsset<NPCSpec>::Read(ObjectReader& fields) {
  Reset();
  ReadList(fields, "Items", Settings->Items, ReadNPCItem);
  fields.Finish();
}

template <>
void SpecAsset<SpawnPositionSpec>::Read(ObjectReader& fields) {
  Reset();
  SpawnPositionSpec& s = *Settings;
  fields.Read("PlayerPositions", s.PlayerPositions);
  fields.Read("NPCPositions", s.NPCPositions);
  fields.Read("NPCRotations", s.NPCRotations);
  fields.Read("RobotPowerLevel1Positions", s.RobotPowerLevel1Positions);
  fields.Read("RobotPowerLevel2Positions", s.RobotPowerLevel2Positions);
  fields.Read("RobotPowerLevel3Positions", s.RobotPowerLevel3Positions);
  fields.Read("PilotPowerLevel1Positions", s.PilotPowerLevel1Positions);
  fields.Read("PilotPowerLevel2Positions", s.PilotPowerLevel2Positions);
  fields.Read("PilotPowerLevel3Positions", s.PilotPowerLevel3Positions);
  fields.Read("ShieldLevel1Positions", s.ShieldLevel1Positions);
  fields.Read("ShieldLevel2Positions", s.ShieldLevel2Positions);
  fields.Read("ShieldLevel3Positions", s.ShieldLevel3Positions);
  fields.Finish();
}

template <>
void SpecAsset<RailwayPositionSpec>::Read(ObjectReader& fields) {
  Reset();
  ReadList(fields, "PositionDatas", Settings->PositionDatas, ReadPositionData);
  fields.Finish();
}

}  // namespace Sim::Authoring
