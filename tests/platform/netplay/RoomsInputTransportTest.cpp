#include "platform/netplay/RoomsInputTransport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/rooms/LocalHub.h"

namespace {

struct Two {
  rooms::LocalHub hub{3};
  std::unique_ptr<rooms::Client> a = hub.CreateClient();
  std::unique_ptr<rooms::Client> b = hub.CreateClient();
  Two() {
    a->Connect({});
    b->Connect({});
    Service();
    rooms::RoomOptions options;
    options.MaxPlayers = 4;
    a->CreateRoom(options);
    Service();
    b->JoinRandomRoom({});
    Service();
  }
  void Service() {
    for (int i = 0; i < 3; ++i) {
      hub.Advance(0.1);
      a->Service();
      b->Service();
    }
  }
};

TEST(RoomsInputTransportTest, CarriesMessagesAndAnnouncementsBetweenThePlayersOfTheRoom) {
  Two room;
  ASSERT_TRUE(room.a->InRoom());
  ASSERT_TRUE(room.b->InRoom());
  netplay::RoomsInputTransport ta(*room.a), tb(*room.b);
  EXPECT_EQ(ta.Peers(), std::vector<int32_t>{tb.LocalActor()});
  const std::vector<uint8_t> hello{1, 2, 3}, news{9};
  ta.Send(tb.LocalActor(), hello);
  ta.Announce(news);
  room.Service();
  simkit::TransportMessage m;
  std::vector<std::pair<bool, std::vector<uint8_t>>> got;
  while (tb.Receive(m)) {
    EXPECT_EQ(m.Sender, ta.LocalActor());
    got.emplace_back(m.Reliable, m.Bytes);
  }
  EXPECT_EQ(got.size(), 2u);
  EXPECT_NE(std::find(got.begin(), got.end(), std::make_pair(false, hello)), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), std::make_pair(true, news)), got.end());
  EXPECT_FALSE(ta.Receive(m));  // its own announcement does not come back
  ta.Disconnect();
  room.Service();
  EXPECT_FALSE(ta.Connected());
  EXPECT_TRUE(tb.Peers().empty());
}

}  // namespace
