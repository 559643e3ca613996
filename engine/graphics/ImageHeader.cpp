#include "engine/graphics/ImageHeader.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace engine {
namespace {

struct CloseFile {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

bool readExactly(std::FILE* f, uint8_t* out, std::size_t n) { return std::fread(out, 1, n, f) == n; }

uint32_t bigEndian32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint16_t bigEndian16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// A PNG starts with its signature, then the IHDR chunk: length 13, "IHDR", width, height.
std::optional<ImageHeader> pngHeader(std::FILE* f, std::string& why) {
  uint8_t chunk[16];
  if (!readExactly(f, chunk, sizeof chunk) || bigEndian32(chunk) != 13 || chunk[4] != 'I' || chunk[5] != 'H' ||
      chunk[6] != 'D' || chunk[7] != 'R') {
    why = "a PNG without its header";
    return std::nullopt;
  }
  const uint32_t w = bigEndian32(chunk + 8), h = bigEndian32(chunk + 12);
  if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) {
    why = "a PNG whose header gives no size";
    return std::nullopt;
  }
  return ImageHeader{ImageHeader::Format::Png, static_cast<int>(w), static_cast<int>(h)};
}

// A JPEG is a run of marked segments; the size is in the first start-of-frame segment, which may
// come after any number of others (metadata, tables), each giving its own length.
std::optional<ImageHeader> jpegHeader(std::FILE* f, std::string& why) {
  why = "a JPEG without a frame header";
  for (;;) {
    int c = std::fgetc(f);
    if (c != 0xFF) return std::nullopt;
    do c = std::fgetc(f);
    while (c == 0xFF);  // fill bytes
    if (c == EOF || c == 0xD9 || c == 0xDA) return std::nullopt;  // the end, or the picture data first
    if (c == 0x01 || (c >= 0xD0 && c <= 0xD7)) continue;  // markers without a segment
    uint8_t length[2];
    if (!readExactly(f, length, 2) || bigEndian16(length) < 2) return std::nullopt;
    const bool frame = c >= 0xC0 && c <= 0xCF && c != 0xC4 && c != 0xC8 && c != 0xCC;
    if (!frame) {
      if (std::fseek(f, bigEndian16(length) - 2, SEEK_CUR) != 0) return std::nullopt;
      continue;
    }
    uint8_t sof[5];  // precision, height, width
    if (!readExactly(f, sof, sizeof sof)) return std::nullopt;
    const int h = bigEndian16(sof + 1), w = bigEndian16(sof + 3);
    if (w == 0 || h == 0) {
      why = "a JPEG whose header gives no size";
      return std::nullopt;
    }
    return ImageHeader{ImageHeader::Format::Jpeg, w, h};
  }
}

}  // namespace

std::optional<ImageHeader> readImageHeader(const std::string& path, std::string& why) {
  File f(std::fopen(path.c_str(), "rb"));
  if (!f) {
    why = "cannot be opened";
    return std::nullopt;
  }
  uint8_t magic[8];
  const std::size_t got = std::fread(magic, 1, sizeof magic, f.get());
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (got == 8 && std::equal(magic, magic + 8, kPng)) return pngHeader(f.get(), why);
  if (got >= 3 && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF) {
    std::fseek(f.get(), 2, SEEK_SET);
    return jpegHeader(f.get(), why);
  }
  why = "not a PNG or JPEG picture";
  return std::nullopt;
}

}  // namespace engine
