#include "RelayWire.h"

#include <enet/enet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <charconv>
#include <mutex>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

namespace rooms::wire {

namespace {

class Writer {
 public:
  explicit Writer(std::vector<uint8_t>& out) : out_(out) { out_.clear(); }

  template <class T>
  void Int(T v) {
    using U = std::make_unsigned_t<T>;
    U u = static_cast<U>(v);
    for (size_t i = 0; i < sizeof(T); ++i) out_.push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
  void U8(uint8_t v) { out_.push_back(v); }
  void Bool(bool v) { U8(v ? 1 : 0); }
  void Count(size_t n) { Int<uint16_t>(static_cast<uint16_t>(std::min<size_t>(n, 0xFFFF))); }
  void Str(const std::string& s) {
    const size_t n = std::min<size_t>(s.size(), 0xFFFF);
    Count(n);
    out_.insert(out_.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
  }
  void Raw(std::span<const uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }

  void Val(const Value& v) {
    U8(static_cast<uint8_t>(v.index()));
    std::visit(
        [&](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, bool>) {
            Bool(x);
          } else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t>) {
            Int(x);
          } else if constexpr (std::is_same_v<T, float>) {
            Int(std::bit_cast<uint32_t>(x));
          } else if constexpr (std::is_same_v<T, std::string>) {
            Str(x);
          } else if constexpr (std::is_same_v<T, Bytes>) {
            Int(static_cast<uint32_t>(x.size()));
            Raw(x);
          } else if constexpr (std::is_same_v<T, std::vector<int32_t>>) {
            Count(x.size());
            for (size_t i = 0; i < std::min<size_t>(x.size(), 0xFFFF); ++i) Int(x[i]);
          } else {
            Count(x.size());
            for (size_t i = 0; i < std::min<size_t>(x.size(), 0xFFFF); ++i) Str(x[i]);
          }
        },
        v);
  }
  void Table(const PropertyTable& t) {
    Count(t.Size());
    size_t n = 0;
    for (const auto& [key, value] : t) {
      if (n++ == 0xFFFF) break;
      Str(key);
      Val(value);
    }
  }
  void Keys(const std::vector<std::string>& keys) {
    Count(keys.size());
    for (size_t i = 0; i < std::min<size_t>(keys.size(), 0xFFFF); ++i) Str(keys[i]);
  }
  void PlayerRecord(const Player& p) {
    Int(p.ActorNumber);
    Table(p.Properties);
  }
  void RoomRecord(const Room& r) {
    Str(r.Name);
    Int(r.MaxPlayers);
    Bool(r.IsOpen);
    Bool(r.IsVisible);
    Table(r.Properties);
    Keys(r.LobbyKeys);
    Count(r.Players.size());
    for (size_t i = 0; i < std::min<size_t>(r.Players.size(), 0xFFFF); ++i) PlayerRecord(r.Players[i]);
  }

 private:
  std::vector<uint8_t>& out_;
};

// Reads with every length checked against what is left; any failure sticks.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> b) : b_(b) {}

  bool Ok() const { return ok_; }
  bool AtEnd() const { return ok_ && at_ == b_.size(); }
  std::span<const uint8_t> Rest() {
    auto r = ok_ ? b_.subspan(at_) : std::span<const uint8_t>{};
    at_ = b_.size();
    return r;
  }

  template <class T>
  T Int() {
    using U = std::make_unsigned_t<T>;
    if (!need(sizeof(T))) return T{};
    U u = 0;
    for (size_t i = 0; i < sizeof(T); ++i) u |= static_cast<U>(static_cast<U>(b_[at_ + i]) << (8 * i));
    at_ += sizeof(T);
    return static_cast<T>(u);
  }
  uint8_t U8() { return Int<uint8_t>(); }
  bool Bool() {
    uint8_t v = U8();
    if (v > 1) ok_ = false;
    return v == 1;
  }
  // A count of items of at least `minSize` bytes each: never more than the bytes left could hold.
  size_t Count(size_t minSize) {
    size_t n = Int<uint16_t>();
    if (ok_ && n * minSize > b_.size() - at_) ok_ = false;
    return ok_ ? n : 0;
  }
  std::string Str() {
    size_t n = Int<uint16_t>();
    if (!need(n)) return {};
    std::string s(reinterpret_cast<const char*>(b_.data() + at_), n);
    at_ += n;
    return s;
  }
  Value Val() {
    switch (U8()) {
      case 0: return Bool();
      case 1: return Int<int32_t>();
      case 2: return Int<int64_t>();
      case 3: return std::bit_cast<float>(Int<uint32_t>());
      case 4: return Str();
      case 5: {
        uint32_t n = Int<uint32_t>();
        if (!need(n)) return Bytes{};
        Bytes b(b_.begin() + static_cast<std::ptrdiff_t>(at_), b_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
        at_ += n;
        return b;
      }
      case 6: {
        std::vector<int32_t> v(Count(4));
        for (auto& x : v) x = Int<int32_t>();
        return v;
      }
      case 7: {
        std::vector<std::string> v(Count(2));
        for (auto& x : v) x = Str();
        return v;
      }
      default: ok_ = false; return false;
    }
  }
  PropertyTable Table() {
    PropertyTable t;
    const size_t n = Count(4);  // an empty key and the smallest value
    for (size_t i = 0; i < n && ok_; ++i) {
      std::string key = Str();
      Value v = Val();
      t.Set(std::move(key), std::move(v));
    }
    return t;
  }
  std::vector<std::string> Keys() {
    std::vector<std::string> keys(Count(2));
    for (auto& k : keys) k = Str();
    return keys;
  }
  Player PlayerRecord() {
    Player p;
    p.ActorNumber = Int<int32_t>();
    p.Properties = Table();
    return p;
  }
  Room RoomRecord() {
    Room r;
    r.Name = Str();
    r.MaxPlayers = Int<int32_t>();
    r.IsOpen = Bool();
    r.IsVisible = Bool();
    r.Properties = Table();
    r.LobbyKeys = Keys();
    const size_t n = Count(6);
    for (size_t i = 0; i < n && ok_; ++i) r.Players.push_back(PlayerRecord());
    return r;
  }

 private:
  bool need(size_t n) {
    if (!ok_ || n > b_.size() - at_) ok_ = false;
    return ok_;
  }

  std::span<const uint8_t> b_;
  size_t at_ = 0;
  bool ok_ = true;
};

template <class T>
std::optional<T> Whole(Reader& r, T value) {
  if (!r.AtEnd()) return std::nullopt;
  return value;
}

}  // namespace

void Encode(const Request& request, std::vector<uint8_t>& out) {
  Writer w(out);
  std::visit(
      [&](const auto& m) {
        using T = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<T, Hello>) {
          w.U8(op::Hello);
          w.Int(m.ProtocolVersion);
          w.Str(m.Token);
        } else if constexpr (std::is_same_v<T, JoinRandomRequest>) {
          w.U8(op::JoinRandom);
          w.Table(m.Expected);
        } else if constexpr (std::is_same_v<T, CreateRequest>) {
          w.U8(op::Create);
          w.Int(m.Options.MaxPlayers);
          w.Table(m.Options.Properties);
          w.Keys(m.Options.LobbyKeys);
        } else if constexpr (std::is_same_v<T, LeaveRequest>) {
          w.U8(op::Leave);
        } else if constexpr (std::is_same_v<T, RoomPropsRequest>) {
          w.U8(op::SetRoomProps);
          w.Table(m.Changes);
        } else if constexpr (std::is_same_v<T, PlayerPropsRequest>) {
          w.U8(op::SetPlayerProps);
          w.Int(m.Actor);
          w.Table(m.Changes);
        } else if constexpr (std::is_same_v<T, RoomOpenRequest>) {
          w.U8(op::SetRoomOpen);
          w.Bool(m.Open);
        } else if constexpr (std::is_same_v<T, RoomVisibleRequest>) {
          w.U8(op::SetRoomVisible);
          w.Bool(m.Visible);
        } else if constexpr (std::is_same_v<T, EventRequest>) {
          w.U8(op::RaiseEvent);
          w.U8(m.Code);
          w.Val(m.Payload);
        } else {
          w.U8(op::Ping);
        }
      },
      request);
}

void Encode(const Report& report, std::vector<uint8_t>& out) {
  Writer w(out);
  std::visit(
      [&](const auto& m) {
        using T = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<T, Welcome>) {
          w.U8(op::Welcome);
        } else if constexpr (std::is_same_v<T, Refused>) {
          w.U8(op::Refused);
          w.Str(m.Reason);
        } else if constexpr (std::is_same_v<T, LeftReport>) {
          w.U8(op::Left);
        } else {
          std::visit(
              [&](const auto& r) {
                using R = std::decay_t<decltype(r)>;
                if constexpr (std::is_same_v<R, JoinOutcome>) {
                  w.U8(op::Joined);
                  w.Bool(r.Created);
                  w.Int(r.RoomId);
                  w.Int(r.ActorNumber);
                  w.RoomRecord(r.Snapshot);
                } else if constexpr (std::is_same_v<R, JoinFailed>) {
                  w.U8(op::JoinFailed);
                  w.Bool(r.Create);
                  w.Str(r.Reason);
                } else if constexpr (std::is_same_v<R, PlayerEntered>) {
                  w.U8(op::PlayerEntered);
                  w.PlayerRecord(r.Who);
                } else if constexpr (std::is_same_v<R, PlayerLeft>) {
                  w.U8(op::PlayerLeft);
                  w.Int(r.ActorNumber);
                } else if constexpr (std::is_same_v<R, RoomPropertiesChanged>) {
                  w.U8(op::RoomProps);
                  w.Table(r.Changes);
                } else if constexpr (std::is_same_v<R, PlayerPropertiesChanged>) {
                  w.U8(op::PlayerProps);
                  w.Int(r.ActorNumber);
                  w.Table(r.Changes);
                } else if constexpr (std::is_same_v<R, RoomFlagsChanged>) {
                  w.U8(op::RoomFlags);
                  w.Bool(r.IsOpen);
                  w.Bool(r.IsVisible);
                } else {
                  w.U8(op::Event);
                  w.U8(r.Event.Code);
                  w.Int(r.Event.SenderActorNumber);
                  w.Val(r.Event.Payload);
                }
              },
              m);
        }
      },
      report);
}

void EncodeUnreliable(int32_t targetActor, std::span<const uint8_t> bytes, std::vector<uint8_t>& out) {
  Writer w(out);
  w.U8(op::Unreliable);
  w.Int(targetActor);
  w.Raw(bytes);
}

void EncodeUnreliableFrom(uint64_t roomId, int32_t senderActor, std::span<const uint8_t> bytes,
                          std::vector<uint8_t>& out) {
  out.resize(UnreliableFromHeaderBytes + bytes.size());
  EncodeUnreliableFrom(roomId, senderActor, bytes, std::span<uint8_t>(out));
}

void EncodeUnreliableFrom(uint64_t roomId, int32_t senderActor, std::span<const uint8_t> bytes,
                          std::span<uint8_t> out) {
  if (out.size() != UnreliableFromHeaderBytes + bytes.size()) return;
  out[0] = op::UnreliableFrom;
  for (size_t i = 0; i < 8; ++i) out[1 + i] = static_cast<uint8_t>(roomId >> (8 * i));
  const auto actor = static_cast<uint32_t>(senderActor);
  for (size_t i = 0; i < 4; ++i) out[9 + i] = static_cast<uint8_t>(actor >> (8 * i));
  if (!bytes.empty()) std::memcpy(out.data() + UnreliableFromHeaderBytes, bytes.data(), bytes.size());
}

std::optional<Request> DecodeRequest(std::span<const uint8_t> bytes) {
  Reader r(bytes);
  switch (r.U8()) {
    case op::Hello: {
      Hello m;
      m.ProtocolVersion = r.Int<uint16_t>();
      m.Token = r.Str();
      return Whole<Request>(r, std::move(m));
    }
    case op::JoinRandom: return Whole<Request>(r, JoinRandomRequest{r.Table()});
    case op::Create: {
      CreateRequest m;
      m.Options.MaxPlayers = r.Int<int32_t>();
      m.Options.Properties = r.Table();
      m.Options.LobbyKeys = r.Keys();
      return Whole<Request>(r, std::move(m));
    }
    case op::Leave: return Whole<Request>(r, LeaveRequest{});
    case op::SetRoomProps: return Whole<Request>(r, RoomPropsRequest{r.Table()});
    case op::SetPlayerProps: {
      PlayerPropsRequest m;
      m.Actor = r.Int<int32_t>();
      m.Changes = r.Table();
      return Whole<Request>(r, std::move(m));
    }
    case op::SetRoomOpen: return Whole<Request>(r, RoomOpenRequest{r.Bool()});
    case op::SetRoomVisible: return Whole<Request>(r, RoomVisibleRequest{r.Bool()});
    case op::RaiseEvent: {
      EventRequest m;
      m.Code = r.U8();
      m.Payload = r.Val();
      return Whole<Request>(r, std::move(m));
    }
    case op::Ping: return Whole<Request>(r, Ping{});
    default: return std::nullopt;
  }
}

std::optional<Report> DecodeReport(std::span<const uint8_t> bytes) {
  Reader r(bytes);
  switch (r.U8()) {
    case op::Welcome: return Whole<Report>(r, Welcome{});
    case op::Refused: return Whole<Report>(r, Refused{r.Str()});
    case op::Left: return Whole<Report>(r, LeftReport{});
    case op::Joined: {
      JoinOutcome m;
      m.Created = r.Bool();
      m.RoomId = r.Int<uint64_t>();
      m.ActorNumber = r.Int<int32_t>();
      m.Snapshot = r.RoomRecord();
      return Whole<Report>(r, RoomReport{std::move(m)});
    }
    case op::JoinFailed: {
      JoinFailed m;
      m.Create = r.Bool();
      m.Reason = r.Str();
      return Whole<Report>(r, RoomReport{std::move(m)});
    }
    case op::PlayerEntered: return Whole<Report>(r, RoomReport{PlayerEntered{r.PlayerRecord()}});
    case op::PlayerLeft: return Whole<Report>(r, RoomReport{PlayerLeft{r.Int<int32_t>()}});
    case op::RoomProps: return Whole<Report>(r, RoomReport{RoomPropertiesChanged{r.Table()}});
    case op::PlayerProps: {
      PlayerPropertiesChanged m;
      m.ActorNumber = r.Int<int32_t>();
      m.Changes = r.Table();
      return Whole<Report>(r, RoomReport{std::move(m)});
    }
    case op::RoomFlags: {
      RoomFlagsChanged m;
      m.IsOpen = r.Bool();
      m.IsVisible = r.Bool();
      return Whole<Report>(r, RoomReport{m});
    }
    case op::Event: {
      EventRaised m;
      m.Event.Code = r.U8();
      m.Event.SenderActorNumber = r.Int<int32_t>();
      m.Event.Payload = r.Val();
      return Whole<Report>(r, RoomReport{std::move(m)});
    }
    default: return std::nullopt;
  }
}

std::optional<UnreliableView> DecodeUnreliable(std::span<const uint8_t> bytes) {
  Reader r(bytes);
  if (r.U8() != op::Unreliable) return std::nullopt;
  UnreliableView v;
  v.Actor = r.Int<int32_t>();
  if (!r.Ok()) return std::nullopt;
  v.Bytes = r.Rest();
  return v;
}

std::optional<UnreliableView> DecodeUnreliableFrom(std::span<const uint8_t> bytes) {
  Reader r(bytes);
  if (r.U8() != op::UnreliableFrom) return std::nullopt;
  UnreliableView v;
  v.RoomId = r.Int<uint64_t>();
  v.Actor = r.Int<int32_t>();
  if (!r.Ok()) return std::nullopt;
  v.Bytes = r.Rest();
  return v;
}

bool ConstantTimeEqual(std::string_view a, std::string_view b) {
  // Runs over the whole of `b` (the secret) whatever `a` holds.
  uint8_t diff = a.size() == b.size() ? 0 : 1;
  for (size_t i = 0; i < b.size(); ++i) diff |= static_cast<uint8_t>(b[i] ^ (i < a.size() ? a[i] : 0));
  return diff == 0;
}

bool ParseHostPort(std::string_view text, std::string& host, uint16_t& port, bool allowZero) {
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 >= text.size()) return false;
  const std::string_view digits = text.substr(colon + 1);
  unsigned value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc{} || end != digits.data() + digits.size() || value > 65535 || (value == 0 && !allowZero))
    return false;
  host.assign(text.substr(0, colon));
  port = static_cast<uint16_t>(value);
  return true;
}

bool ReadTokenFile(const std::string& path, std::string& token, std::string& error) {
  // O_NONBLOCK: a FIFO must not wait for a writer; it is refused below as not a regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = path + ": cannot open file";
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = path + ": not a regular file";
    return false;
  }
  // Reads one byte past the limit to see a file that is too long, whatever it claims to be.
  std::string text(MaxTokenBytes + 1, '\0');
  size_t n = 0;
  while (n < text.size()) {
    const ssize_t got = ::read(fd, text.data() + n, text.size() - n);
    if (got <= 0) break;
    n += static_cast<size_t>(got);
  }
  ::close(fd);
  text.resize(n);
  if (n > MaxTokenBytes) {
    error = path + ": a token of more than " + std::to_string(MaxTokenBytes) + " bytes";
    return false;
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
    text.pop_back();
  if (text.empty()) {
    error = path + ": no token (the file is empty)";
    return false;
  }
  token = std::move(text);
  return true;
}

namespace {

// ENet allocates and frees a packet, its data and a command for every message it sends or
// receives, in bursts of thousands on a busy relay. Blocks of a few sizes are kept on free lists of
// the thread that freed them and handed out again, instead of going through malloc every time.
// Each block carries its size class in a header; a thread keeps a bounded number per class and
// gives the rest back to malloc, and all of them when it ends. Under AddressSanitizer plain malloc
// stays, so that it sees every block's use.
#if defined(__SANITIZE_ADDRESS__)
#define KROTHALS_ENET_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KROTHALS_ENET_POOL 0
#endif
#endif
#ifndef KROTHALS_ENET_POOL
#define KROTHALS_ENET_POOL 1
#endif

#if KROTHALS_ENET_POOL
constexpr size_t kBlockHeader = 16;  // keeps malloc's alignment
constexpr size_t kClassCount = 8;
constexpr std::array<size_t, kClassCount> kClassBytes = {64, 128, 256, 512, 1024, 2048, 4096, MaxMessageBytes + 512};
constexpr std::array<uint32_t, kClassCount> kClassKeep = {4096, 8192, 8192, 2048, 512, 256, 64, 32};
constexpr uint32_t kUnpooled = 0xff;

struct FreeBlock {
  FreeBlock* Next;
};
// Trivial, so that it outlives its thread's destructors; PoolReleaser empties it.
struct ThreadPool {
  std::array<FreeBlock*, kClassCount> Heads;
  std::array<uint32_t, kClassCount> Counts;
  bool Started;
  bool Ended;
};
thread_local ThreadPool tPool;

struct PoolReleaser {
  ~PoolReleaser() {
    for (size_t c = 0; c < kClassCount; ++c) {
      while (FreeBlock* b = tPool.Heads[c]) {
        tPool.Heads[c] = b->Next;
        std::free(reinterpret_cast<uint8_t*>(b) - kBlockHeader);
      }
      tPool.Counts[c] = 0;
    }
    tPool.Ended = true;  // a block freed after this goes straight back to malloc
  }
};
thread_local PoolReleaser tReleaser;

void* PoolMalloc(size_t size) {
  if (!tPool.Started) {
    tPool.Started = true;
    static_cast<void>(&tReleaser);  // registers the thread's release
  }
  uint32_t c = 0;
  while (c < kClassCount && kClassBytes[c] < size) ++c;
  if (c == kClassCount || tPool.Ended) c = kUnpooled;
  uint8_t* raw = nullptr;
  if (c != kUnpooled && tPool.Heads[c] != nullptr) {
    FreeBlock* b = tPool.Heads[c];
    tPool.Heads[c] = b->Next;
    --tPool.Counts[c];
    raw = reinterpret_cast<uint8_t*>(b) - kBlockHeader;
  } else {
    raw = static_cast<uint8_t*>(std::malloc(kBlockHeader + (c == kUnpooled ? size : kClassBytes[c])));
    if (raw == nullptr) return nullptr;
  }
  std::memcpy(raw, &c, sizeof c);
  return raw + kBlockHeader;
}

void PoolFree(void* block) {
  if (block == nullptr) return;
  uint8_t* raw = static_cast<uint8_t*>(block) - kBlockHeader;
  uint32_t c = 0;
  std::memcpy(&c, raw, sizeof c);
  if (c >= kClassCount || !tPool.Started || tPool.Ended || tPool.Counts[c] >= kClassKeep[c]) {
    std::free(raw);
    return;
  }
  auto* b = reinterpret_cast<FreeBlock*>(block);
  b->Next = tPool.Heads[c];
  tPool.Heads[c] = b;
  ++tPool.Counts[c];
}
#endif

}  // namespace

void InitializeEnet() {
  static std::once_flag once;
  std::call_once(once, [] {
#if KROTHALS_ENET_POOL
    ENetCallbacks callbacks{};
    callbacks.malloc = PoolMalloc;
    callbacks.free = PoolFree;
    const int started = enet_initialize_with_callbacks(ENET_VERSION, &callbacks);
#else
    const int started = enet_initialize();
#endif
    if (started == 0) std::atexit(enet_deinitialize);
  });
}

}  // namespace rooms::wire
