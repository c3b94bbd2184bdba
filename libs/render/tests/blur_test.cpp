#include "../src/blur.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vorlan_render::detail {
namespace {

TEST(Blur, BoxWidthsMatchTheVariance) {
  for (double sigma : {1.0, 2.9, 5.0, 14.0, 60.0}) {
    SCOPED_TRACE(sigma);
    double variance = 0;
    for (int w : box_widths(sigma)) {
      EXPECT_EQ(w % 2, 1);
      variance += (w * w - 1) / 12.0;
    }
    EXPECT_NEAR(std::sqrt(variance), sigma, 0.1 * sigma + 0.3);
  }
}

// A single bright pixel spreads into a bell of the asked deviation, keeping
// its mass, symmetric about its centre.
TEST(Blur, SpreadsAPointAsAGaussian) {
  constexpr int n = 81, c = 40;
  constexpr double sigma = 6;
  std::vector<unsigned char> data(n * n, 0);
  // A 5 × 5 square of full coverage, so that values stay well above rounding.
  for (int y = c - 2; y <= c + 2; ++y)
    for (int x = c - 2; x <= c + 2; ++x) data[y * n + x] = 255;
  gaussian_blur_a8(data.data(), n, n, n, sigma);
  double mass = 0, variance = 0;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const double v = data[y * n + x];
      mass += v;
      variance += v * (x - c) * (x - c);
      EXPECT_EQ(data[y * n + x], data[(n - 1 - y) * n + (n - 1 - x)]);
    }
  EXPECT_NEAR(mass, 25 * 255, 25 * 255 * 0.03);
  // The square itself adds (5² - 1) / 12 = 2 to the variance.
  EXPECT_NEAR(std::sqrt(variance / mass - 2), sigma, 0.4);
  EXPECT_EQ(data[0], 0);
  EXPECT_LT(data[c * n + c], 255);
}

}  // namespace
}  // namespace vorlan_render::detail
