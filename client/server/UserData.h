#pragma once
// The player's data for this process. Reset clears the account part (a restart does) and leaves
// process-wide state such as the tables, texts and stored settings alone.
namespace Krothals {

class UserData final {
 public:
  // The current match is the offline exercise game (set by the matchmaking fallback).
  inline static bool IsExcerciseGame = false;

  // Clears the account part of the player data.
  static void Reset();
};

}  // namespace Krothals
