#pragma once
// The size a picture file says it has, read from its header before anything is decoded, so a
// file claiming a picture far larger than the engine draws is refused without allocating it.
#include <optional>
#include <string>

namespace engine {

// The largest picture the engine decodes, on either side. The stage is 768 x 1024; the biggest
// backdrops, atlases and sheets stay well below this (at four bytes a pixel it is 256 MB).
constexpr int kMaxImageSide = 8192;

struct ImageHeader {
  enum class Format { Png, Jpeg };
  Format format = Format::Png;
  int width = 0, height = 0;
};

// The format and size of the picture in the file at `path`, or nullopt with the reason in `why`
// (cannot be opened, not a PNG or JPEG picture, a header cut short or without a size).
std::optional<ImageHeader> readImageHeader(const std::string& path, std::string& why);

}  // namespace engine
