#include "engine/graphics/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/core/Log.h"
#include "engine/graphics/ImageHeader.h"
#include "engine/graphics/PictureCache.h"
#include "engine/graphics/Releaser.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {

inline uint32_t mulDiv255(uint32_t c, uint32_t a) {
  uint32_t t = c * a + 128;
  return (t + (t >> 8)) >> 8;
}

const cairo_user_data_key_t kPixelsKey{};

// A picture's pixels: a block of their size in bytes, then the pixels (aligned as malloc's).
constexpr std::size_t kPixelsHeader = 64;

void releasePixels(void* block) { freeLater(block, *static_cast<std::size_t*>(block)); }

// Pixels of the SDL formats the decoder hands out, read as straight 0xAARRGGBB.
template <int R, int G, int B, int A>
inline uint32_t readPixel(const uint8_t* p) {
  uint32_t a = 0xff;
  if constexpr (A >= 0) a = p[A];
  return (a << 24) | (uint32_t(p[R]) << 16) | (uint32_t(p[G]) << 8) | uint32_t(p[B]);
}

// Converts and premultiplies in one pass into `out` (rows of `outStride` bytes); returns whether
// every pixel is opaque.
template <int Bytes, int R, int G, int B, int A>
bool convertRows(const SDL_Surface* in, uint8_t* out, int outStride) {
  uint32_t allAlpha = 0xff;
  for (int y = 0; y < in->h; ++y) {
    const uint8_t* src = static_cast<const uint8_t*>(in->pixels) + y * in->pitch;
    auto* o = reinterpret_cast<uint32_t*>(out + y * outStride);
    for (int x = 0; x < in->w; ++x, src += Bytes) {
      uint32_t p = readPixel<R, G, B, A>(src);
      uint32_t a = p >> 24;
      allAlpha &= a;
      if (a == 0xff) {
        o[x] = p;
      } else if (a == 0) {
        o[x] = 0;
      } else {
        o[x] = (a << 24) | (mulDiv255((p >> 16) & 0xff, a) << 16) | (mulDiv255((p >> 8) & 0xff, a) << 8) |
               mulDiv255(p & 0xff, a);
      }
    }
  }
  return allAlpha == 0xff;
}

// Copies a decoded SDL surface into a new cairo surface, premultiplying. The result is RGB24
// when no pixel is transparent, so drawing it is a copy rather than a blend. The common formats
// are converted here in one pass; others go through SDL first.
cairo_surface_t* surfaceFromSdl(SDL_Surface* in) {
  const int w = in->w, h = in->h;
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);  // the same for RGB24
  if (w <= 0 || h <= 0 || stride <= 0) return nullptr;
  const std::size_t bytes = kPixelsHeader + size_t(stride) * size_t(h);
  void* block = std::malloc(bytes);
  if (!block) return nullptr;
  *static_cast<std::size_t*>(block) = bytes;
  auto* pixels = static_cast<uint8_t*>(block) + kPixelsHeader;
  bool opaque = false;
  if (SDL_MUSTLOCK(in)) SDL_LockSurface(in);
  switch (in->format->format) {
    case SDL_PIXELFORMAT_ARGB8888:
      opaque = convertRows<4, 2, 1, 0, 3>(in, pixels, stride);
      break;
    case SDL_PIXELFORMAT_ABGR8888:
      opaque = convertRows<4, 0, 1, 2, 3>(in, pixels, stride);
      break;
    case SDL_PIXELFORMAT_RGB24:
      opaque = convertRows<3, 0, 1, 2, -1>(in, pixels, stride);
      break;
    case SDL_PIXELFORMAT_BGR24:
      opaque = convertRows<3, 2, 1, 0, -1>(in, pixels, stride);
      break;
    default: {
      SDL_Surface* argb = SDL_ConvertSurfaceFormat(in, SDL_PIXELFORMAT_ARGB8888, 0);
      if (!argb) {
        if (SDL_MUSTLOCK(in)) SDL_UnlockSurface(in);
        std::free(block);
        return nullptr;
      }
      opaque = convertRows<4, 2, 1, 0, 3>(argb, pixels, stride);
      SDL_FreeSurface(argb);
    }
  }
  if (SDL_MUSTLOCK(in)) SDL_UnlockSurface(in);
  cairo_surface_t* out =
      cairo_image_surface_create_for_data(pixels, opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, w, h, stride);
  // Let go of off the drawing thread (a scene change lets go of many pictures at once).
  if (cairo_surface_status(out) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(out, &kPixelsKey, block, releasePixels) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(out);
    std::free(block);
    return nullptr;
  }
  markPixelsFixed(out);  // a decoded picture is never drawn into
  return out;
}

// Every picture file is decoded here, into its pixels or null with the reason. Its header is read
// first: a file that is no PNG or JPEG, or claims a picture larger than the engine draws, is
// refused before anything is allocated, and the decoder used is the one for the format the header
// shows. Safe on any thread: it touches nothing but the file and the new surface.
cairo_surface_t* decodeFile(const std::string& path, std::string* why) {
  std::string failure;
  std::optional<ImageHeader> header = readImageHeader(path, failure);
  if (header && (header->width > kMaxImageSide || header->height > kMaxImageSide)) {
    failure = "it is " + std::to_string(header->width) + " x " + std::to_string(header->height) +
              " pixels; the engine draws pictures of at most " + std::to_string(kMaxImageSide) + " on a side";
    header.reset();
  }
  cairo_surface_t* out = nullptr;
  if (header) {
    SDL_RWops* in = SDL_RWFromFile(path.c_str(), "rb");
    const char* type = header->format == ImageHeader::Format::Png ? "PNG" : "JPG";
    if (SDL_Surface* loaded = in ? IMG_LoadTyped_RW(in, /*freesrc=*/1, type) : nullptr) {
      out = surfaceFromSdl(loaded);
      SDL_FreeSurface(loaded);
      if (!out) failure = "no memory for its pixels";
    } else {
      failure = IMG_GetError();
    }
  }
  if (!out && why) *why = failure;
  return out;
}

// Decoded pictures nobody has asked for yet are kept up to this many bytes; the oldest go first.
constexpr std::size_t kPreloadedBytes = std::size_t(48) << 20;

std::size_t bytesOf(cairo_surface_t* s) {
  return std::size_t(cairo_image_surface_get_stride(s)) * std::size_t(cairo_image_surface_get_height(s));
}

// Pictures are decoded ahead by this many workers: enough to keep up with a scene change on a
// phone's cores, and never all of them.
int decodingWorkers() {
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(static_cast<int>(cores) - 1, 1, 3);
}

}  // namespace

// ---- Preloader -------------------------------------------------------------------------------

// The workers that decode pictures ahead. They only turn files into pixels: the textures are
// made, and the files that cannot be read are reported, on the thread that asks for them. Pictures
// the cache let go of in a purge wait here too, with the stamp of the file they were read from:
// one asked for again is taken from here while its file is unchanged, instead of decoded again.
class TextureCache::Preloader {
 public:
  ~Preloader() {
    cancelAll();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (SDL_Thread* worker : workers_) SDL_WaitThread(worker, nullptr);
    releaseDeferred();
  }

  // `first`: before every picture waiting (the scene about to be built needs it soonest).
  void add(const std::string& path, bool first = false) {
    std::lock_guard<std::mutex> lock(mutex_);
    releaseDeferred();
    if (auto it = jobs_.find(path); it != jobs_.end()) {
      // Wanted again: kept as long as the new wish, and dropped for room as late.
      it->second.round = round_;
      it->second.order = ++orders_;
      it->second.asked = true;
      if (first && it->second.state == Job::Queued) {
        unqueue(path);
        queueFirst(path);
      }
      return;
    }
    if (workers_.empty()) {
      // The decoders are set up here, once, so that no worker does it. SDL threads: SDL frees
      // what it keeps per thread (its error text) when a thread ends.
      IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
      for (int k = decodingWorkers(); k > 0; --k)
        if (SDL_Thread* worker = SDL_CreateThread(
                [](void* self) {
                  static_cast<Preloader*>(self)->run();
                  return 0;
                },
                "decode-ahead", this))
          workers_.push_back(worker);
    }
    Job& job = jobs_[path];
    job.order = ++orders_;
    job.round = round_;
    if (first) queueFirst(path);
    else queue_.push_back(path);
    wake_.notify_one();
  }

  // A new round of urgent wishes: they go before all others, in the order asked.
  void startFirsts() {
    std::lock_guard<std::mutex> lock(mutex_);
    firsts_ = 0;
  }

  // The decoded pixels of `path` (null with the reason when it could not be decoded) and the stamp
  // of the file they came from, waiting while a worker decodes it. False when it was not asked
  // for or not started yet, or was let go of and its file has changed since: then it is
  // forgotten, and the caller decodes it itself.
  bool take(const std::string& path, cairo_surface_t** surface, std::string* why, FileStamp* stamp) {
    std::unique_lock<std::mutex> lock(mutex_);
    releaseDeferred();
    auto it = jobs_.find(path);
    if (it == jobs_.end()) return false;
    if (it->second.state == Job::Queued) {
      unqueue(path);
      jobs_.erase(it);
      return false;
    }
    done_.wait(lock, [&] {
      auto job = jobs_.find(path);
      return job == jobs_.end() || job->second.state == Job::Done;
    });
    it = jobs_.find(path);
    if (it == jobs_.end()) return false;  // dropped for room meanwhile
    Job& job = it->second;
    if (job.kept && !(fileStampOf(path) == job.stamp)) {
      drop(it);
      return false;
    }
    *surface = job.surface;
    *why = job.why;
    *stamp = job.stamp;
    if (*surface) readyBytes_ -= bytesOf(*surface);
    jobs_.erase(it);
    return true;
  }

  // Forgets `path` unless a worker is decoding it (its pixels are had another way).
  void discard(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    releaseDeferred();
    auto it = jobs_.find(path);
    if (it == jobs_.end() || it->second.state == Job::Decoding) return;
    if (it->second.state == Job::Queued) unqueue(path);
    drop(it);
  }

  // Takes (a reference on) pixels decoded already, from the file as `stamp` says, as if decoded
  // ahead; `kept`: let go of by the cache, so taken only while the file is unchanged.
  // A picture let go of is kept only while there is room: keeping it never frees others.
  void adopt(const std::string& path, cairo_surface_t* surface, const FileStamp& stamp, bool kept) {
    std::lock_guard<std::mutex> lock(mutex_);
    releaseDeferred();
    if (jobs_.count(path)) return;  // asked for already
    if (kept && readyBytes_ + bytesOf(surface) > kPreloadedBytes) return;
    Job& job = jobs_[path];
    job.round = round_;
    job.state = Job::Done;
    job.surface = cairo_surface_reference(surface);
    job.stamp = stamp;
    job.kept = kept;
    job.asked = !kept;
    job.adopted = true;
    job.order = ++orders_;
    readyBytes_ += bytesOf(surface);
    dropOldestReady(job.order);
  }

  // A new round of wishes: pictures last asked for before the previous round and not taken yet
  // are dropped (those waiting for a worker too). Pictures the cache let go of are no wish: they
  // go only for room, the longest unused first (many scenes share a few pictures: the round
  // fade's, the hints', the particles').
  void newRound() {
    std::lock_guard<std::mutex> lock(mutex_);
    releaseDeferred();
    ++round_;
    for (auto it = jobs_.begin(); it != jobs_.end();) {
      Job& job = it->second;
      if (job.round + 1 >= round_ || job.state == Job::Decoding || job.kept) {
        ++it;
        continue;
      }
      if (job.state == Job::Queued) unqueue(it->first);
      it = drop(it);
    }
  }

  // Forgets every picture asked for, waiting for those being decoded.
  void cancelAll() {
    std::unique_lock<std::mutex> lock(mutex_);
    queue_.clear();
    firsts_ = 0;
    done_.wait(lock, [&] { return decoding_ == 0; });
    releaseDeferred();
    for (auto& [path, job] : jobs_)
      if (job.surface) cairo_surface_destroy(job.surface);
    jobs_.clear();
    readyBytes_ = 0;
  }

  std::size_t pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::size_t(
        std::count_if(jobs_.begin(), jobs_.end(), [](const auto& j) { return j.second.state != Job::Done; }));
  }

  std::size_t held() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return jobs_.size();
  }

 private:
  struct Job {
    enum State { Queued, Decoding, Done } state = Queued;
    cairo_surface_t* surface = nullptr;
    std::string why;
    FileStamp stamp;
    bool kept = false;
    bool asked = true;  // by a scene (kept pixels: since they were let go of)
    bool adopted = false;  // pixels the cache had: they may have been drawn (see drop)
    uint64_t order = 0;
    uint64_t round = 0;
  };

  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
      if (stop_) return;
      const std::string path = queue_.front();
      queue_.pop_front();
      if (firsts_ > 0) --firsts_;
      jobs_[path].state = Job::Decoding;
      ++decoding_;
      lock.unlock();
      std::string why;
      const FileStamp stamp = fileStampOf(path);
      cairo_surface_t* surface = decodeFile(path, &why);
      lock.lock();
      --decoding_;
      Job& job = jobs_[path];
      job.state = Job::Done;
      job.surface = surface;
      job.why = why;
      job.stamp = stamp;
      if (surface) readyBytes_ += bytesOf(surface);
      dropOldestReady(job.order, true);
      done_.notify_all();
    }
  }

  // Puts `path` after the urgent wishes of this round, before all others.
  void queueFirst(const std::string& path) {
    queue_.insert(queue_.begin() + static_cast<std::ptrdiff_t>(firsts_), path);
    ++firsts_;
  }

  void unqueue(const std::string& path) {
    auto at = std::find(queue_.begin(), queue_.end(), path);
    if (at == queue_.end()) return;
    if (static_cast<std::size_t>(at - queue_.begin()) < firsts_) --firsts_;
    queue_.erase(at);
  }

  // Forgets a job that is not being decoded, with its pixels. Pixels the cache had may have been
  // drawn, and letting go of a drawn picture tells the picture cache, which lives on the thread
  // that draws: a worker leaves those to that thread (releaseDeferred).
  using Jobs = std::unordered_map<std::string, Job>;
  Jobs::iterator drop(Jobs::iterator it, bool onWorker = false) {
    if (it->second.surface) {
      readyBytes_ -= bytesOf(it->second.surface);
      if (onWorker && it->second.adopted) released_.push_back(it->second.surface);
      else cairo_surface_destroy(it->second.surface);
    }
    return jobs_.erase(it);
  }

  // On the thread that asks (under the lock): lets go of the pixels a worker dropped for room.
  void releaseDeferred() {
    for (cairo_surface_t* surface : released_) cairo_surface_destroy(surface);
    released_.clear();
  }

  // Past the budget, the pictures asked for longest ago go (never `keep`, the one just decoded):
  // those the cache let go of and no scene asked for since first, then the wishes.
  void dropOldestReady(uint64_t keep, bool onWorker = false) {
    while (readyBytes_ > kPreloadedBytes) {
      auto oldest = jobs_.end();
      const auto before = [](const Job& a, const Job& b) { return a.asked != b.asked ? b.asked : a.order < b.order; };
      for (auto it = jobs_.begin(); it != jobs_.end(); ++it)
        if (it->second.state == Job::Done && it->second.surface && it->second.order != keep &&
            (oldest == jobs_.end() || before(it->second, oldest->second)))
          oldest = it;
      if (oldest == jobs_.end()) return;
      drop(oldest, onWorker);
    }
  }

  mutable std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<std::string> queue_;
  std::size_t firsts_ = 0;  // the urgent wishes at the front of the queue
  Jobs jobs_;
  std::vector<cairo_surface_t*> released_;  // dropped by a worker, let go of by the asking thread
  std::vector<SDL_Thread*> workers_;
  uint64_t orders_ = 0;
  uint64_t round_ = 0;
  std::size_t readyBytes_ = 0;
  int decoding_ = 0;
  bool stop_ = false;
};

// ---- Texture ---------------------------------------------------------------------------------

Texture* Texture::createWithFile(const std::string& fullPath, const std::string& name, std::string* why) {
  cairo_surface_t* surface = decodeFile(fullPath, why);
  if (!surface) return nullptr;
  Texture* t = createWithSurface(surface, name.empty() ? fullPath : name, fullPath);
  cairo_surface_destroy(surface);  // the texture holds its own reference
  return t;
}

bool Texture::init(cairo_surface_t* surface, const std::string& name, const std::string& path) {
  if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  cairo_format_t format = cairo_image_surface_get_format(surface);
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return false;
  surface_ = cairo_surface_reference(surface);
  width_ = cairo_image_surface_get_width(surface);
  height_ = cairo_image_surface_get_height(surface);
  opaque_ = format == CAIRO_FORMAT_RGB24;
  name_ = name;
  path_ = path;
  return true;
}

void Texture::markDirty() {
  if (!surface_) return;
  cairo_surface_mark_dirty(surface_);
  notePixelsChanged(surface_);
}

Texture::~Texture() {
  if (surface_) cairo_surface_destroy(surface_);
}

// ---- TextureCache ----------------------------------------------------------------------------

// On the surface of a forgotten picture: when its pixels go, so does the cache's note of them.
// A hook whose note went first (taken back, replaced, the cache gone) only frees itself.
struct TextureCache::ForgetHook {
  TextureCache* cache;
  std::string path;
  cairo_surface_t* surface;
};

namespace {

const cairo_user_data_key_t kForgetHookKey{};

}  // namespace

TextureCache::TextureCache() : preloader_(std::make_unique<Preloader>()) {}

TextureCache::~TextureCache() {
  for (auto& [path, entry] : forgotten_) entry.hook->cache = nullptr;
}

void TextureCache::forget(const std::string& path, Texture* texture, const FileStamp& stamp) {
  if (auto it = forgotten_.find(path); it != forgotten_.end()) unforget(it);
  cairo_surface_t* surface = texture->surface();
  auto* hook = new ForgetHook{this, path, surface};
  const auto gone = [](void* data) {
    auto* h = static_cast<ForgetHook*>(data);
    if (h->cache) {
      auto entry = h->cache->forgotten_.find(h->path);
      if (entry != h->cache->forgotten_.end() && entry->second.hook == h) h->cache->forgotten_.erase(entry);
    }
    delete h;
  };
  // Replacing an earlier hook of the surface frees it (it is no longer any entry's).
  if (cairo_surface_set_user_data(surface, &kForgetHookKey, hook, gone) != CAIRO_STATUS_SUCCESS) {
    delete hook;
    return;
  }
  forgotten_[path] = {surface, stamp, hook};
}

void TextureCache::unforget(std::unordered_map<std::string, Forgotten>::iterator it) {
  it->second.hook->cache = nullptr;  // freed with the surface
  forgotten_.erase(it);
}

Texture* TextureCache::takeBack(const std::string& path, const std::string& file) {
  auto it = forgotten_.find(path);
  if (it == forgotten_.end()) return nullptr;
  const Forgotten entry = it->second;
  unforget(it);
  if (!(fileStampOf(path) == entry.stamp)) return nullptr;
  Texture* t = Texture::createWithSurface(entry.surface, file, path);
  if (!t) return nullptr;
  textures_.emplace(path, t);
  stamps_[path] = entry.stamp;
  preloader_->discard(path);  // kept there too, maybe: the same pixels
  return t;
}

TextureCache& TextureCache::instance() {
  static TextureCache cache;
  return cache;
}

Texture* TextureCache::addImage(const std::string& file) {
  if (file.empty()) return nullptr;
  std::string path = FileUtils::instance().fullPathForFilename(file);
  std::string why;
  if (!path.empty()) {
    auto it = textures_.find(path);
    if (it != textures_.end()) return it->second.get();
    next_.erase(path);
    cairo_surface_t* surface = nullptr;
    FileStamp stamp;
    if (!preloader_->take(path, &surface, &why, &stamp)) {
      if (Texture* t = takeBack(path, file)) return t;
      stamp = fileStampOf(path);
      surface = decodeFile(path, &why);
      ++decodedOnRequest_;
    }
    if (surface) {
      Texture* t = Texture::createWithSurface(surface, file, path);
      cairo_surface_destroy(surface);  // the texture holds its own reference
      if (t) {
        textures_.emplace(path, t);
        stamps_[path] = stamp;
        if (auto old = forgotten_.find(path); old != forgotten_.end()) unforget(old);
        return t;
      }
    }
  }
  if (reportedMissing_.insert(file).second) {
    if (path.empty()) {
      logPrint(LogPriority::Warn, "engine", "image not found: %s", excerpt(file).c_str());
    } else {
      logPrint(LogPriority::Warn, "engine", "image cannot be decoded: %s (%s)", excerpt(file).c_str(), why.c_str());
    }
  }
  return nullptr;
}

void TextureCache::preload(const std::vector<std::string>& files) {
  if (!preloading_) return;
  for (const std::string& file : files) {
    if (file.empty()) continue;
    const std::string path = FileUtils::instance().fullPathForFilename(file);
    if (!path.empty() && !textures_.count(path) && !takeBack(path, file)) preloader_->add(path);
  }
}

void TextureCache::preloadNext(const std::vector<std::string>& files) {
  next_.clear();
  if (!preloading_) return;
  preloader_->startFirsts();
  for (const std::string& file : files) {
    if (file.empty()) continue;
    const std::string path = FileUtils::instance().fullPathForFilename(file);
    if (path.empty()) continue;
    if (textures_.count(path) || takeBack(path, file)) next_.insert(path);
    else preloader_->add(path, true);
  }
}

void TextureCache::startPreloadRound() { preloader_->newRound(); }

void TextureCache::cancelPreloads() {
  next_.clear();
  while (!forgotten_.empty()) unforget(forgotten_.begin());
  preloader_->cancelAll();
}

std::size_t TextureCache::preloadsPending() const { return preloader_->pending(); }

std::size_t TextureCache::preloadsHeld() const { return preloader_->held(); }

Texture* TextureCache::getTextureForKey(const std::string& key) const {
  auto it = textures_.find(key);
  if (it != textures_.end()) return it->second.get();
  std::string path = FileUtils::instance().fullPathForFilename(key);
  if (path.empty()) return nullptr;
  it = textures_.find(path);
  return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeUnusedTextures() {
  PictureCache::instance().clear();
  std::vector<Entry> gone;
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second->referenceCount() == 1) {
      gone.emplace_back(it->first, it->second);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
  keepForLater(gone);
}

void TextureCache::removeAllTextures() {
  PictureCache::instance().clear();
  std::vector<Entry> gone(textures_.begin(), textures_.end());
  textures_.clear();
  reportedMissing_.clear();
  keepForLater(gone);
}

// The pictures let go of wait for a later load of their file, up to the budget of pictures
// decoded ahead: those the next scene asked for as if decoded ahead for it (taken whatever their
// file's stamp, as a picture decoded ahead is), then all others while their file is unchanged,
// the next scene's kept longest. Those still held elsewhere are also remembered, without a hold,
// for as long as their pixels live: found again even when there was no room to keep them. Not
// while nothing is decoded ahead (a program whose frames are not paced keeps nothing).
void TextureCache::keepForLater(const std::vector<Entry>& gone) {
  std::vector<std::pair<const Entry*, FileStamp>> forNext;
  for (const Entry& entry : gone) {
    FileStamp known;
    if (auto stamp = stamps_.find(entry.first); stamp != stamps_.end()) {
      known = stamp->second;
      stamps_.erase(stamp);
    }
    if (next_.erase(entry.first)) {
      forNext.emplace_back(&entry, known);
    } else if (preloading_) {
      if (entry.second->referenceCount() > 1) forget(entry.first, entry.second.get(), known);
      preloader_->adopt(entry.first, entry.second->surface(), known, true);
    }
  }
  for (const auto& [entry, known] : forNext) preloader_->adopt(entry->first, entry->second->surface(), known, false);
}

void TextureCache::removeTexture(Texture* texture) {
  for (auto it = textures_.begin(); it != textures_.end(); ++it) {
    if (it->second.get() == texture) {
      stamps_.erase(it->first);
      textures_.erase(it);
      return;
    }
  }
}

}  // namespace engine
