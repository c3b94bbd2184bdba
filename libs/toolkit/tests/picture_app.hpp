#pragma once
// A window that shows one picture at its own pixel size, for the host tests of
// both paths, with pictures whose every pixel is told apart.
#include <cstdlib>
#include <optional>

#include <toolkit/element.hpp>
#include <toolkit/run.hpp>

namespace toolkit::testing {

inline constexpr float kPictureInset = 8;  // logical pixels from the window's top-left

struct PictureApp {
  struct Msg {
    std::optional<Picture> picture;
    float clip = 0;        // the height of a scrollable around the picture; 0: none
    float scale = 1;       // the interface scale; the picture still lands one pixel per pixel
    float shift = 0;       // moves the picture right, on a white card, by a part of a pixel
    bool covered = false;  // an opaque screen over the whole window hides the picture
  };
  std::optional<Picture> picture;
  float clip = 0;
  float scale = 1;
  float shift = 0;
  bool covered = false;

  float scale_factor() const { return scale; }

  static std::pair<PictureApp, Task<Msg>> boot() { return {PictureApp{}, Task<Msg>::none()}; }
  Task<Msg> update(Msg m) {
    picture = std::move(m.picture);
    clip = m.clip;
    scale = m.scale;
    shift = m.shift;
    covered = m.covered;
    return Task<Msg>::none();
  }
  Element view() const {
    if (!picture) return space(Fill, Fill);
    if (covered) {
      Element screen = container(
          space(Fill, Fill), {.width = Fill, .height = Fill, .style = [](const Theme&) {
                                return ContainerStyle{.background = Background{Color{1, 1, 1, 1}}};
                              }});
      PictureApp under = *this;
      under.covered = false;
      return stack({under.view(), std::move(screen)});
    }
    const auto& px = *picture->pixels;
    Element shown = image(*picture, {.width = Fixed(float(px.width) / scale),
                                     .height = Fixed(float(px.height) / scale)});
    if (clip > 0) shown = scrollable(std::move(shown), {.height = Fixed(clip)});
    if (shift > 0) {
      shown = container(std::move(shown), {.style = [](const Theme&) {
                          return ContainerStyle{.background = Background{Color{1, 1, 1, 1}}};
                        }});
      return container(std::move(shown), {.padding = {kPictureInset, 0, 0, kPictureInset + shift}});
    }
    return container(std::move(shown), {.padding = Padding(kPictureInset)});
  }
};

// Red follows the row, green the column; blue marks the band a test rewrites.
inline std::uint8_t red_of(std::uint32_t y) {
  return std::uint8_t(y * 4 % 251);
}
inline std::uint8_t green_of(std::uint32_t x) {
  return std::uint8_t(x * 3 % 241);
}

inline Picture banded(std::uint64_t key, std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = &rgba[(std::size_t(y) * width + x) * 4];
      p[0] = red_of(y);
      p[1] = green_of(x);
      p[2] = 200;
      p[3] = 255;
    }
  return Picture::from_rgba(width, height, std::move(rgba), key);
}

// The same picture with rows start..end rewritten (blue 20) as a new version
// logged in the history, the way a band render changes a page.
inline Picture rewrite_rows(const Picture& p, std::uint32_t start, std::uint32_t end,
                            std::uint64_t version) {
  auto px = std::make_shared<Pixels>(*p.pixels);
  for (std::uint32_t y = start; y < end; ++y)
    for (std::uint32_t x = 0; x < px->width; ++x)
      px->rgba[(std::size_t(y) * px->width + x) * 4 + 2] = 20;
  px->version = version;
  px->history.push_back({version, start, end});
  return Picture{p.key, std::move(px)};
}

// Pixels of the shot that differ from the picture placed at the inset (in
// logical pixels, times `scale` in the shot) by more than `tolerance` in a
// channel, over rows 0..rows and columns 0..columns (0: all).
inline int mismatches(const Picture& shot, const Pixels& px, std::uint32_t rows,
                      std::uint32_t columns = 0, float scale = 1, int tolerance = 2) {
  int bad = 0;
  const auto inset = std::uint32_t(kPictureInset * scale);
  if (columns == 0) columns = px.width;
  for (std::uint32_t y = 0; y < rows; ++y)
    for (std::uint32_t x = 0; x < columns; ++x) {
      const std::uint8_t* want = &px.rgba[(std::size_t(y) * px.width + x) * 4];
      const std::uint8_t* got =
          &shot.pixels->rgba[(std::size_t(y + inset) * shot.pixels->width + x + inset) * 4];
      for (int c = 0; c < 3; ++c)
        if (std::abs(int(want[c]) - int(got[c])) > tolerance) {
          ++bad;
          break;
        }
    }
  return bad;
}

}  // namespace toolkit::testing
