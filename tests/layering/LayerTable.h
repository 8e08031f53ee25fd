#pragma once
// Which code folder may include which: the one table of the project's layering (DESIGN.md's
// "Dependencies"). A folder may include its own files and those of every folder it sits on,
// directly or through others. A new code folder (a folder of client/ or platform/) joins the table
// with the folders it sits on; until then the layering test refuses its files and includes of it.
#include <array>
#include <string_view>

namespace layering {

struct Layer {
  std::string_view Folder;  // from the source root: "app", "client/shell", "platform/ui", ...
  std::array<std::string_view, 6> SitsOn;  // the folders right below it; empty entries end the list
};

inline constexpr Layer kLayers[] = {
    // Programs: every client folder below them; only they see the window.
    {"app", {"client/lobby", "platform/window"}},
    // The client, top down: lobby -> match -> server -> shell. The shell sees no simulation.
    {"client/lobby", {"client/match"}},
    {"client/match", {"client/server", "platform/netplay", "platform/views"}},
    {"client/server", {"client/shell", "simulation", "platform/http"}},
    {"client/shell", {"platform/ui", "platform/render", "platform/audio", "platform/tween", "platform/services", "platform/nrbf"}},
    // The match sees only the simulation kit.
    {"simulation", {"platform/simkit"}},
    // Platform layers that join others.
    {"platform/window", {"platform/ui", "platform/render", "platform/audio", "platform/engine"}},
    {"platform/views", {"platform/simkit", "platform/engine"}},
    {"platform/netplay", {"platform/simkit", "platform/rooms"}},
    // The toolkits and the local services sit on the engine.
    {"platform/ui", {"platform/engine"}},
    {"platform/render", {"platform/engine"}},
    {"platform/audio", {"platform/engine"}},
    {"platform/tween", {"platform/engine"}},
    {"platform/services", {"platform/engine"}},
    // Standing alone.
    {"platform/engine", {}},
    {"platform/simkit", {}},
    {"platform/rooms", {}},
    {"platform/http", {}},
    {"platform/nrbf", {}},
};

}  // namespace layering
