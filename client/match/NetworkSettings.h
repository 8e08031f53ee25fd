#pragma once
// The networking settings asset: what the rooms client connects with (application, region,
// protocol) and where the relay is (address, and the path of the file that holds its token; the
// token itself never sits in content). It lies outside the match assets (<content>/Resources),
// whose hash replays carry, so pointing the client at another relay changes no match.
//
// File: <content>/Settings/Networking.json, one object of these string members, all required:
//   "Application", "Region", "Protocol"   the rooms client's connect settings
//   "RelayAddress"                        host:port of the relay
//   "RelayTokenFile"                      path of the token file; empty for none
#include <string>

#include "platform/rooms/Client.h"
#include "platform/simkit/Result.h"

namespace Krothals {

struct NetworkSettings {
  static constexpr const char* kRelativePath = "Settings/Networking.json";
  // A longer file is refused unread.
  static constexpr size_t kMaxFileBytes = 64 * 1024;
  // A longer value is refused.
  static constexpr size_t kMaxValueBytes = 1024;

  std::string Application;
  std::string Region;
  std::string Protocol;
  std::string RelayAddress;
  std::string RelayTokenFile;

  rooms::ConnectSettings Connect() const { return {Application, Region, Protocol}; }
  bool operator==(const NetworkSettings&) const = default;

  // From the file's text; `name` heads each error ("NAME: FIELD: reason").
  static simkit::Result<NetworkSettings> Parse(const std::string& text, const std::string& name);
  // <contentDirectory>/Settings/Networking.json.
  static simkit::Result<NetworkSettings> Load(const std::string& contentDirectory);
};

}  // namespace Krothals
