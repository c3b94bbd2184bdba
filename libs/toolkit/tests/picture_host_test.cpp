// The software host shows pictures: a window on the offscreen platform, grabbed.
#include <toolkit/run.hpp>

#include <gtest/gtest.h>

#include "picture_app.hpp"
#include "support.hpp"

namespace toolkit {
namespace {

using testing::PictureApp;

TEST(SoftwareHost, PicturesShowTheirRowsAndBadOnesDrawNothing) {
  testing::app();
  Settings s;
  s.size = {160, 120};
  s.show_window = false;
  Program<PictureApp, PictureApp::Msg> p(s, &PictureApp::boot);
  EXPECT_FALSE(p.runtime().uses_gpu());

  const Picture page = testing::banded(3, 96, 64);
  p.runtime().post(PictureApp::Msg{page});
  p.runtime().pump();
  Picture shot = p.runtime().grab();
  ASSERT_EQ(shot.pixels->width, 160u);
  EXPECT_EQ(testing::mismatches(shot, *page.pixels, 64), 0);

  // A band rewritten under the same key shows its new rows.
  const Picture edited = testing::rewrite_rows(page, 16, 24, 2);
  p.runtime().post(PictureApp::Msg{edited});
  p.runtime().pump();
  shot = p.runtime().grab();
  EXPECT_EQ(testing::mismatches(shot, *edited.pixels, 64), 0);

  // Bytes short of width x height x 4 are refused, not read past their end.
  auto short_px = std::make_shared<Pixels>(*page.pixels);
  short_px->rgba.resize(short_px->rgba.size() / 2);
  p.runtime().post(PictureApp::Msg{Picture{4, short_px}});
  p.runtime().pump();
  shot = p.runtime().grab();
  EXPECT_EQ(testing::mismatches(shot, *page.pixels, 64), 96 * 64);
}

}  // namespace
}  // namespace toolkit
