#include "MatchSetupJson.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/RegularFile.h"
#include "platform/simkit/AssetId.h"
#include "platform/simkit/Utf8.h"

namespace MatchSetup {

namespace {

using nlohmann::json;

// Every reader returns an empty string on success, otherwise "<field>: <reason>".
using Error = std::string;

Error FieldError(std::string_view field, std::string_view reason) {
  return std::string(field) + ": " + std::string(reason);
}

std::string TypeName(const json& value) { return value.type_name(); }

// An integer JSON value within [min, max]; floats, booleans and integers out of range refused.
Error ReadInteger(const json& value, std::string_view field, int64_t min, int64_t max,
                  std::string_view rangeName, int64_t& out) {
  if (!value.is_number_integer()) {
    return FieldError(
        field, "expected an integer (" + std::string(rangeName) + "), got " + TypeName(value));
  }
  if (value.is_number_unsigned()) {
    const uint64_t u = value.get<uint64_t>();
    if (u > static_cast<uint64_t>(max)) {
      return FieldError(field,
                        std::to_string(u) + " is out of " + std::string(rangeName) + " range");
    }
    out = static_cast<int64_t>(u);
    return {};
  }
  const int64_t s = value.get<int64_t>();
  if (s < min || s > max) {
    return FieldError(field, std::to_string(s) + " is out of " + std::string(rangeName) + " range");
  }
  out = s;
  return {};
}

Error ReadInt32(const json& value, std::string_view field, int32_t& out) {
  int64_t wide = 0;
  Error error = ReadInteger(value, field, std::numeric_limits<int32_t>::min(),
                            std::numeric_limits<int32_t>::max(), "int32", wide);
  if (error.empty()) out = static_cast<int32_t>(wide);
  return error;
}

Error ReadFP(const json& value, std::string_view field, simkit::FP& out) {
  int64_t raw = 0;
  Error error = ReadInteger(value, field, std::numeric_limits<int64_t>::min(),
                            std::numeric_limits<int64_t>::max(), "raw FP, int64", raw);
  if (error.empty()) out = simkit::FP::FromRaw(raw);
  return error;
}

Error ReadVector(const json& value, std::string_view field, simkit::FPVector2& out) {
  if (!value.is_object()) {
    return FieldError(field, "expected an object {\"X\": raw, \"Y\": raw}, got " + TypeName(value));
  }
  for (const auto& [key, item] : value.items()) {
    if (key != "X" && key != "Y") return FieldError(field, "unknown key \"" + key + "\"");
  }
  simkit::FPVector2 result;
  for (const char* axis : {"X", "Y"}) {
    const std::string name = std::string(field) + "." + axis;
    auto it = value.find(axis);
    if (it == value.end()) return FieldError(name, "missing");
    Error error = ReadFP(*it, name, axis[0] == 'X' ? result.X : result.Y);
    if (!error.empty()) return error;
  }
  out = result;
  return {};
}

Error ReadString(const json& value, std::string_view field, std::optional<std::string>& out) {
  if (value.is_null()) {
    out.reset();
    return {};
  }
  if (!value.is_string()) {
    return FieldError(field, "expected a string or null, got " + TypeName(value));
  }
  const std::string& text = value.get_ref<const std::string&>();
  // Peers repair what they decode; only valid text reads back the same everywhere.
  if (simkit::SanitizeUtf8(text) != text) return FieldError(field, "is not valid UTF-8");
  if (text.size() > simkit::BitStream::MaxStringBytes) {
    return FieldError(field, "is " + std::to_string(text.size()) + " bytes, more than " +
                                 std::to_string(simkit::BitStream::MaxStringBytes));
  }
  out = text;
  return {};
}

Error ReadAssetPath(const json& value, std::string_view field, uint64_t& id) {
  if (value.is_null()) {
    id = 0;
    return {};
  }
  if (!value.is_string()) {
    return FieldError(field, "expected an asset path or null, got " + TypeName(value));
  }
  const std::string& path = value.get_ref<const std::string&>();
  std::optional<uint64_t> assetId = simkit::AssetIdOfPath(path);
  if (!assetId) return FieldError(field, "path \"" + path + "\" hashes to id 0");
  id = *assetId;
  return {};
}

template <class E>
struct EnumName {
  std::string_view Name;
  E Value;
};

constexpr EnumName<Sim::GameMode> kGameModes[] = {{"Tutorial", Sim::GameMode::Tutorial},
                                                  {"Solo", Sim::GameMode::Solo}};
constexpr EnumName<Sim::RobotType> kRobotTypes[] = {{"Sharpshooter", Sim::RobotType::Sharpshooter},
                                                    {"Cannoneer", Sim::RobotType::Cannoneer},
                                                    {"Guardian", Sim::RobotType::Guardian},
                                                    {"Speedster", Sim::RobotType::Speedster},
                                                    {"Marine", Sim::RobotType::Marine},
                                                    {"Sniper", Sim::RobotType::Sniper}};
constexpr EnumName<Sim::PilotType> kPilotTypes[] = {
    {"Medusa", Sim::PilotType::Medusa},     {"Frank", Sim::PilotType::Frank},
    {"Bomber", Sim::PilotType::Bomber},     {"Vampire", Sim::PilotType::Vampire},
    {"Werewolf", Sim::PilotType::Werewolf}, {"Succubus", Sim::PilotType::Succubus}};
constexpr EnumName<Sim::RankClass> kRankClasses[] = {{"Rookie", Sim::RankClass::Rookie},
                                                     {"Beginner", Sim::RankClass::Beginner},
                                                     {"Senior", Sim::RankClass::Senior}};

template <class E, size_t N>
std::string NameList(const EnumName<E> (&names)[N]) {
  std::string list;
  for (size_t i = 0; i < N; ++i) {
    if (i > 0) list += ", ";
    list += names[i].Name;
  }
  return list;
}

// A name from `names`, or a number; with `anyNumber` false the number must be one of the names'.
template <class E, size_t N>
Error ReadEnum(const json& value, std::string_view field, const EnumName<E> (&names)[N],
               bool anyNumber, E& out) {
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    for (const EnumName<E>& entry : names) {
      if (entry.Name == text) {
        out = entry.Value;
        return {};
      }
    }
    return FieldError(field,
                      "unknown name \"" + text + "\" (expected one of " + NameList(names) + ")");
  }
  if (!value.is_number_integer()) {
    return FieldError(field, "expected a name or an integer, got " + TypeName(value));
  }
  int32_t raw = 0;
  Error error = ReadInt32(value, field, raw);
  if (!error.empty()) return error;
  if (!anyNumber) {
    bool known = false;
    for (const EnumName<E>& entry : names)
      known = known || static_cast<int32_t>(entry.Value) == raw;
    if (!known) {
      return FieldError(field, std::to_string(raw) + " is not a value of " + NameList(names));
    }
  }
  out = static_cast<E>(raw);
  return {};
}

template <class T, class ReadElement>
Error ReadArray(const json& value, std::string_view field, std::vector<T>& out,
                ReadElement readElement) {
  if (!value.is_array()) return FieldError(field, "expected an array, got " + TypeName(value));
  std::vector<T> result(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    Error error =
        readElement(value[i], std::string(field) + "[" + std::to_string(i) + "]", result[i]);
    if (!error.empty()) return error;
  }
  out = std::move(result);
  return {};
}

// Calls the handler of each key of `object`; an unknown key is an error.
using FieldHandler = std::function<Error(const json&, const std::string&)>;
Error ReadFields(const json& object, std::string_view record,
                 std::initializer_list<std::pair<std::string_view, FieldHandler>> handlers) {
  if (!object.is_object()) {
    return FieldError(record, "expected a JSON object, got " + TypeName(object));
  }
  for (const auto& [key, value] : object.items()) {
    const FieldHandler* handler = nullptr;
    for (const auto& [name, h] : handlers) {
      if (name == key) handler = &h;
    }
    if (!handler) return FieldError(record, "unknown key \"" + key + "\"");
    Error error = (*handler)(value, key);
    if (!error.empty()) return error;
  }
  return {};
}

// Handlers that read one field into a record member.
FieldHandler Int32Field(int32_t& out) {
  return [&out](const json& v, const std::string& f) { return ReadInt32(v, f, out); };
}
FieldHandler AssetField(uint64_t& id) {
  return [&id](const json& v, const std::string& f) { return ReadAssetPath(v, f, id); };
}
FieldHandler StringField(std::optional<std::string>& out) {
  return [&out](const json& v, const std::string& f) { return ReadString(v, f, out); };
}
FieldHandler VectorField(simkit::FPVector2& out) {
  return [&out](const json& v, const std::string& f) { return ReadVector(v, f, out); };
}
template <class E, size_t N>
FieldHandler EnumField(const EnumName<E> (&names)[N], E& out) {
  return [&names, &out](const json& v, const std::string& f) {
    return ReadEnum(v, f, names, false, out);
  };
}
// Any int32, or a RankClass name.
FieldHandler RankClassField(int32_t& out) {
  return [&out](const json& v, const std::string& f) {
    Sim::RankClass rank{};
    Error error = ReadEnum(v, f, kRankClasses, true, rank);
    if (error.empty()) out = static_cast<int32_t>(rank);
    return error;
  };
}
template <class T, class ReadElement>
FieldHandler ArrayField(std::vector<T>& out, ReadElement readElement) {
  return [&out, readElement](const json& v, const std::string& f) {
    return ReadArray(v, f, out, readElement);
  };
}
Error ReadRobotType(const json& value, std::string_view field, Sim::RobotType& out) {
  return ReadEnum(value, field, kRobotTypes, false, out);
}
Error ReadPilotType(const json& value, std::string_view field, Sim::PilotType& out) {
  return ReadEnum(value, field, kPilotTypes, false, out);
}

template <class Array>
Error CheckBotArray(const Array& array, std::string_view field, int32_t count) {
  if (array.size() < static_cast<size_t>(count)) {
    return FieldError(field, "has " + std::to_string(array.size()) +
                                 " entries, fewer than AICount " + std::to_string(count));
  }
  return {};
}

// Without exceptions the DOM parser only says "discarded"; this run of the SAX parser over the
// same text picks up the reason (with its byte position).
class ParseErrorCatcher : public nlohmann::json_sax<json> {
 public:
  std::string message;
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& ex) override {
    message = ex.what();
    return false;
  }
};

template <class T>
simkit::Result<T> FromFile(const std::string& path,
                           simkit::Result<T> (*fromJson)(const nlohmann::json&)) {
  const toolinput::FileText file = toolinput::ReadRegularFile(path, MaxFileBytes);
  if (!file.Text) return simkit::Result<T>::Fail(file.Error);
  const std::string& text = *file.Text;

  // A record nests three levels; text nested far deeper is refused while it is read, so that the
  // tree never grows far beyond the text.
  constexpr int kMaxDepth = 16;
  struct TooDeep {};
  json parsed;
  try {
    parsed = json::parse(
        text,
        [](int depth, json::parse_event_t, json&) {
          if (depth > kMaxDepth) throw TooDeep{};
          return true;
        },
        /*allow_exceptions=*/false);
  } catch (const TooDeep&) {
    return simkit::Result<T>::Fail(path + ": nested deeper than " + std::to_string(kMaxDepth) + " arrays and objects");
  }
  if (parsed.is_discarded()) {
    ParseErrorCatcher catcher;
    json::sax_parse(text, &catcher);
    return simkit::Result<T>::Fail(path + ": not valid JSON: " + catcher.message);
  }
  simkit::Result<T> result = fromJson(parsed);
  if (!result) return simkit::Result<T>::Fail(path + ": " + result.Error());
  return result;
}

}  // namespace

simkit::Result<Sim::RuntimeConfig> RuntimeConfigFromJson(const nlohmann::json& json) {
  using Result = simkit::Result<Sim::RuntimeConfig>;
  Sim::RuntimeConfig config;
  const FieldHandler simulationConfig = [](const nlohmann::json& v, const std::string& f) {
    if (v.is_null()) return Error();
    return FieldError(f, "not supported yet: only null (none) is accepted");
  };
  Error error = ReadFields(json, "RuntimeConfig",
                           {
                               {"Seed", Int32Field(config.Seed)},
                               {"Map", AssetField(config.Map.Id)},
                               {"SimulationConfig", simulationConfig},
                               {"GameMode", EnumField(kGameModes, config.GameMode)},
                               {"RoomRankClass", RankClassField(config.RoomRankClass)},
                               {"AICount", Int32Field(config.AICount)},
                               {"AIName", ArrayField(config.AIName, ReadString)},
                               {"AIRobotType", ArrayField(config.AIRobotType, ReadRobotType)},
                               {"AIPilotType", ArrayField(config.AIPilotType, ReadPilotType)},
                               {"AIStartPosition", ArrayField(config.AIStartPosition, ReadVector)},
                           });
  if (!error.empty()) return Result::Fail(error);

  if (config.AICount < 0) {
    return Result::Fail(FieldError("AICount", std::to_string(config.AICount) + " is negative"));
  }
  for (const Error& e :
       {CheckBotArray(config.AIName, "AIName", config.AICount),
        CheckBotArray(config.AIRobotType, "AIRobotType", config.AICount),
        CheckBotArray(config.AIPilotType, "AIPilotType", config.AICount),
        CheckBotArray(config.AIStartPosition, "AIStartPosition", config.AICount)}) {
    if (!e.empty()) return Result::Fail(e);
  }
  Sim::RuntimeConfig copy = config;  // encoding truncates the arrays; the caller gets them whole
  simkit::Result<std::vector<uint8_t>> encoded = Sim::RuntimeConfig::ToByteArray(copy);
  if (!encoded) return Result::Fail(encoded.Error());
  return config;
}

simkit::Result<Sim::RuntimePlayer> RuntimePlayerFromJson(const nlohmann::json& json) {
  using Result = simkit::Result<Sim::RuntimePlayer>;
  Sim::RuntimePlayer player;
  Error error = ReadFields(json, "RuntimePlayer",
                           {
                               {"Name", StringField(player.Name)},
                               {"StartPosition", VectorField(player.StartPosition)},
                               {"RobotType", EnumField(kRobotTypes, player.RobotType)},
                               {"RobotLevel", Int32Field(player.RobotLevel)},
                               {"RobotSkin", Int32Field(player.RobotSkin)},
                               {"RobotTrophy", Int32Field(player.RobotTrophy)},
                               {"PilotType", EnumField(kPilotTypes, player.PilotType)},
                               {"PilotLevel", Int32Field(player.PilotLevel)},
                               {"PilotSkin", Int32Field(player.PilotSkin)},
                               {"PilotTrophy", Int32Field(player.PilotTrophy)},
                           });
  if (!error.empty()) return Result::Fail(error);
  simkit::Result<std::vector<uint8_t>> encoded = Sim::RuntimePlayer::ToByteArray(player);
  if (!encoded) return Result::Fail(encoded.Error());
  return player;
}

simkit::Result<Sim::RuntimeConfig> RuntimeConfigFromFile(const std::string& path) {
  return FromFile<Sim::RuntimeConfig>(path, &RuntimeConfigFromJson);
}

simkit::Result<Sim::RuntimePlayer> RuntimePlayerFromFile(const std::string& path) {
  return FromFile<Sim::RuntimePlayer>(path, &RuntimePlayerFromJson);
}

}  // namespace MatchSetup
