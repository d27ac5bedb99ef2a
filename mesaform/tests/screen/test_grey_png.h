// A PNG read back in grey levels, for the tests that compare pictures pixel by pixel.
#pragma once

#include <png.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace mesa::testing {

struct Grey {
  png_uint_32 width = 0, height = 0;  // 0 when the bytes were not a PNG
  std::vector<png_byte> pixels;
  png_byte At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

inline Grey DecodeGrey(const std::string& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Grey g;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return g;
  image.format = PNG_FORMAT_GRAY;
  g.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, g.pixels.data(), 0, nullptr)) return g;
  g.width = image.width;
  g.height = image.height;
  return g;
}

inline Grey ReadGrey(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return DecodeGrey(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

}  // namespace mesa::testing
