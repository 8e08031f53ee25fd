// Every tool refuses bad input the same way: exit 2 (1 where the README says so) with one line on
// stderr that names the input, within 10 s, and (in the plain build) within 200 MB of peak resident
// memory. A directory, /dev/zero, a FIFO, a huge number and a hostile set-up are inputs too.
//
// Each case runs the tool as a child process with no stdin and its stdout dropped; the child's
// peak resident size comes from wait4. In the plain build the child also runs under an address-space
// limit, so that a case that regresses into runaway memory fails fast instead of swapping.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/simkit/Replay.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTimeLimitSeconds = 10;
constexpr long kPeakResidentLimitKb = 200 * 1024;
constexpr rlim_t kAddressSpaceLimit = rlim_t{4} << 30;  // plain build only: far above the 200 MB

struct Outcome {
  int ExitCode = -1;  // -1 when killed by a signal
  int Signal = 0;
  bool TimedOut = false;
  std::string Stderr;
  long PeakResidentKb = 0;
  double Seconds = 0;
};

// Runs `program` with `args`; kills it after the time limit.
Outcome RunTool(const std::string& program, const std::vector<std::string>& args) {
  Outcome out;
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe";
    return out;
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(pipeFds[1], STDERR_FILENO);
#ifndef KROTHALS_SANITIZED
    const rlimit limit{kAddressSpaceLimit, kAddressSpaceLimit};
    setrlimit(RLIMIT_AS, &limit);
#endif
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  // The child's exit is watched through a pidfd, so a child that closes stderr and hangs is
  // still caught by the time limit.
  const int pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  const auto deadline = start + std::chrono::seconds(kTimeLimitSeconds);
  bool pipeOpen = true, exited = false;
  while (!exited) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      out.TimedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    pollfd fds[2] = {{pipeOpen ? pipeFds[0] : -1, POLLIN, 0}, {pidFd, POLLIN, 0}};
    if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    if (pipeOpen && (fds[0].revents & (POLLIN | POLLHUP))) {
      char buffer[4096];
      const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
      if (n > 0 && out.Stderr.size() < (1u << 20)) out.Stderr.append(buffer, static_cast<size_t>(n));
      if (n <= 0) pipeOpen = false;
    }
    if (fds[1].revents & POLLIN) exited = true;
  }
  // Whatever is left in the pipe once the child has gone.
  for (char buffer[4096]; pipeOpen;) {
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    if (out.Stderr.size() < (1u << 20)) out.Stderr.append(buffer, static_cast<size_t>(n));
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  out.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  close(pipeFds[0]);
  if (pidFd >= 0) close(pidFd);
  out.PeakResidentKb = usage.ru_maxrss;
  if (WIFEXITED(status)) out.ExitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) out.Signal = WTERMSIG(status);
  return out;
}

// A scratch folder with the inputs the cases name.
class Inputs {
 public:
  Inputs() {
    root_ = fs::temp_directory_path() / ("krothals_bad_input_" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "folder");
  }
  ~Inputs() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  std::string Path(const std::string& name) const { return (root_ / name).string(); }
  std::string Folder() const { return Path("folder"); }
  std::string Write(const std::string& name, const std::string& text) const {
    const std::string path = Path(name);
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string Fifo(const std::string& name) const {
    const std::string path = Path(name);
    mkfifo(path.c_str(), 0600);
    return path;
  }
  // A copy of the data tables' JSON sources, `edit` applied to the text of `file`.
  std::string Tables(const std::string& name, const std::string& file,
                     const std::function<void(std::string&)>& edit) const {
    const fs::path dir = root_ / name;
    fs::create_directories(dir);
    for (const auto& entry : fs::directory_iterator(KROTHALS_TABLES_SOURCE_DIR))
      if (entry.path().extension() == ".json") fs::copy_file(entry.path(), dir / entry.path().filename());
    if (file.empty()) return dir.string();
    std::ifstream in(dir / file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    edit(text);
    std::ofstream(dir / file, std::ios::binary | std::ios::trunc) << text;
    return dir.string();
  }

 private:
  fs::path root_;
};

const Inputs& Files() {
  static const Inputs inputs;
  return inputs;
}

// A replay whose set-up record is zero bytes long, over the content that krothals-match loads
// (its hash taken from a replay the tool records).
std::string EmptySetupReplay() {
  const std::string recorded = Files().Path("recorded.replay");
  const Outcome made = RunTool(KROTHALS_MATCH_BIN, {"--ticks", "1", "--replay-out", recorded});
  EXPECT_EQ(made.ExitCode, 0) << made.Stderr;
  std::ifstream in(recorded, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  simkit::Replay replay;
  replay.TickLengthRaw = 1092;
  replay.PlayerCount = 1;
  // The content hash sits after the magic, version, tick length, player count and interval.
  for (int i = 0; i < 8 && bytes.size() >= 32; ++i) replay.ContentHash |= uint64_t{bytes[24 + static_cast<size_t>(i)]} << (8 * i);
  replay.TickCount = 0;
  const std::vector<uint8_t> written = replay.ToBytes();
  return Files().Write("empty_setup.replay", std::string(written.begin(), written.end()));
}

struct Case {
  std::string Name;
  std::string Program;
  std::function<std::vector<std::string>()> Args;  // made when the case runs (files in the scratch folder)
  std::string Names;                               // the part of the line that names the input
  int ExitCode = 2;
};

std::vector<std::string> A(std::initializer_list<std::string> args) { return args; }

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = [] {
    const std::string match = KROTHALS_MATCH_BIN, tables = KROTHALS_TABLES_BIN, client = KROTHALS_CLIENT_BIN,
                      devserver = KROTHALS_DEVSERVER_BIN, relay = KROTHALS_RELAY_BIN;
    const Inputs& f = Files();
    const std::string fixture = std::string(KROTHALS_FIXTURE_DIR) + "/nrbf/RobotTable";
    std::vector<Case> c = {
        // krothals-match: numbers in plain ranges, whatever their size.
        {"MatchDtRawHuge", match, [] { return A({"--dt-raw", "9223372036854775807", "--ticks", "10"}); },
         "--dt-raw: 9223372036854775807 is out of range 546 to 65536"},
        {"MatchDtRawBelow", match, [] { return A({"--dt-raw", "545"}); }, "--dt-raw: 545 is out of range 546 to 65536"},
        {"MatchDtRawAbove", match, [] { return A({"--dt-raw", "65537"}); }, "--dt-raw: 65537 is out of range"},
        {"MatchDtRawZero", match, [] { return A({"--dt-raw", "0"}); }, "--dt-raw: 0 is out of range"},
        {"MatchTicksHuge", match, [] { return A({"--ticks", "99999999999999999999"}); },
         "--ticks: 99999999999999999999 is out of range 0 to 2147483647"},
        {"MatchTicksNegative", match, [] { return A({"--ticks", "-1"}); }, "--ticks: -1 is out of range 0 to 2147483647"},
        {"MatchTicksFraction", match, [] { return A({"--ticks", "1.5"}); }, "--ticks: \"1.5\" is not a whole number"},
        {"MatchSeedPastInt32", match, [] { return A({"--seed", "2147483648"}); },
         "--seed: 2147483648 is out of range -2147483648 to 2147483647"},
        {"MatchBotsAbove", match, [] { return A({"--bots", "11"}); }, "--bots: 11 is out of range 0 to 10"},
        {"MatchBotsNegative", match, [] { return A({"--bots", "-1"}); }, "--bots: -1 is out of range 0 to 10"},
        {"MatchPlayersAbove", match, [] { return A({"--players", "23"}); }, "--players: 23 is out of range 0 to 22"},
        {"MatchPeersZero", match, [] { return A({"--peers", "0"}); }, "--peers: 0 is out of range 1 to 22"},
        {"MatchLatencyNegative", match, [] { return A({"--peers", "2", "--latency-ticks", "-1"}); },
         "--latency-ticks: -1 is out of range 0 to 599"},
        {"MatchLatencyHuge", match, [] { return A({"--peers", "2", "--latency-ticks", "1000000000000"}); },
         "--latency-ticks: 1000000000000 is out of range 0 to 599"},
        {"MatchDropOne", match, [] { return A({"--peers", "2", "--drop", "1"}); }, "--drop: 1 is out of range 0 to below 1"},
        {"MatchDropNaN", match, [] { return A({"--peers", "2", "--drop", "nan"}); }, "--drop: nan is out of range"},
        {"MatchUnknownFlag", match, [] { return A({"--frob"}); }, "--frob"},
        // krothals-match --replay-in: only regular files, lengths bounded by the file.
        {"MatchReplayDirectory", match, [&f] { return A({"--replay-in", f.Folder()}); },
         "replay " + f.Folder() + ": not a regular file"},
        {"MatchReplayDevZero", match, [] { return A({"--replay-in", "/dev/zero"}); }, "replay /dev/zero: not a regular file"},
        {"MatchReplayFifo", match, [&f] { return A({"--replay-in", f.Fifo("replay.fifo")}); },
         "replay " + f.Path("replay.fifo") + ": not a regular file"},
        {"MatchReplayMissing", match, [&f] { return A({"--replay-in", f.Path("none.replay")}); },
         "replay " + f.Path("none.replay") + ": cannot open file"},
        {"MatchReplayGarbage", match, [&f] { return A({"--replay-in", f.Write("garbage.replay", std::string(100, 'x'))}); },
         "replay " + f.Path("garbage.replay") + ": replay: not a replay file"},
        {"MatchReplayEmptySetUp", match, [] { return A({"--replay-in", EmptySetupReplay()}); },
         "replay " + f.Path("empty_setup.replay") + ": replay: set-up record"},
        {"MatchReplayWithDumpSetup", match, [&f] { return A({"--replay-in", f.Path("any.replay"), "--dump-setup"}); },
         "--dump-setup cannot be combined with --replay-in"},
        {"MatchReplayWithIdle", match, [&f] { return A({"--replay-in", f.Path("any.replay"), "--idle"}); },
         "--idle cannot be combined with --replay-in"},
        // krothals-match set-ups that no match can start from.
        {"MatchConfigEmpty", match, [&f] { return A({"--config", f.Write("empty.json", "{}"), "--ticks", "1"}); },
         f.Path("empty.json") + ": Map: none; a match needs a map"},
        {"MatchConfigSpeedsterBot", match,
         [&f] {
           return A({"--config",
                     f.Write("speedster_bot.json",
                             R"({"Map": "Resources/DB/Map1", "GameMode": "Solo", "AICount": 1, "AIName": ["S"],
                                 "AIRobotType": ["Speedster"], "AIPilotType": ["Medusa"], "AIStartPosition": [{"X": 0, "Y": 0}]})"),
                     "--ticks", "1"});
         },
         f.Path("speedster_bot.json") + ": AIRobotType[0]: Speedster (104) has no script"},
        {"MatchPlayerSpeedster", match,
         [&f] { return A({"--player", f.Write("speedster.json", R"({"RobotType": "Speedster"})"), "--ticks", "1"}); },
         f.Path("speedster.json") + ": RobotType: Speedster (104) has no script"},
        {"MatchPlayerNestedDeep", match,
         [&f] {
           const std::string deep = "{\"RobotType\": " + std::string(1 << 20, '[') + std::string(1 << 20, ']') + "}";
           return A({"--player", f.Write("deep_player.json", deep), "--ticks", "1"});
         },
         f.Path("deep_player.json") + ": nested deeper than 16 arrays and objects"},
        {"MatchConfigDirectory", match, [&f] { return A({"--config", f.Folder()}); }, f.Folder() + ": not a regular file"},
        {"MatchConfigDevZero", match, [] { return A({"--config", "/dev/zero"}); }, "/dev/zero: not a regular file"},
        {"MatchPlayerFifo", match, [&f] { return A({"--player", f.Fifo("player.fifo")}); },
         f.Path("player.fifo") + ": not a regular file"},
        {"MatchContentNestedDeep", match,
         [&f] {
           f.Write("deep/Resources/a.json", std::string(1 << 20, '[') + std::string(1 << 20, ']'));
           return A({"--content", f.Path("deep"), "--ticks", "1"});
         },
         f.Path("deep/Resources/a.json") + ": (file): nested deeper than 64"},
        {"MatchContentDevZero", match, [] { return A({"--content", "/dev/zero"}); }, "/dev/zero: Resources: no such folder"},
        // krothals-tables.
        {"TablesDumpDirectory", tables, [&f] { return A({"dump", f.Folder()}); }, f.Folder() + ": not a regular file"},
        {"TablesTimeDirectory", tables, [&f] { return A({"time", f.Folder()}); }, f.Folder() + ": not a regular file"},
        {"TablesBuildFromDirectory", tables,
         [&f] { return A({"build", "--table", "RobotTable", f.Folder(), f.Path("out.bin")}); },
         f.Folder() + ": not a regular file"},
        {"TablesBuildNestedDeep", tables,
         [&f] {
           return A({"build", "--table", "RobotTable",
                     f.Write("deep.json", std::string(1 << 20, '[') + std::string(1 << 20, ']')), f.Path("out.bin")});
         },
         f.Path("deep.json") + ": nested deeper than 16 arrays and objects"},
        {"TablesDumpDevZero", tables, [] { return A({"dump", "/dev/zero"}); }, "/dev/zero: not a regular file"},
        {"TablesDumpFifo", tables, [&f] { return A({"dump", f.Fifo("table.fifo")}); },
         f.Path("table.fifo") + ": not a regular file"},
        {"TablesTimeRepeatZero", tables, [fixture] { return A({"time", "--repeat", "0", fixture}); },
         "--repeat: 0 is out of range 1 to 100000"},
        {"TablesTimeRepeatHuge", tables, [fixture] { return A({"time", "--repeat", "99999999999999", fixture}); },
         "--repeat: 99999999999999 is out of range 1 to 100000"},
        {"TablesNoSubcommand", tables, [] { return A({}); }, "a subcommand is needed: dump, build or time"},
        {"TablesUnknownSubcommand", tables, [] { return A({"frobnicate"}); }, "frobnicate"},
        // krothals-client.
        {"ClientUnknownFlag", client, [] { return A({"--frob"}); }, "--frob"},
        {"ClientFramesNegative", client, [] { return A({"--frames", "-1"}); },
         "--frames: -1 is out of range 0 to 9223372036854775807"},
        {"ClientFramesWord", client, [] { return A({"--frames", "many"}); }, "--frames: \"many\" is not a whole number"},
        // krothals-devserver and its tables' sources.
        {"DevserverUnknownFlag", devserver, [] { return A({"--frob"}); }, "--frob"},
        {"DevserverTablesMissing", devserver, [&f] { return A({"--tables", f.Path("no_tables")}); },
         f.Path("no_tables") + "/UnitTable.json: cannot open file"},
        {"DevserverTablesTruncated", devserver,
         [&f] { return A({"--tables", f.Tables("truncated", "ShopTable.json", [](std::string& t) { t.resize(t.size() / 2); })}); },
         f.Path("truncated") + "/ShopTable.json: not valid JSON"},
        {"DevserverTablesGarbage", devserver,
         [&f] { return A({"--tables", f.Tables("garbage", "ItemTable.json", [](std::string& t) { t = "\x01\x02 not json"; })}); },
         f.Path("garbage") + "/ItemTable.json: not valid JSON"},
        {"DevserverTablesDirectory", devserver,
         [&f] {
           const std::string dir = f.Tables("directory", "", {});
           fs::remove(fs::path(dir) / "QuestTable.json");
           fs::create_directory(fs::path(dir) / "QuestTable.json");
           return A({"--tables", dir});
         },
         f.Path("directory") + "/QuestTable.json: not a regular file"},
        {"DevserverTablesNestedDeep", devserver,
         [&f] {
           return A({"--tables", f.Tables("nested", "BoxInfoTable.json", [](std::string& t) {
                       t = std::string(1 << 20, '[') + std::string(1 << 20, ']');
                     })});
         },
         f.Path("nested") + "/BoxInfoTable.json: nested deeper than 16"},
        {"DevserverTablesUnknownMember", devserver,
         [&f] {
           return A({"--tables", f.Tables("unknown_member", "UnitTable.json", [](std::string& t) {
                       t.replace(t.find('{'), 1, "{\"Colour\": 3, ");
                     })});
         },
         f.Path("unknown_member") + "/UnitTable.json: pair 0 (key "},
        // krothals-relay and its token file.
        {"RelayNoPort", relay, [] { return A({"--insecure-dev"}); }, "--port is required"},
        {"RelayPortAbove", relay, [] { return A({"--port", "65536", "--insecure-dev"}); },
         "--port: 65536 is out of range 0 to 65535"},
        {"RelayPortHuge", relay, [] { return A({"--port", "99999999999999999999", "--insecure-dev"}); },
         "--port: 99999999999999999999 is out of range"},
        {"RelayMaxRoomsZero", relay, [] { return A({"--port", "0", "--max-rooms", "0", "--insecure-dev"}); },
         "--max-rooms: 0 is out of range 1 to 100000"},
        {"RelayMaxPeersAbove", relay, [] { return A({"--port", "0", "--max-peers", "4096", "--insecure-dev"}); },
         "--max-peers: 4096 is out of range 1 to 4095"},
        {"RelayWorkersZero", relay, [] { return A({"--port", "0", "--workers", "0", "--insecure-dev"}); },
         "--workers: 0 is out of range 1 to 64"},
        {"RelayWorkersAbove", relay, [] { return A({"--port", "0", "--workers", "65", "--insecure-dev"}); },
         "--workers: 65 is out of range 1 to 64"},
        {"RelayPeerTimeoutNaN", relay, [] { return A({"--port", "0", "--peer-timeout", "nan", "--insecure-dev"}); },
         "--peer-timeout: nan is out of range 0.1 to 600"},
        {"RelayPeerTimeoutWord", relay, [] { return A({"--port", "0", "--peer-timeout", "long", "--insecure-dev"}); },
         "--peer-timeout: \"long\" is not a number"},
        {"RelayBindWord", relay, [] { return A({"--port", "0", "--bind", "anywhere", "--insecure-dev"}); },
         "--bind: not an IPv4 address: anywhere"},
        {"RelayNoToken", relay, [] { return A({"--port", "0"}); }, "--token-file is needed"},
        {"RelayTokenAndInsecure", relay, [&f] { return A({"--port", "0", "--token-file", f.Write("token", "t"), "--insecure-dev"}); },
         "--token-file and --insecure-dev"},
        {"RelayTokenDevZero", relay, [] { return A({"--port", "0", "--token-file", "/dev/zero"}); },
         "--token-file: /dev/zero: not a regular file"},
        {"RelayTokenDirectory", relay, [&f] { return A({"--port", "0", "--token-file", f.Folder()}); },
         "--token-file: " + f.Folder() + ": not a regular file"},
        {"RelayTokenFifo", relay, [&f] { return A({"--port", "0", "--token-file", f.Fifo("token.fifo")}); },
         "--token-file: " + f.Path("token.fifo") + ": not a regular file"},
        {"RelayTokenMissing", relay, [&f] { return A({"--port", "0", "--token-file", f.Path("no.token")}); },
         "--token-file: " + f.Path("no.token") + ": cannot open file"},
        {"RelayTokenEmpty", relay, [&f] { return A({"--port", "0", "--token-file", f.Write("empty.token", "\n")}); },
         "--token-file: " + f.Path("empty.token") + ": no token"},
        {"RelayTokenHuge", relay, [&f] { return A({"--port", "0", "--token-file", f.Write("huge.token", std::string(1 << 20, 'k'))}); },
         "--token-file: " + f.Path("huge.token") + ": a token of more than 1024 bytes"},
        // krothals-match --relay.
        {"MatchRelayNotHostPort", match, [] { return A({"--relay", "127.0.0.1", "--trophies", "700"}); },
         "--relay: not HOST:PORT: 127.0.0.1"},
        {"MatchRelayPortZero", match, [] { return A({"--relay", "127.0.0.1:0", "--trophies", "700"}); }, "--relay: not HOST:PORT"},
        {"MatchRelayNoTrophies", match, [] { return A({"--relay", "127.0.0.1:9"}); }, "--relay needs --trophies"},
        {"MatchTrophiesWithoutRelay", match, [] { return A({"--trophies", "700"}); }, "--trophies needs --relay"},
        {"MatchTrophiesNegative", match, [] { return A({"--relay", "127.0.0.1:9", "--trophies", "-1"}); },
         "--trophies: -1 is out of range 0 to 1000000"},
        {"MatchRelayWithSeed", match, [] { return A({"--relay", "127.0.0.1:9", "--trophies", "700", "--seed", "3"}); },
         "--seed cannot be combined with --relay"},
        {"MatchRelayWithDtRaw", match, [] { return A({"--relay", "127.0.0.1:9", "--trophies", "700", "--dt-raw", "1024"}); },
         "--dt-raw cannot be combined with --relay"},
        {"MatchRelayTokenDevZero", match, [] { return A({"--relay", "127.0.0.1:9", "--trophies", "700", "--token-file", "/dev/zero"}); },
         "--token-file: /dev/zero: not a regular file"},
    };
    return c;
  }();
  return cases;
}

class ToolBadInputTest : public ::testing::TestWithParam<size_t> {};

TEST_P(ToolBadInputTest, ExitsWithOneLineNamingTheInput) {
  const Case& c = Cases()[GetParam()];
  const std::vector<std::string> args = c.Args();
  const Outcome out = RunTool(c.Program, args);
  EXPECT_FALSE(out.TimedOut) << "still running after " << kTimeLimitSeconds << " s";
  EXPECT_EQ(out.Signal, 0) << "killed by signal " << out.Signal << ": " << out.Stderr;
  EXPECT_EQ(out.ExitCode, c.ExitCode) << out.Stderr;
  EXPECT_EQ(std::count(out.Stderr.begin(), out.Stderr.end(), '\n'), 1) << out.Stderr;
  EXPECT_TRUE(!out.Stderr.empty() && out.Stderr.back() == '\n') << out.Stderr;
  EXPECT_NE(out.Stderr.find(c.Names), std::string::npos) << "want \"" << c.Names << "\" in: " << out.Stderr;
  EXPECT_LT(out.Seconds, kTimeLimitSeconds);
#ifndef KROTHALS_SANITIZED
  // A sanitizer build's resident size is its shadow memory's, not the program's.
  EXPECT_LE(out.PeakResidentKb, kPeakResidentLimitKb);
#endif
  // The figures, for the record of the bad-input runs.
  std::printf("%s: exit %d, %.3f s, peak %ld KB\n", c.Name.c_str(), out.ExitCode, out.Seconds, out.PeakResidentKb);
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolBadInputTest, ::testing::Range<size_t>(0, Cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return Cases()[info.param].Name; });

}  // namespace
