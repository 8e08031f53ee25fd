// The match controller in an online match over the in-process rooms hub: raw room events go out
// through the match connection's client and come back to every player, the sender included; the
// pause exit disconnects that client.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MatchTestSupport.h"
#include "client/match/IngameController.h"
#include "client/match/MatchConnection.h"
#include "client/match/MatchScenes.h"
#include "client/server/ClientStartup.h"
#include "client/server/UserData.h"
#include "client/shell/CommonPopup.h"
#include "client/shell/PopupManager.h"
#include "platform/rooms/LocalHub.h"
#include "platform/services/Analytics.h"

using namespace Krothals;

namespace {

class IngameControllerOnlineTest : public matchtest::OnlineMatchTest {
 protected:
  IngameControllerOnlineTest() {
    matchtest::EmptyEntityViewTemplates(app);
    OpenLobby();
  }
};

TEST_F(IngameControllerOnlineTest, ARawEventComesBackToItsSenderWhileTheSessionsOwnAreIgnored) {
  Play();
  std::vector<std::pair<int32_t, int32_t>> heard;  // (actor, emoticon)
  controller->OnRawEventReceived.Add([&](uint8_t code, int32_t actor, const rooms::Value& data) {
    EXPECT_EQ(code, IngameController::RawEventSendEmoticon);
    heard.emplace_back(actor, std::get<int32_t>(data));
  });
  Frames(20);  // the session's announcements (code 200) go by meanwhile
  EXPECT_TRUE(heard.empty());
  controller->SendRawEvent(IngameController::RawEventSendEmoticon, int32_t{5});
  Frames(4);
  const int32_t me = MatchConnection::Instance()->RealtimeClient()->LocalActorNumber();
  EXPECT_EQ(heard, (std::vector<std::pair<int32_t, int32_t>>{{me, 5}}));
}

TEST_F(IngameControllerOnlineTest, ThePauseExitDisconnectsTheClientAndShutsTheRunDown) {
  Play();
  rooms::Client* client = MatchConnection::Instance()->RealtimeClient();
  ASSERT_TRUE(client && client->InRoom());
  app.SetApplicationPaused(true);
  ASSERT_TRUE(controller->IsPausePopupOpen());
  auto* box = dynamic_cast<CommonPopup*>(PopupManager::Instance()->ActivePopups()[0].Popup.Get());
  box->OnClickConfirmButton();
  EXPECT_TRUE(simkit::Runner::All().empty());
  EXPECT_FALSE(client->InRoom());
  Frames(2);
  EXPECT_EQ(app.Scenes().ActiveScene().Name(), "Lobby");
  EXPECT_EQ(PopupManager::Instance()->ActivePopupCount(), 0);  // a disconnect by this client is no lost connection
}

}  // namespace
