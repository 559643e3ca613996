#pragma once
// Decoded pictures and the cache that shares them.
//
// A texture holds its pixels in a cairo image surface, premultiplied (ARGB32, or RGB24 when the
// picture has no transparent pixel, which lets cairo copy it instead of blending). Its pixel size
// is the content size of a sprite that shows it whole.
//
// Emptying the cache only forgets entries: whoever holds a texture keeps it, so a purge never
// changes what is drawn; the next load of the same path gives the file's pixels as the file is
// then (read again, or kept from before the purge while the file is unchanged).
#include <cairo.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"
#include "engine/platform/FileUtils.h"

namespace engine {

class Texture : public Ref {
 public:
  // Takes a reference on `surface` (an image surface, ARGB32 or RGB24). `name` is the file name
  // the texture was asked for, `path` where it was found ("" for pictures made in memory).
  static Texture* createWithSurface(cairo_surface_t* surface, const std::string& name = {},
                                    const std::string& path = {}) {
    return createObject<Texture>(surface, name, path);
  }
  // Decodes a PNG or JPEG file (taken as it is, not looked up); null when it cannot be read or
  // its header claims more than kMaxImageSide (ImageHeader.h) on a side, with the reason in `why`.
  static Texture* createWithFile(const std::string& fullPath, const std::string& name = {}, std::string* why = nullptr);
  bool init(cairo_surface_t* surface, const std::string& name, const std::string& path);

  int getPixelsWide() const { return width_; }
  int getPixelsHigh() const { return height_; }
  Size getContentSize() const { return {float(width_), float(height_)}; }
  cairo_surface_t* surface() const { return surface_; }
  // True when every pixel is opaque.
  bool isOpaque() const { return opaque_; }
  const std::string& getName() const { return name_; }
  const std::string& getPath() const { return path_; }

  // Call after writing into the surface's pixels directly (render textures do).
  void markDirty();

  ~Texture() override;

 private:
  cairo_surface_t* surface_ = nullptr;
  int width_ = 0, height_ = 0;
  bool opaque_ = false;
  std::string name_, path_;
};

using TexturePtr = RefPtr<Texture>;

class TextureCache {
 public:
  static TextureCache& instance();

  // The texture for `file`, decoded on first use. The name is resolved through the search path
  // (an absolute path is taken as it is). A missing or unreadable file gives null and is logged
  // once per name.
  Texture* addImage(const std::string& file);
  // The texture held for a file name or resolved path, or null; never reads a file.
  Texture* getTextureForKey(const std::string& key) const;
  // Forgets textures nobody else holds.
  void removeUnusedTextures();
  // Forgets every entry (holders keep theirs) and the record of files already reported missing.
  void removeAllTextures();
  // While pictures are decoded ahead, the pixels of the textures a purge forgets wait with them
  // (within their budget, the longest unused going first): a later load of the same file finds
  // them instead of decoding it again, unless the file was written anew since it was read. A
  // texture still held elsewhere costs nothing to find again: its pixels live on with its holders
  // (a scene being built purges while the one it replaces still shows, and both show the hints'
  // and the fades' pictures), so a load of its unchanged file takes them for as long as they live.
  void removeTexture(Texture* texture);
  std::size_t textureCount() const { return textures_.size(); }

  // Decodes these pictures ahead, on a worker thread, so that a later addImage finds their pixels
  // ready instead of decoding them in its frame (one that comes before the worker has finished
  // waits for the one in hand, and decodes those not started itself). Only pixels are made there:
  // addImage still makes the texture, and reports a file that cannot be read, when it is asked,
  // so what a scene sees and logs is the same as without. Pictures held already, or asked for,
  // are skipped. The pictures decoded wait for their addImage (up to 48 MB, the oldest going
  // first), through removeAllTextures too: a scene change that empties the cache and builds the
  // next scene at once still finds them.
  void preload(const std::vector<std::string>& files);
  // The same for the scene about to be built (until the next call), decoded before every picture
  // asked for otherwise: its pictures the cache holds already are kept for it too, so that
  // emptying the cache just before building it hands them over instead of dropping them.
  void preloadNext(const std::vector<std::string>& files);
  // A new scene's round of wishes: pictures last asked for before the previous round and not
  // taken yet are forgotten, so that what waits is what the scenes in play may still ask for.
  void startPreloadRound();
  // Off: preload and preloadNext do nothing (a program whose frames are not paced by a clock has
  // no time ahead of them to decode in). On by default.
  void setPreloading(bool on) { preloading_ = on; }
  // Forgets every picture asked for ahead and not taken yet, and those a purge let go of (a test
  // starts afresh).
  void cancelPreloads();
  // Pictures asked for ahead and not decoded yet; and all those not taken yet, decoded or not.
  std::size_t preloadsPending() const;
  std::size_t preloadsHeld() const;
  // Files addImage has decoded itself, not ahead, since the start.
  uint64_t decodedOnRequest() const { return decodedOnRequest_; }

  ~TextureCache();

 private:
  class Preloader;
  using Entry = std::pair<std::string, TexturePtr>;
  TextureCache();
  void keepForLater(const std::vector<Entry>& gone);
  // Pictures a purge forgot while they were held elsewhere, by resolved path, not owned: each
  // goes when its pixels do (a hook on its surface), or when it is taken back.
  struct ForgetHook;
  struct Forgotten {
    cairo_surface_t* surface = nullptr;
    FileStamp stamp;
    ForgetHook* hook = nullptr;
  };
  void forget(const std::string& path, Texture* texture, const FileStamp& stamp);
  // Takes back the texture of a forgotten picture while its file is unchanged; null otherwise
  // (then it is no longer remembered).
  Texture* takeBack(const std::string& path, const std::string& file);
  void unforget(std::unordered_map<std::string, Forgotten>::iterator it);
  std::unordered_map<std::string, TexturePtr> textures_;  // by resolved path
  std::unordered_map<std::string, Forgotten> forgotten_;
  std::unordered_map<std::string, FileStamp> stamps_;  // of the files of textures_
  std::set<std::string> reportedMissing_;
  std::set<std::string> next_;  // held pictures the next scene asked for
  uint64_t decodedOnRequest_ = 0;
  bool preloading_ = true;
  std::unique_ptr<Preloader> preloader_;
};

}  // namespace engine
