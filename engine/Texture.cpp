/*
 * Decodes image files through SDL_image into premultiplied cairo surfaces and shares them as
 * textures keyed by full path. TextureCache::addImage() resolves a name, returns the cached
 * texture if there is one, and otherwise has Texture::createWithFile() decode and wrap the file.
 * The cache holds one counted reference per entry, and removeUnusedTextures() depends on that to
 * tell which textures nobody else keeps. Names that fail are remembered only to keep the log
 * short.
 */
#include "engine/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {

namespace {

inline uint32_t mulDiv255(uint32_t c, uint32_t a) {
  uint32_t t = c * a + 128;
  return (t + (t >> 8)) >> 8;
}

// Copies an ARGB8888 SDL surface into a new cairo surface, premultiplying. The result is RGB24
// when no pixel is transparent, so cairo can copy instead of blend when drawing it.
cairo_surface_t* surfaceFromSdl(SDL_Surface* argb) {
  const int w = argb->w, h = argb->h;
  bool opaque = true;
  // A single pixel below full alpha settles the format, so the scan ends there.
  for (int y = 0; y < h && opaque; ++y) {
    auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
    for (int x = 0; x < w; ++x) {
      if ((row[x] >> 24) != 0xff) {
        opaque = false;
        break;
      }
    }
  }
  cairo_surface_t* out = cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, w, h);
  // Cairo reports failure through the status of the surface it returns, not by a null pointer, and
  // even an error surface is given back with destroy.
  if (cairo_surface_status(out) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(out);
    return nullptr;
  }
  cairo_surface_flush(out);
  uint8_t* dst = cairo_image_surface_get_data(out);
  const int stride = cairo_image_surface_get_stride(out);
  for (int y = 0; y < h; ++y) {
    auto* in = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
    auto* o = reinterpret_cast<uint32_t*>(dst + y * stride);
    if (opaque) {
      // Copied row by row because SDL's pitch and cairo's stride may differ.
      std::memcpy(o, in, static_cast<size_t>(w) * 4);
      continue;
    }
    for (int x = 0; x < w; ++x) {
      // Both libraries keep these formats as native 32-bit words with alpha on top, so no bytes
      // need reordering.
      uint32_t p = in[x];
      uint32_t a = p >> 24;
      if (a == 0xff) {
        o[x] = p;
      } else if (a == 0) {
        // Files may keep colour under fully transparent pixels; premultiplied, it has to be zero.
        o[x] = 0;
      } else {
        // Half-transparent red 0x80FF0000 becomes 0x80800000, as 255 * 128 / 255 is 128.
        o[x] = (a << 24) | (mulDiv255((p >> 16) & 0xff, a) << 16) | (mulDiv255((p >> 8) & 0xff, a) << 8) |
               mulDiv255(p & 0xff, a);
      }
    }
  }
  cairo_surface_mark_dirty(out);
  return out;
}

// Returns a surface the caller must destroy, or null when loading, conversion or allocation fails.
cairo_surface_t* decodeFile(const std::string& path) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) return nullptr;
  SDL_Surface* argb = loaded->format->format == SDL_PIXELFORMAT_ARGB8888
                          ? loaded
                          : SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  cairo_surface_t* out = nullptr;
  if (argb) {
    // SDL allows access to the pixels of such surfaces only while they are locked.
    if (SDL_MUSTLOCK(argb)) SDL_LockSurface(argb);
    out = surfaceFromSdl(argb);
    if (SDL_MUSTLOCK(argb)) SDL_UnlockSurface(argb);
    // When no conversion was needed both pointers are the same surface, which must be freed only
    // once.
    if (argb != loaded) SDL_FreeSurface(argb);
  }
  SDL_FreeSurface(loaded);
  return out;
}

}  // namespace

// ---- Texture ---------------------------------------------------------------------------------

Texture* Texture::createWithFile(const std::string& fullPath, const std::string& name) {
  cairo_surface_t* surface = decodeFile(fullPath);
  if (!surface) return nullptr;
  Texture* t = createWithSurface(surface, name.empty() ? fullPath : name, fullPath);
  cairo_surface_destroy(surface);  // the texture holds its own reference
  return t;
}

// Accepts just the two formats that hold one 32-bit word per pixel, the layout Canvas reads when
// tinting. It takes its own reference, so the caller keeps and must release its own.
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

// Must follow direct writes to the pixels, or cairo may go on drawing from an older copy.
void Texture::markDirty() {
  if (surface_) cairo_surface_mark_dirty(surface_);
}

Texture::~Texture() {
  if (surface_) cairo_surface_destroy(surface_);
}

// ---- TextureCache ----------------------------------------------------------------------------

TextureCache& TextureCache::instance() {
  static TextureCache cache;
  return cache;
}

// The returned pointer is backed by the cache's reference; a caller that keeps it needs one of its
// own. Two names that resolve to one path share a texture, which carries the name used first.
Texture* TextureCache::addImage(const std::string& file) {
  if (file.empty()) return nullptr;
  std::string path = FileUtils::instance().fullPathForFilename(file);
  if (!path.empty()) {
    auto it = textures_.find(path);
    if (it != textures_.end()) return it->second.get();
    if (Texture* t = Texture::createWithFile(path, file)) {
      textures_.emplace(path, t);
      return t;
    }
  }
  // Only the message is held back on later calls: a failed file is looked up and tried again each
  // time.
  if (reportedMissing_.insert(file).second) {
    if (path.empty()) {
      logPrint(LogPriority::Warn, "engine", "image not found: %s", file.c_str());
    } else {
      logPrint(LogPriority::Warn, "engine", "image cannot be decoded: %s (%s)", file.c_str(), IMG_GetError());
    }
  }
  return nullptr;
}

// Tries the key as a full path first, then as a name to resolve. It never loads anything.
Texture* TextureCache::getTextureForKey(const std::string& key) const {
  auto it = textures_.find(key);
  if (it != textures_.end()) return it->second.get();
  std::string path = FileUtils::instance().fullPathForFilename(key);
  if (path.empty()) return nullptr;
  it = textures_.find(path);
  return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeUnusedTextures() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    // A count of 1 is the cache's own reference, so erasing the entry destroys the texture.
    if (it->second->referenceCount() == 1) {
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

// Textures referenced elsewhere live on, but a later addImage() decodes a new copy. Failed names
// may be logged again.
void TextureCache::removeAllTextures() {
  textures_.clear();
  reportedMissing_.clear();
}

void TextureCache::removeTexture(Texture* texture) {
  for (auto it = textures_.begin(); it != textures_.end(); ++it) {
    if (it->second.get() == texture) {
      textures_.erase(it);
      return;
    }
  }
}

}  // namespace engine
