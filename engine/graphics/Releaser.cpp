#include "engine/graphics/Releaser.h"

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <new>
#include <thread>

namespace engine {

namespace {

// Below this a block is freed where it is let go of: the allocator takes it back cheaply.
constexpr std::size_t kSmallestReleased = 64 * 1024;

struct Block : Garbage {
  void* block = nullptr;
  ~Block() override { std::free(block); }
};

// The queue and its thread. Never destroyed: things may be handed over until the process ends,
// and its thread waits for work until then.
class Releaser {
 public:
  static Releaser& instance() {
    static Releaser* releaser = new Releaser();
    return *releaser;
  }

  void hand(std::unique_ptr<Garbage> garbage) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (pendingBytes_ + garbage->bytes <= kMostPendingBytes) {
        if (!started_) {
          started_ = true;
          std::thread([this] { run(); }).detach();
        }
        pendingBytes_ += garbage->bytes;
        queue_.push_back(std::move(garbage));
        work_.notify_one();
        return;
      }
    }
    garbage.reset();  // past the bound: here
  }

  void waitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [&] { return queue_.empty() && !busy_; });
  }

 private:
  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      work_.wait(lock, [&] { return !queue_.empty(); });
      std::unique_ptr<Garbage> garbage = std::move(queue_.front());
      queue_.pop_front();
      busy_ = true;
      lock.unlock();
      const std::size_t bytes = garbage->bytes;
      garbage.reset();
      lock.lock();
      busy_ = false;
      pendingBytes_ -= bytes;
      if (queue_.empty()) idle_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable work_, idle_;
  std::deque<std::unique_ptr<Garbage>> queue_;
  std::size_t pendingBytes_ = 0;
  bool busy_ = false;
  bool started_ = false;
};

}  // namespace

void releaseLater(std::unique_ptr<Garbage> garbage) {
  if (garbage) Releaser::instance().hand(std::move(garbage));
}

void freeLater(void* block, std::size_t bytes) {
  if (!block) return;
  if (bytes < kSmallestReleased) {
    std::free(block);
    return;
  }
  std::unique_ptr<Block> garbage(new (std::nothrow) Block());
  if (!garbage) {
    std::free(block);
    return;
  }
  garbage->block = block;
  garbage->bytes = bytes;
  releaseLater(std::move(garbage));
}

void waitForReleases() { Releaser::instance().waitIdle(); }

}  // namespace engine
