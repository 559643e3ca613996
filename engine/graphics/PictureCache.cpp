#include "engine/graphics/PictureCache.h"

#include <pixman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "engine/graphics/Releaser.h"

namespace engine {

namespace {

// The stamp on a surface: its identity and its recent changes (version k changed box k % N).
// Changes made while nobody has asked for the version (a brush stamped fifty times between two
// frames) share one version: no copy can have been made at the versions between them, so the
// box of the latest version only grows to take them in.
struct Stamp {
  static constexpr uint64_t kHistory = 16;
  uint64_t id = 0;
  uint64_t version = 0;
  bool versionSeen = true;  // whether pictureOf handed out `version` since it changed
  PixelBox changed[kHistory];
};

const cairo_user_data_key_t kStampKey{};
const cairo_user_data_key_t kFixedKey{};

// Copies being made ahead take at most this share of the budget (beyond it), and are this many
// at most.
constexpr std::size_t kMostJobs = 64;

int makingWorkers() {
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(static_cast<int>(cores) - 1, 1, 3);
}

// Drawings seen are remembered up to this many; then those seen too long ago are forgotten.
constexpr std::size_t kSeenLimit = 8192;

// Pixels of copies smaller than this are not kept for the next copies (the allocator reuses them
// well); a kept block serves a copy a quarter smaller at most.
constexpr std::size_t kSmallestPooled = 16 * 1024;

// The block of a copy's pixels: its size, then the pixels.
struct PixelBlock {
  static constexpr uint64_t kMark = 0x70697863'6f707921ull;
  static constexpr std::size_t kHeader = 64;  // keeps the pixels' alignment
  uint64_t mark;
  std::size_t bytes;  // of the whole block
  uint32_t* pixels() { return reinterpret_cast<uint32_t*>(reinterpret_cast<unsigned char*>(this) + kHeader); }
};

bool sizeAllowed(int width, int height) { return width > 0 && height > 0 && width <= (1 << 14) && height <= (1 << 14); }

// The block of a copy of w x h pixels.
std::size_t blockBytes(int width, int height) {
  return PixelBlock::kHeader + std::size_t(width) * 4 * std::size_t(height);
}

// What an image's pixels take: pixels from newImage() count as their whole block.
std::size_t bytesOf(pixman_image_t* image) {
  const auto* block = static_cast<const PixelBlock*>(pixman_image_get_destroy_data(image));
  return block && block->mark == PixelBlock::kMark
             ? block->bytes
             : std::size_t(pixman_image_get_stride(image)) * std::size_t(pixman_image_get_height(image));
}

Stamp* stampOf(cairo_surface_t* surface) {
  return static_cast<Stamp*>(cairo_surface_get_user_data(surface, &kStampKey));
}

void unstamp(void* data) {
  auto* stamp = static_cast<Stamp*>(data);
  PictureCache::instance().forgetPicture(stamp->id);
  delete stamp;
}

inline void mix(std::size_t& h, uint64_t v) {
  h ^= std::hash<uint64_t>{}(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
}

inline uint32_t bitsOf(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

}  // namespace

// What clear() lets go of: the pixels of copies the pool does not keep, the stores' records (their
// images already let go of) and the drawings seen.
struct PictureCache::Released : Garbage {
  std::vector<void*> blocks;
  std::vector<Store> stores;
  decltype(PictureCache::seen_) seen;
  decltype(PictureCache::drawnParts_) drawnParts;
  ~Released() override {
    for (void* block : blocks) std::free(block);
  }
};

PixelBox PixelBox::unite(const PixelBox& o) const {
  if (empty()) return o;
  if (o.empty()) return *this;
  return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

PixelBox PixelBox::intersect(const PixelBox& o) const {
  return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

void notePixelsChanged(cairo_surface_t* surface) {
  notePixelsChanged(surface, {0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)});
}

void notePixelsChanged(cairo_surface_t* surface, const PixelBox& where) {
  // A surface never stamped has no copies, and its first stamp starts its count.
  Stamp* stamp = surface ? stampOf(surface) : nullptr;
  if (!stamp || where.empty()) return;
  if (stamp->versionSeen) {
    ++stamp->version;
    stamp->versionSeen = false;
    stamp->changed[stamp->version % Stamp::kHistory] = {};
  }
  PixelBox& latest = stamp->changed[stamp->version % Stamp::kHistory];
  latest = latest.unite(where);
}

void markPixelsFixed(cairo_surface_t* surface) {
  static int fixed = 1;
  if (surface) cairo_surface_set_user_data(surface, &kFixedKey, &fixed, nullptr);
}

bool pixelsFixed(cairo_surface_t* surface) {
  return surface && cairo_surface_get_user_data(surface, &kFixedKey) != nullptr;
}

bool PictureCache::Key::operator==(const Key& o) const {
  return picture == o.picture && std::memcmp(src, o.src, sizeof src) == 0 &&
         std::memcmp(linear, o.linear, sizeof linear) == 0 && phase[0] == o.phase[0] && phase[1] == o.phase[1] &&
         tint == o.tint;
}

std::size_t PictureCache::KeyHash::operator()(const Key& k) const {
  std::size_t h = std::hash<uint64_t>{}(k.picture);
  for (float f : k.src) mix(h, bitsOf(f));
  for (float f : k.linear) mix(h, bitsOf(f));
  mix(h, (uint64_t(uint32_t(k.phase[0])) << 32) | uint32_t(k.phase[1]));
  mix(h, k.tint);
  return h;
}

PictureCache& PictureCache::instance() {
  // Never destroyed: pictures freed during the program's exit still tell it they are gone.
  static PictureCache* cache = new PictureCache();
  return *cache;
}

uint64_t PictureCache::pictureOf(cairo_surface_t* surface, uint64_t* version) {
  static uint64_t nextId = 1;
  Stamp* stamp = stampOf(surface);
  if (!stamp) {
    stamp = new Stamp();
    stamp->id = nextId++;
    if (cairo_surface_set_user_data(surface, &kStampKey, stamp, unstamp) != CAIRO_STATUS_SUCCESS) {
      delete stamp;
      *version = 0;
      return 0;  // not cached
    }
  }
  stamp->versionSeen = true;
  *version = stamp->version;
  return stamp->id;
}

bool PictureCache::changedSince(cairo_surface_t* surface, uint64_t version, PixelBox* changed) {
  const Stamp* stamp = stampOf(surface);
  *changed = {};
  if (!stamp || stamp->version < version) return false;
  if (stamp->version - version > Stamp::kHistory) return false;
  for (uint64_t v = version + 1; v <= stamp->version; ++v)
    *changed = changed->unite(stamp->changed[v % Stamp::kHistory]);
  return true;
}

PictureCache::Copy* PictureCache::find(Store& store, const Key& key) {
  auto it = store.entries.find(key);
  if (it == store.entries.end()) return nullptr;
  store.lru.splice(store.lru.begin(), store.lru, it->second);
  return &it->second->copy;
}

PictureCache::Copy* PictureCache::find(const Key& key) {
  if (finished_.load(std::memory_order_acquire) > 0) takeFinished(true);
  return find(copies_, key);
}

void PictureCache::setMakingAhead(bool on) {
  if (!on) finishMakingAhead();
  makingAhead_ = on;
  if (on && workers_.empty())
    for (int k = makingWorkers(); k > 0; --k) workers_.emplace_back([this] { work(); });
}

bool PictureCache::makeAhead(const Key& key, const Copy& copy, cairo_surface_t* picture,
                             std::function<bool(Copy&)> make) {
  if (!makingAhead_ || jobs_.count(key) || jobs_.size() >= kMostJobs) return false;
  const std::size_t bytes = copy.image ? bytesOf(copy.image) : blockBytes(copy.width, copy.height);
  if (jobBytes_ + bytes > budget_ / 4) return false;
  auto job = std::make_unique<Job>();
  job->key = key;
  job->copy = copy;
  job->picture = cairo_surface_reference(picture);
  job->make = std::move(make);
  job->bytes = bytes;
  jobBytes_ += bytes;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(job.get());
    jobs_.emplace(key, std::move(job));
  }
  wake_.notify_one();
  return true;
}

bool PictureCache::beingMade(const Key& key) {
  auto it = jobs_.find(key);  // only this thread adds or removes jobs
  if (it == jobs_.end()) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  return it->second->state != Job::Done;
}

bool PictureCache::firstDrawing(const Key& key) {
  if (drawnParts_.size() >= kSeenLimit) drawnParts_.clear();
  Key part;
  part.picture = key.picture;
  std::memcpy(part.src, key.src, sizeof part.src);
  return drawnParts_.insert(part).second;
}

void PictureCache::finishMakingAhead() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return queue_.empty() && making_ == 0; });
  }
  takeFinished(true);
}

void PictureCache::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return !queue_.empty(); });
    Job* job = queue_.front();
    queue_.pop_front();
    job->state = Job::Making;
    ++making_;
    lock.unlock();
    const bool made = job->make(job->copy);
    lock.lock();
    job->state = Job::Done;
    job->made = made;
    --making_;
    finished_.fetch_add(1, std::memory_order_release);
    done_.notify_all();
  }
}

void PictureCache::takeFinished(bool adopt) {
  std::vector<std::unique_ptr<Job>> taken;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = jobs_.begin(); it != jobs_.end();) {
      if (it->second->state != Job::Done) {
        ++it;
        continue;
      }
      taken.push_back(std::move(it->second));
      it = jobs_.erase(it);
    }
    finished_.fetch_sub(taken.size(), std::memory_order_relaxed);
  }
  for (auto& job : taken) {
    jobBytes_ -= job->bytes;
    const Stamp* stamp = stampOf(job->picture);
    const bool current = stamp && stamp->id == job->key.picture && stamp->version == job->copy.version;
    if (adopt && job->made && !job->dropped && current && !find(copies_, job->key)) {
      Copy made = job->copy;
      if (Copy* copy = insert(copies_, budget_, job->key, made)) {
        copy->content = job->copy.content;
        copy->contentFound = job->copy.contentFound;
        copy->tiles = std::move(job->copy.tiles);
        ++counts_.made;
        ++counts_.madeAhead;
        counts_.pixelsMade += uint64_t(copy->width) * uint64_t(copy->height);
      }
    } else if (job->copy.image) {
      pixman_image_unref(job->copy.image);
    }
  }
  // Letting go of a picture may tell the cache it is gone: after the jobs are out of the way.
  for (auto& job : taken) cairo_surface_destroy(job->picture);
}

PictureCache::Copy* PictureCache::findTintedPart(const Key& key) { return find(parts_, key); }

bool PictureCache::seenBefore(const Key& key, std::size_t bytes, unsigned framesRunning) {
  // Seen again after more drawings without a copy than the budget could keep: too late, a copy
  // made now would go before it is used again.
  const auto lately = [this](uint64_t at) { return seenBytes_ - at <= budget_; };
  if (auto it = seen_.find(key); it != seen_.end()) {
    Seen& seen = it->second;
    const bool again = lately(seen.at);
    seenBytes_ += bytes;
    seen.at = seenBytes_;
    if (seen.frame != frame_) seen.framesRunning = seen.frame + 1 == frame_ ? seen.framesRunning + 1 : 1;
    seen.frame = frame_;
    return again && seen.framesRunning >= framesRunning;
  }
  if (seen_.size() >= kSeenLimit) {
    std::erase_if(seen_, [&](const auto& entry) { return !lately(entry.second.at); });
    if (seen_.size() >= kSeenLimit) seen_.clear();
  }
  seenBytes_ += bytes;
  seen_.emplace(key, Seen{seenBytes_, frame_, 1});
  return false;
}

bool PictureCache::mayMake(std::size_t pixels, bool anyway) {
  if (!anyway && madeThisFrame_ > 0 && madeThisFrame_ + pixels > kPixelsMadePerFrame) return false;
  madeThisFrame_ += pixels;
  return true;
}

pixman_image_t* PictureCache::newImage(int format, int width, int height) {
  if (pixman_image_t* image = pooledImage(format, width, height)) return image;
  return freshImage(format, width, height);
}

pixman_image_t* PictureCache::pooledImage(int format, int width, int height) {
  if (!sizeAllowed(width, height)) return nullptr;
  const std::size_t need = blockBytes(width, height);
  auto it = pool_.lower_bound(need);
  if (it == pool_.end() || it->first > need + need / 4) return nullptr;
  auto* block = static_cast<PixelBlock*>(it->second);
  pooled_ -= it->first;
  pool_.erase(it);
  pixman_image_t* image =
      pixman_image_create_bits(static_cast<pixman_format_code_t>(format), width, height, block->pixels(), width * 4);
  if (!image) {
    keepPixels(block, block->bytes);
    return nullptr;
  }
  pixman_image_set_destroy_function(image, recycle, block);
  return image;
}

pixman_image_t* PictureCache::freshImage(int format, int width, int height) {
  if (!sizeAllowed(width, height)) return nullptr;
  const std::size_t need = blockBytes(width, height);
  auto* block = static_cast<PixelBlock*>(std::malloc(need));
  if (!block) return nullptr;
  block->mark = PixelBlock::kMark;
  block->bytes = need;
  pixman_image_t* image =
      pixman_image_create_bits(static_cast<pixman_format_code_t>(format), width, height, block->pixels(), width * 4);
  if (!image) {
    std::free(block);
    return nullptr;
  }
  pixman_image_set_destroy_function(image, recycle, block);
  return image;
}

void PictureCache::recycle(pixman_image_t*, void* pixels) {
  auto* block = static_cast<PixelBlock*>(pixels);
  instance().keepPixels(block, block->bytes);
}

void PictureCache::keepPixels(void* pixels, std::size_t bytes) {
  if (bytes < kSmallestPooled || pooled_ + bytes > budget_ / 4 || copies_.bytes + pooled_ + bytes > budget_) {
    if (releasing_) {
      releasing_->blocks.push_back(pixels);
      releasing_->bytes += bytes;
    } else {
      std::free(pixels);
    }
    return;
  }
  pool_.emplace(bytes, pixels);
  pooled_ += bytes;
}

void PictureCache::trimPool(std::size_t bytes) {
  while (pooled_ > bytes && !pool_.empty()) {  // the largest first
    auto last = std::prev(pool_.end());
    pooled_ -= last->first;
    std::free(last->second);
    pool_.erase(last);
  }
}

PictureCache::Copy* PictureCache::insert(Store& store, std::size_t budget, const Key& key, const Copy& copy) {
  const std::size_t size = bytesOf(copy.image);
  if (size > budget / 4) {
    pixman_image_unref(copy.image);
    return nullptr;
  }
  if (auto it = store.entries.find(key); it != store.entries.end()) drop(store, it->second);
  evictTo(store, budget - size);
  Entry e;
  e.key = key;
  e.copy = copy;
  e.copy.width = pixman_image_get_width(copy.image);
  e.copy.height = pixman_image_get_height(copy.image);
  e.copy.made = e.copy.content = {0, 0, e.copy.width, e.copy.height};
  e.bytes = size;
  store.lru.push_front(e);
  store.entries.emplace(key, store.lru.begin());
  store.bytes += size;
  if (&store == &copies_ && copies_.bytes + pooled_ > budget_) trimPool(budget_ - copies_.bytes);
  seen_.erase(key);
  return &store.lru.front().copy;
}

PictureCache::Copy* PictureCache::insert(const Key& key, pixman_image_t* image, int offsetX, int offsetY,
                                         uint64_t version, float fractionX, float fractionY) {
  Copy copy;
  copy.image = image;
  copy.offsetX = offsetX, copy.offsetY = offsetY;
  copy.fractionX = fractionX, copy.fractionY = fractionY;
  copy.version = version;
  return insert(copies_, budget_, key, copy);
}

PictureCache::Copy* PictureCache::insertTintedPart(const Key& key, pixman_image_t* image, uint64_t version) {
  Copy copy;
  copy.image = image;
  copy.version = version;
  // Parts may be as large as their own budget allows: a quarter of it, like copies.
  return insert(parts_, partsBudget(), key, copy);
}

void PictureCache::drop(Store& store, std::list<Entry>::iterator it) {
  store.bytes -= it->bytes;
  pixman_image_unref(it->copy.image);
  store.entries.erase(it->key);
  store.lru.erase(it);
}

void PictureCache::evictTo(Store& store, std::size_t bytes) {
  while (store.bytes > bytes && !store.lru.empty()) drop(store, std::prev(store.lru.end()));
}

void PictureCache::clear() {
  // Copies being made ahead are of the drawings before: those not started go, the others once made.
  std::vector<std::unique_ptr<Job>> dropped;
  if (!jobs_.empty()) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.clear();
    for (auto it = jobs_.begin(); it != jobs_.end();) {
      it->second->dropped = true;
      if (it->second->state == Job::Queued) {
        dropped.push_back(std::move(it->second));
        it = jobs_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // The images are let go of here (a copy's pixels go back to the pool through recycle(), on
  // this thread); what the pool does not keep, and the records, wait for the releaser.
  auto released = std::make_unique<Released>();
  releasing_ = released.get();
  takeFinished(false);
  for (Store* store : {&copies_, &parts_}) {
    for (auto it = store->lru.rbegin(); it != store->lru.rend(); ++it) {  // the least recently used first
      store->bytes -= it->bytes;
      pixman_image_unref(it->copy.image);
    }
    released->stores.push_back(std::move(*store));
    *store = Store();
  }
  released->seen = std::move(seen_);
  seen_ = {};
  released->drawnParts = std::move(drawnParts_);
  drawnParts_ = {};
  for (auto& job : dropped) {
    jobBytes_ -= job->bytes;
    if (job->copy.image) pixman_image_unref(job->copy.image);
    cairo_surface_destroy(job->picture);
  }
  releasing_ = nullptr;
  releaseLater(std::move(released));
}

void PictureCache::forgetPicture(uint64_t picture) {
  for (Store* store : {&copies_, &parts_}) {
    for (auto it = store->lru.begin(); it != store->lru.end();) {
      auto next = std::next(it);
      if (it->key.picture == picture) drop(*store, it);
      it = next;
    }
  }
}

void PictureCache::setBudget(std::size_t bytes) {
  budget_ = bytes;
  evictTo(copies_, budget_);
  evictTo(parts_, partsBudget());
  trimPool(std::min(budget_ / 4, budget_ - copies_.bytes));
}

}  // namespace engine
