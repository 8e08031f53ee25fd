/*
 * Checks where log messages go. While a LogCapture is alive it records messages with level and
 * order; with none alive they go to stderr with a level prefix. Captures may be nested, and writes
 * may come from several threads at once.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/engine/Log.h"

using engine::Log;
using engine::LogCapture;
using engine::LogLevel;
using engine::LogMessage;

TEST(LogTest, CaptureRecordsEveryMessageWithItsLevelInOrder) {
  LogCapture capture;
  Log::Info("starting");
  Log::Warning("low memory");
  Log::Error("Key is not Exist : ButtonOK");
  EXPECT_EQ(capture.Messages(),
            (std::vector<LogMessage>{{LogLevel::Info, "starting"},
                                     {LogLevel::Warning, "low memory"},
                                     {LogLevel::Error, "Key is not Exist : ButtonOK"}}));
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "Key is not Exist : ButtonOK"));
  // The level is part of the match, so the same text under another level is not found.
  EXPECT_FALSE(capture.Contains(LogLevel::Info, "Key is not Exist : ButtonOK"));
  EXPECT_EQ(capture.Texts(LogLevel::Warning), std::vector<std::string>{"low memory"});
  capture.Clear();
  EXPECT_TRUE(capture.Messages().empty());
}

TEST(LogTest, CapturesNestAndEachSeesOnlyItsLifetime) {
  LogCapture outer;
  Log::Info("one");
  {
    // The inner capture does not hide messages from the outer one: "two" is recorded by both.
    LogCapture inner;
    Log::Info("two");
    EXPECT_EQ(inner.Messages(), (std::vector<LogMessage>{{LogLevel::Info, "two"}}));
  }
  Log::Info("three");
  EXPECT_EQ(outer.Texts(LogLevel::Info), (std::vector<std::string>{"one", "two", "three"}));
}

TEST(LogTest, WritesWithoutCaptureGoToStderrWithLevelPrefix) {
  // No LogCapture may be alive here, since the test is about the path taken without one.
  testing::internal::CaptureStderr();
  Log::Info("hello");
  Log::Warning("careful");
  Log::Error("broken");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[info] hello\n[warning] careful\n[error] broken\n");
}

TEST(LogTest, WritesFromOtherThreadsAreAllRecorded) {
  LogCapture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 100; ++i) Log::Info("worker");
    });
  // Joining first makes sure that all 4 * 100 = 400 writes have happened before they are counted.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(capture.Texts(LogLevel::Info).size(), 400u);
}
