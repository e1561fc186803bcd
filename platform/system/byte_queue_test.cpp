#include "platform/system/byte_queue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>

namespace platform {
namespace {

// Runs of pushes and takes of every length around the room held inside and the point where
// the rest moves down, against a std::deque: the same bytes come out in the same order.
TEST(ByteQueueTest, GivesTheBytesBackInOrderThroughGrowthAndMoves) {
  struct Step {
    int push;
    int take;
  };
  const Step steps[] = {{1, 1},  {3, 2},    {15, 10}, {16, 16}, {40, 3},    {200, 150},
                        {1, 60}, {70, 100}, {5, 0},   {300, 0}, {0, 290},   {1000, 999},
                        {2, 3},  {64, 64},  {65, 1},  {0, 63},  {129, 200}, {0, 1}};
  ByteQueue queue;
  std::deque<std::uint8_t> model;
  std::uint8_t next = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE("push " + std::to_string(step.push) + ", take " + std::to_string(step.take));
    for (int i = 0; i < step.push; ++i) {
      queue.push_back(next);
      model.push_back(next);
      next = static_cast<std::uint8_t>(next * 7 + 13);
    }
    for (int i = 0; i < step.take && !model.empty(); ++i) {
      ASSERT_FALSE(queue.empty());
      ASSERT_EQ(queue.front(), model.front());
      queue.pop_front();
      model.pop_front();
    }
    ASSERT_EQ(queue.size(), model.size());
    ASSERT_EQ(queue.empty(), model.empty());
  }
  queue.push_back(9);
  queue.clear();
  EXPECT_TRUE(queue.empty());
  queue.push_back(4);
  EXPECT_EQ(queue.front(), 4);
  EXPECT_EQ(queue.size(), 1U);
}

}  // namespace
}  // namespace platform
