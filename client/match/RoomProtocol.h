#pragma once
// The room protocol every client of a match room shares: the room's properties (set by its
// creator, "Status" and "RemainTick" by the master), the players' properties and the one raw room
// event. Keys and values are the protocol's own; a peer that writes anything else is refused by
// CheckRoomData.
#include <cstdint>

namespace Krothals::RoomProtocol {

// Room properties, in the order the creator sets them.
inline constexpr const char* Status = "Status";              // int: RoomState Matching 1, Ingame 2
inline constexpr const char* RankClass = "RankClass";        // int: the creator's Sim::RankClass
inline constexpr const char* RemainTick = "RemainTick";      // int: countdown left, ms
inline constexpr const char* Map = "MAP";                    // string: the map asset's Scene
inline constexpr const char* MapGuid = "MAP-GUID";           // long: the map asset's id
inline constexpr const char* Seed = "SEED";                  // int
inline constexpr const char* GameMode = "GameMode";          // int: Sim::GameMode Solo 1
inline constexpr const char* RoomRankClass = "RoomRankClass";  // int: the creator's class again
inline constexpr const char* AIName = "AIName";                // string[]: one per bot
inline constexpr const char* AIPilotType = "AIPilotType";      // int[]: Sim::PilotType per bot
inline constexpr const char* AIRobotType = "AIRobotType";      // int[]: Sim::RobotType per bot
inline constexpr const char* AIStartPositionIndex = "AIStartPositionIndex";  // int[]: into PlayerPositions

// Player properties.
inline constexpr const char* RobotType = "RobotType";  // int: the selected robot's unit id
inline constexpr const char* PilotType = "PilotType";  // int: the selected pilot's unit id
inline constexpr const char* PositionIndex = "PositionIndex";  // int: the spawn the master gave
inline constexpr const char* PositionX = "PositionX";  // float: start point, map units
inline constexpr const char* PositionY = "PositionY";

// The one raw room event: an emoticon (payload: boxed int, the picker's index), raised reliably to
// every player including the sender. Other codes are ignored (the session's own is 200).
inline constexpr uint8_t RawEventSendEmoticon = 1;

// The countdown of rank class Senior, in ms, and the largest "RemainTick" a room may hold.
inline constexpr int32_t RoomRemainTick = 30999;

}  // namespace Krothals::RoomProtocol
