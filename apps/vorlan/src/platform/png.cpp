/*
 * Checks the image size, opens the file and hands libpng one pointer per row, without copying
 * pixels. libpng reports failure by calling on_error, which stores the text and jumps back into
 * write_rgba, where the encoder is destroyed and the text returned.
 */
#include "platform/png.hpp"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace vorlan::platform::png {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Must not return to libpng, hence the jump; the text is saved first because it may not outlive
// it.
[[noreturn]] void on_error(png_structp png, png_const_charp text) {
  auto* message = static_cast<std::string*>(png_get_error_ptr(png));
  if (message) *message = text ? text : "PNG encoder failure";
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

}  // namespace

std::expected<void, std::string> write_rgba(const std::filesystem::path& file, std::uint32_t width,
                                            std::uint32_t height,
                                            std::span<const std::uint8_t> rgba) {
  // Checked before the file is opened, so a bad size cannot truncate an existing file. A 2 by 3
  // image needs exactly 24 bytes.
  if (width == 0 || height == 0 || rgba.size() != std::size_t(width) * height * 4)
    return std::unexpected(std::string("the image has no pixels"));
  std::unique_ptr<std::FILE, FileCloser> out(std::fopen(file.c_str(), "wb"));
  if (!out) return std::unexpected(std::string(std::strerror(errno)));

  std::string error;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, on_error, on_warning);
  if (!png) return std::unexpected(std::string("out of memory"));
  png_infop info = png_create_info_struct(png);
  // Built before setjmp, as is the error string: a jump must not skip the destructor of anything
  // created after it.
  std::vector<png_const_bytep> rows(height);
  for (std::uint32_t y = 0; y < height; ++y) rows[y] = rgba.data() + std::size_t(y) * width * 4;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return std::unexpected(error.empty() ? std::string("PNG encoder failure") : error);
  }
  png_init_io(png, out.get());
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  png_write_image(png, const_cast<png_bytepp>(rows.data()));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may fail only when flushed, and FileCloser drops the result of fclose, so a
  // full disk has to be caught here.
  if (std::fflush(out.get()) != 0 || std::ferror(out.get()))
    return std::unexpected(std::string(std::strerror(errno)));
  return {};
}

}  // namespace vorlan::platform::png
