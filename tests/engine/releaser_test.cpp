// The releasing thread: what is handed over is freed there, in order, and past the bound here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/graphics/Releaser.h"

namespace {

using namespace engine;

struct Freed {
  std::mutex mutex;
  std::vector<int> order;
  std::vector<std::thread::id> where;
};

struct Noted : Garbage {
  Freed* freed;
  int id;
  Noted(Freed* f, int i, std::size_t size) : freed(f), id(i) { bytes = size; }
  ~Noted() override {
    std::lock_guard<std::mutex> lock(freed->mutex);
    freed->order.push_back(id);
    freed->where.push_back(std::this_thread::get_id());
  }
};

TEST(Releaser, FreesOnItsOwnThreadInTheOrderHandedAndPastTheBoundAtOnce) {
  waitForReleases();
  Freed freed;
  const std::size_t each = kMostPendingBytes / 64;
  for (int k = 0; k < 20; ++k) releaseLater(std::make_unique<Noted>(&freed, k, each));
  waitForReleases();
  ASSERT_EQ(freed.order.size(), 20u);
  for (int k = 0; k < 20; ++k) {
    EXPECT_EQ(freed.order[static_cast<std::size_t>(k)], k);
    EXPECT_NE(freed.where[static_cast<std::size_t>(k)], std::this_thread::get_id());
  }

  // More than may wait: freed by the caller, before the call returns.
  releaseLater(std::make_unique<Noted>(&freed, 99, kMostPendingBytes + 1));
  ASSERT_EQ(freed.order.size(), 21u);
  EXPECT_EQ(freed.order.back(), 99);
  EXPECT_EQ(freed.where.back(), std::this_thread::get_id());

  // Blocks of malloc, small (freed at once) and large; the sanitizer build sees any one lost.
  for (std::size_t size : {std::size_t(100), std::size_t(1) << 20}) freeLater(std::malloc(size), size);
  freeLater(nullptr, 0);
  waitForReleases();
}

// Pictures are let go of on the decoding workers too: several threads hand blocks over at once.
TEST(Releaser, TakesBlocksFromSeveralThreadsAtOnce) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      for (int k = 0; k < 50; ++k) freeLater(std::malloc(std::size_t(128) << 10), std::size_t(128) << 10);
    });
  for (std::thread& thread : threads) thread.join();
  waitForReleases();
}

}  // namespace
