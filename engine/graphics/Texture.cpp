#include "engine/graphics/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <cstring>
#include <optional>

#include "engine/core/Log.h"
#include "engine/graphics/ImageHeader.h"
#include "engine/graphics/PictureCache.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {

inline uint32_t mulDiv255(uint32_t c, uint32_t a) {
  uint32_t t = c * a + 128;
  return (t + (t >> 8)) >> 8;
}

const cairo_user_data_key_t kPixelsKey{};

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
  auto* pixels = static_cast<uint8_t*>(std::malloc(size_t(stride) * size_t(h)));
  if (!pixels) return nullptr;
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
        std::free(pixels);
        return nullptr;
      }
      opaque = convertRows<4, 2, 1, 0, 3>(argb, pixels, stride);
      SDL_FreeSurface(argb);
    }
  }
  if (SDL_MUSTLOCK(in)) SDL_UnlockSurface(in);
  cairo_surface_t* out =
      cairo_image_surface_create_for_data(pixels, opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, w, h, stride);
  if (cairo_surface_status(out) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(out, &kPixelsKey, pixels, std::free) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(out);
    std::free(pixels);
    return nullptr;
  }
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

}  // namespace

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
    if (Texture* t = Texture::createWithFile(path, file, &why)) {
      textures_.emplace(path, t);
      return t;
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
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second->referenceCount() == 1) {
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

void TextureCache::removeAllTextures() {
  PictureCache::instance().clear();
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
