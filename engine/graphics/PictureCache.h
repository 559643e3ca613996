#pragma once
// Pictures the canvas has resampled, kept for the frames that draw them the same way again.
//
// A picture drawn scaled, turned, mirrored or tinted costs a filtered resample (or a tinted copy)
// of every pixel it covers, and most pictures of a scene are drawn the same way frame after frame
// (every scene layer is squashed to the phone's shape). So the canvas keeps a copy of such a
// picture made at the transform it is drawn with, and later frames only composite that copy: a
// plain copy, or a blend with the opacity. A copy is made the second time the same drawing is
// seen, so a picture whose transform changes every frame (a pulse, a tween) keeps the direct path
// and costs nothing here but a lookup; but only when the copies of the drawings seen in between
// would not have filled the budget: an animation's loop too long for the cache would make copies
// that go before they are used again. A drawing that costs several times its copy when drawn
// directly (an opaque picture scaled at an opacity: a fade) is copied the first time. A large
// copy is made where the canvas shows it, and the rest of it as it comes into view: a scene wider
// than the screen (a street dragged by the finger) would otherwise resample its whole background
// in the frame the drag stops.
//
// What makes two drawings the same (Key): the picture, the part of it drawn, the linear part of the
// map to canvas pixels and the fraction of a pixel of its translation (to 1/256 of a pixel), and
// the tint. A picture moved by whole pixels reuses its copy. Opacity and blending are not part of
// it: they apply when the copy is composited.
//
// Pictures are told apart by a stamp on their cairo surface: an identity that is never reused and
// a count of the changes made to its pixels. Whoever writes into a surface that may be drawn
// (a render texture's canvas) calls notePixelsChanged(); a copy of a changed picture is brought up
// to date where it changed, or made again.
//
// Bounded in bytes (64 MB by default, and a quarter of that for tinted parts, below), least
// recently used out. Emptied with the texture cache. The pixels of copies that go are kept for the
// next copies (within the copies' budget, a quarter of it at most, also once the cache is
// emptied): fresh memory costs more to write the first time than the resample itself, and a new
// scene makes its copies in its first frames.
//
// Copies made ahead: while frames are paced (a window), the copies of pictures whose pixels never
// change (decoded pictures, a label's text) are made by workers instead of in the frame that
// needs them, so a new scene's first frames only draw. The first drawing of such a picture since
// the cache was last emptied (a scene's first frame), or one seen again, asks a worker for its
// copy and is drawn directly while the copy is made; a later frame finds it made.
// The cache itself is used by one thread, the one that draws: a worker only writes the pixels of
// the copy it was given (held by its job until the drawing thread takes it), and reads the
// picture's pixels, which never change, through a reference the job holds.
#include <cairo.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

typedef union pixman_image pixman_image_t;

namespace engine {

// A rectangle of whole pixels, [x0, x1) x [y0, y1).
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  PixelBox unite(const PixelBox& o) const;
  PixelBox intersect(const PixelBox& o) const;
};

// Call after writing into the pixels of `surface`: all of them, or the pixels in `where`.
void notePixelsChanged(cairo_surface_t* surface);
void notePixelsChanged(cairo_surface_t* surface, const PixelBox& where);
// Marks a surface whose pixels will never change (a decoded picture, a label's rasterised text):
// workers may read them while it is drawn. Call before it is first drawn.
void markPixelsFixed(cairo_surface_t* surface);
bool pixelsFixed(cairo_surface_t* surface);

class PictureCache {
 public:
  struct Key {
    uint64_t picture = 0;
    float src[4] = {};  // the part drawn: x, y, width, height in picture pixels
    float linear[4] = {};  // picture pixels to canvas pixels, without the translation
    int32_t phase[2] = {};  // the translation's fraction of a pixel, in 1/256
    uint32_t tint = 0xffffff;
    bool operator==(const Key& o) const;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };

  // A copy: `image` holds the picture as drawn with a translation of `fraction` (of a pixel),
  // its pixel (0, 0) at `offset` from the drawing's whole pixel. Outside `content` its pixels are
  // all transparent (a round brush turned, the unpainted part of a canvas), so blends that leave
  // what is under a transparent pixel as it is composite `content` only.
  struct Copy {
    pixman_image_t* image = nullptr;
    int offsetX = 0, offsetY = 0;
    float fractionX = 0, fractionY = 0;
    int width = 0, height = 0;
    uint64_t version = 0;  // of the picture's pixels it was made from
    // The part of it whose pixels are made: all of it, or for a large drawing that does not all
    // show (a street wider than the screen) what has shown so far; the rest is made as it comes
    // into view. Its other pixels are undefined.
    PixelBox made;
    PixelBox content;  // within `made`
    // Whether `content` was looked for (small copies: when made; others: when their picture
    // first changes, as a painting canvas does, so a scene's opening frames look at nothing).
    bool contentFound = false;
    // For a large copy, whether each of its tiles (kContentTile pixels a side, row by row) may
    // hold anything, so a canvas painted here and there is composited where it is painted only.
    // Empty for small copies: their content box says enough.
    static constexpr int kContentTile = 32;
    std::vector<uint8_t> tiles;
  };

  static PictureCache& instance();

  // The stamp of a surface: its identity (stamped on first use) and the count of its changes.
  static uint64_t pictureOf(cairo_surface_t* surface, uint64_t* version);
  // The part of the surface changed since `version`; false when that is no longer known (then
  // all of it may have).
  static bool changedSince(cairo_surface_t* surface, uint64_t version, PixelBox* changed);

  // The copy kept for `key` (one made ahead for it is taken now), made most recently used; null
  // when there is none.
  Copy* find(const Key& key);
  // Whether a drawing with this key was seen before, lately enough for a copy of it to be used
  // again before it goes (it is noted now). `bytes`: what its copy would take. `framesRunning`
  // (more than 1): only if it was also seen in each of that many frames running, this one
  // included (a still picture, not one whose transforms come back now and then).
  bool seenBefore(const Key& key, std::size_t bytes = 0, unsigned framesRunning = 1);
  // A new frame begins (the screen is drawn again).
  void beginFrame() {
    madeThisFrame_ = 0;
    if (enabled_) ++frame_;  // frames drawn with the cache off (tests comparing the paths) see nothing
  }
  // Whether a copy of `pixels` may be made in this frame: a frame makes copies of about
  // kPixelsMadePerFrame at most (always one), so a new scene's copies are spread over its first
  // frames instead of all falling into its second. `anyway` counts one made regardless (a copy
  // cheaper than the direct drawing).
  bool mayMake(std::size_t pixels, bool anyway);
  static constexpr std::size_t kPixelsMadePerFrame = std::size_t(1) << 20;
  // An image of w x h pixels for a copy, its pixels uninitialised: memory of copies that went
  // when there is some of the right size. Null when there is no memory.
  pixman_image_t* newImage(int format, int width, int height);
  // The same from the memory of copies that went only: null when none is of the right size.
  pixman_image_t* pooledImage(int format, int width, int height);
  // The same in new memory; any thread may make one (the drawing thread lets go of it).
  static pixman_image_t* freshImage(int format, int width, int height);
  // Takes `image` (its reference) as the copy for `key`, making room for it; null when it is
  // larger than the cache may hold (the image is released then). All of it is made and content.
  Copy* insert(const Key& key, pixman_image_t* image, int offsetX, int offsetY, uint64_t version, float fractionX,
               float fractionY);
  // The largest copy worth making, in bytes.
  std::size_t largestCopy() const { return budget_ / 4; }

  // Copies made ahead by workers (off by default: where frames are not paced, or a test wants
  // every copy made in the frame that decides it). Switching it off waits for the copies being
  // made and takes them.
  void setMakingAhead(bool on);
  bool makingAhead() const { return makingAhead_; }
  // Makes ahead the copy `copy` describes for `key` of the fixed pixels of `picture`: `make` runs
  // on a worker, writes the copy's pixels (into its image: from pooledImage(), uninitialised, or
  // when there is none one it makes with freshImage(), so that new memory is first written there)
  // and may note its content, and says whether it succeeded. False when it is not taken (making
  // ahead off, or too much being made already): the caller keeps the image.
  bool makeAhead(const Key& key, const Copy& copy, cairo_surface_t* picture, std::function<bool(Copy&)> make);
  // Whether a copy of `key` is being made ahead and not made yet.
  bool beingMade(const Key& key);
  // Whether this is the first drawing of the part of the picture `key` draws since the cache was
  // last emptied, whatever its transform (it is noted).
  bool firstDrawing(const Key& key);
  // Waits for every copy being made ahead and takes those made (tests).
  void finishMakingAhead();

  // Tinted parts of pictures: the pixels a tinted drawing resamples, tinted once instead of every
  // frame (a turned or scaled drawing that changes every frame keeps its tinted source). Keyed
  // like drawings with a zero linear part (no drawing has one): the picture, the part as whole
  // pixels and the tint; `version` is that of the picture's pixels tinted. Kept apart from the
  // copies, within a quarter of the budget, least recently used out, so making one never takes a
  // copy away.
  Copy* findTintedPart(const Key& key);
  Copy* insertTintedPart(const Key& key, pixman_image_t* image, uint64_t version);
  std::size_t largestTintedPart() const { return partsBudget() / 4; }
  std::size_t tintedPartBytes() const { return parts_.bytes; }
  std::size_t tintedParts() const { return parts_.entries.size(); }

  // Forgets every copy, tinted part and drawing seen. What that frees (the copies' pixels beyond
  // what the pool keeps, the cache's own records) is freed on the releasing thread (Releaser.h),
  // so that a scene change does not spend its frame on it.
  void clear();
  // Forgets the copies of a picture that no longer exists.
  void forgetPicture(uint64_t picture);
  // The most the copies may take; copies beyond it go, least recently used first.
  void setBudget(std::size_t bytes);
  std::size_t budget() const { return budget_; }
  // Off: every drawing takes the direct path and the copies wait (tests compare the two paths).
  void setEnabled(bool on) { enabled_ = on; }
  bool enabled() const { return enabled_; }
  // What the copies take (tinted parts not counted).
  std::size_t bytes() const { return copies_.bytes; }
  std::size_t copies() const { return copies_.entries.size(); }
  // Pixels of copies that went, kept for the next ones (within the budget with the copies).
  std::size_t pooledBytes() const { return pooled_; }

  // What the cache did, for tests and benchmarks: drawings served from a copy, copies made, and
  // copies brought up to date after their picture changed (and how many pixels that redid);
  // tinted parts made (or made again).
  struct Counts {
    uint64_t hits = 0, made = 0, updated = 0;
    uint64_t pixelsRedone = 0;  // of copies brought up to date
    uint64_t pixelsMade = 0;  // of copies made, and of their parts made as they came into view
    uint64_t tinted = 0;
    uint64_t madeAhead = 0;  // of `made`, by a worker
  };
  Counts& counts() { return counts_; }

 private:
  PictureCache() = default;
  struct Entry {
    Key key;
    Copy copy;
    std::size_t bytes = 0;
  };
  struct Store {
    std::list<Entry> lru;  // most recently used first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> entries;
    std::size_t bytes = 0;
  };
  static Copy* find(Store& store, const Key& key);
  Copy* insert(Store& store, std::size_t budget, const Key& key, const Copy& copy);
  static void evictTo(Store& store, std::size_t bytes);
  struct Released;
  static void drop(Store& store, std::list<Entry>::iterator it);
  std::size_t partsBudget() const { return budget_ / 4; }
  // The pixels of a copy that went: kept for the next copies when they fit in the budget.
  static void recycle(pixman_image_t* image, void* pixels);
  void keepPixels(void* pixels, std::size_t bytes);
  // Frees kept pixels, the largest first, until at most `bytes` of them stay.
  void trimPool(std::size_t bytes);

  // A copy being made ahead.
  struct Job {
    Key key;
    Copy copy;
    cairo_surface_t* picture = nullptr;  // held until the drawing thread takes the job
    std::function<bool(Copy&)> make;
    enum State { Queued, Making, Done } state = Queued;
    bool made = false;
    bool dropped = false;  // by clear() while a worker made it
    std::size_t bytes = 0;
  };
  // Takes the jobs the workers finished: their copies into the cache (when `adopt`, and made),
  // their pictures let go of. Under no lock when it lets go of pictures.
  void takeFinished(bool adopt);
  void work();

  Store copies_, parts_;
  // Each drawing seen and not copied, with `seenBytes_` when it was last seen (a running count
  // of the bytes the copies of every drawing seen without one would take) and in how many frames
  // running.
  struct Seen {
    uint64_t at = 0;
    uint64_t frame = 0;  // the last frame it was seen in
    unsigned framesRunning = 0;  // frames running it was seen in, up to that one
  };
  std::unordered_map<Key, Seen, KeyHash> seen_;
  uint64_t seenBytes_ = 0;
  std::size_t madeThisFrame_ = 0;  // pixels of the copies made in this frame
  uint64_t frame_ = 0;  // frames begun with the cache on
  std::multimap<std::size_t, void*> pool_;  // by size in bytes
  std::size_t pooled_ = 0;
  Released* releasing_ = nullptr;  // while clear() runs: where the pixels it frees go
  std::size_t budget_ = std::size_t(64) << 20;
  bool enabled_ = true;
  Counts counts_;

  bool makingAhead_ = false;
  std::unordered_set<Key, KeyHash> drawnParts_;  // parts of pictures drawn since the cache was emptied
  // The jobs, under `mutex_` (the drawing thread alone adds and removes them; workers change
  // their state and write their copies' pixels).
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::unordered_map<Key, std::unique_ptr<Job>, KeyHash> jobs_;
  std::deque<Job*> queue_;
  std::atomic<std::size_t> finished_{0};  // jobs done and not taken yet
  int making_ = 0;  // jobs a worker is on
  std::size_t jobBytes_ = 0;  // pixels of the jobs' copies
  std::vector<std::thread> workers_;
};

}  // namespace engine
