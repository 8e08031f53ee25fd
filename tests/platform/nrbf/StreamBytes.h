#pragma once
// Hand-written MS-NRBF streams for tests: records put together byte by byte.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace nrbftest {

class StreamBytes {
 public:
  StreamBytes& U8(uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  StreamBytes& I32(int32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    return *this;
  }
  StreamBytes& F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return I32(static_cast<int32_t>(bits));
  }
  // LengthPrefixedString.
  StreamBytes& Str(std::string_view s) {
    size_t n = s.size();
    do {
      uint8_t b = n & 0x7F;
      n >>= 7;
      if (n) b |= 0x80;
      bytes.push_back(b);
    } while (n);
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  StreamBytes& Header(int32_t root = 1) { return U8(0).I32(root).I32(-1).I32(1).I32(0); }
  StreamBytes& End() { return U8(11); }
  StreamBytes& String(int32_t id, std::string_view s) { return U8(6).I32(id).Str(s); }
  StreamBytes& Ref(int32_t id) { return U8(9).I32(id); }
  StreamBytes& Null() { return U8(10); }

  std::vector<uint8_t> bytes;
};

// The fixtures live in the repository (tests/fixtures/nrbf/); KROTHALS_FIXTURE_DIR is set by the build.
inline std::string FixtureDir() { return std::string(KROTHALS_FIXTURE_DIR) + "/nrbf/"; }

// A missing fixture is a failure of its own, never an empty stream handed to the reader.
inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("fixture not found: " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<uint8_t> ReadFixture(const std::string& name) {
  const std::string text = ReadText(FixtureDir() + name);
  return {text.begin(), text.end()};
}

inline const std::vector<std::string>& FixtureNames() {
  static const std::vector<std::string> names = {
      "UnitTable",   "PilotTable", "RobotTable", "UpgradeTable",         "TrophyLeagueTable", "KrothalPassTable",
      "ItemTable",   "ShopTable",  "QuestTable", "SkillLevelValueTable", "AINameTable",       "BoxInfoTable",
      "LanguageTable"};
  return names;
}

}  // namespace nrbftest
