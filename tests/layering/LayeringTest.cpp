// Every include of the code folders points down the layers of LayerTable.h. The build cannot tell:
// every target has the source root on its include path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "IncludeRules.h"

namespace fs = std::filesystem;
using namespace layering;

namespace {

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

std::vector<SourceFile> ReadCodeFolders(const fs::path& root) {
  static const std::set<std::string> kSourceExtensions = {".h", ".hpp", ".cpp", ".cc", ".inl", ".ipp"};
  std::vector<SourceFile> files;
  for (std::string_view folder : kCodeFolders) {
    if (!fs::is_directory(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      if (!entry.is_regular_file() || !kSourceExtensions.contains(entry.path().extension().string())) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      files.push_back({fs::relative(entry.path(), root).generic_string(), text.str()});
    }
  }
  return files;
}

TEST(LayeringTest, EveryIncludeOfTheCodeFoldersPointsDown) {
  const fs::path root = KROTHALS_SOURCE_DIR;
  const auto files = ReadCodeFolders(root);
  ASSERT_GT(files.size(), 100u) << "no code found under " << root;
  const auto faults = CheckIncludes(kLayers, files, [&](const std::string& path) { return fs::is_regular_file(root / path); });
  EXPECT_TRUE(faults.empty()) << Joined(faults);
}

TEST(LayeringTest, TheTableIsALayering) { EXPECT_EQ(Joined(CheckTable(kLayers)), ""); }

struct Case {
  const char* Name;
  std::string Path;
  std::string Text;
  std::string Fault;  // empty: none
};

TEST(LayeringTest, IncludesAreCheckedAgainstTheTable) {
  const std::set<std::string> tree = {"platform/simkit/FP.h", "platform/simkit/Frame.h", "simulation/model/Frame.h",
                                      "client/server/UserData.h", "platform/engine/App.h", "tests/support/Hex.h"};
  const FileExists exists = [&](const std::string& path) { return tree.contains(path); };
  const Case cases[] = {
      {"down, directly", "simulation/systems/X.cpp", "#include \"platform/simkit/FP.h\"\n", ""},
      {"down, through other folders", "app/krothals_match.cpp", "#include <vector>\n#include \"platform/simkit/FP.h\"\n", ""},
      {"beside the file", "platform/simkit/Frame.cpp", "#include \"FP.h\"\n", ""},
      {"up by a relative path", "platform/simkit/Frame.cpp", "#include \"../../simulation/model/Frame.h\"\n",
       "platform/simkit/Frame.cpp:1: #include \"../../simulation/model/Frame.h\": platform/simkit may not include "
       "simulation: platform/simkit stands alone"},
      {"up", "simulation/model/Globals.h", "// layers\n  #  include \"client/server/UserData.h\" // up\n",
       "simulation/model/Globals.h:2: #include \"client/server/UserData.h\": simulation may not include client/server: "
       "simulation sits on platform/simkit (and what they sit on)"},
      {"the shell sees no simulation", "client/shell/Screen.cpp", "#include \"simulation/model/Frame.h\"\n",
       "client/shell/Screen.cpp:1: #include \"simulation/model/Frame.h\": client/shell may not include simulation: "
       "client/shell sits on platform/audio, platform/nrbf, platform/render, platform/services, platform/tween, "
       "platform/ui (and what they sit on)"},
      {"across", "platform/rooms/Client.cpp", "#include \"platform/engine/App.h\"\n",
       "platform/rooms/Client.cpp:1: #include \"platform/engine/App.h\": platform/rooms may not include "
       "platform/engine: platform/rooms stands alone"},
      {"only the programs see the window", "client/match/View.cpp", "#include \"platform/window/Window.h\"\n",
       "client/match/View.cpp:1: #include \"platform/window/Window.h\": client/match may not include platform/window: "
       "client/match sits on client/server, platform/netplay, platform/views (and what they sit on)"},
      {"the programs see the window", "app/krothals_client/main.cpp", "#include \"platform/window/Window.h\"\n", ""},
      {"into tests", "client/server/UserData.cpp", "#include \"tests/support/Hex.h\"\n",
       "client/server/UserData.cpp:1: #include \"tests/support/Hex.h\": code includes nothing from tests/, only from "
       "the code folders"},
      {"out of the root", "app/x.cpp", "#include \"../../elsewhere/y.h\"\n",
       "app/x.cpp:1: #include \"../../elsewhere/y.h\": reaches out of the source root"},
      {"a file in a new folder", "platform/gadgets/Gadget.cpp", "#include \"platform/simkit/FP.h\"\n",
       "platform/gadgets/Gadget.cpp: the folder platform/gadgets is not in the layer table "
       "(tests/layering/LayerTable.h): add it with the folders it sits on"},
      {"an include of a new folder", "app/x.cpp", "#include \"client/gadgets/Gadget.h\"\n",
       "app/x.cpp:1: #include \"client/gadgets/Gadget.h\": the folder client/gadgets is not in the layer table "
       "(tests/layering/LayerTable.h): add it with the folders it sits on"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto faults = CheckIncludes(kLayers, {{c.Path, c.Text}}, exists);
    EXPECT_EQ(Joined(faults), c.Fault.empty() ? "" : c.Fault + "\n");
  }
}

TEST(LayeringTest, ATableThatIsNoLayeringIsRefused) {
  const Layer cycle[] = {{"a", {"b"}}, {"b", {"a"}}, {"b", {}}, {"c", {"d"}}};
  EXPECT_EQ(Joined(CheckTable(cycle)),
            "b has two rows\n"
            "a sits on itself through the folders below it\n"
            "b sits on itself through the folders below it\n"
            "c sits on d, which has no row\n");
}

}  // namespace
