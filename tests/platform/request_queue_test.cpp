/*
 * Checks that the request numbers and their names stay fixed, and that requests posted from
 * another thread come out in posting order.
 */
#include "platform/request_queue.h"

#include <gtest/gtest.h>

#include <thread>

namespace lintrova {
namespace {

TEST(RequestQueue, KeepsTheMessageNumbers) {
  EXPECT_EQ(UM_VIEW_NOTIFY, 0x401u);
  EXPECT_EQ(UM_CONNECTION_SETUP, 0x408u);
  EXPECT_EQ(UM_CONNECT, 0x40Au);
  EXPECT_EQ(UM_SEND_SCRIPT_COMMAND, 0x40Du);
  EXPECT_STREQ(RequestName(UM_SHOW_SET_COM_PORT), "UM_SHOW_SET_COM_PORT");
}

TEST(RequestQueue, PostsFromOtherThreadsArriveInOrderAndWake) {
  RequestQueue queue;
  std::atomic<int> wakeups = 0;
  queue.SetWakeup([&] { ++wakeups; });
  std::thread poster([&] {
    for (int i = 0; i < 100; ++i) queue.Post(UM_CONNECT, i);
  });
  for (int i = 0; i < 100; ++i) {
    auto r = queue.WaitTake(std::chrono::seconds(10));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->wParam, i);
  }
  poster.join();
  // Read after join, when all 100 posts are done: the wakeup ran once for each Post.
  EXPECT_EQ(wakeups, 100);
  EXPECT_FALSE(queue.TryTake());
}

}  // namespace
}  // namespace lintrova
