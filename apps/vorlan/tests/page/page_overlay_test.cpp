// The page overlay: click counting against the clock and the distance, markers before clicks,
// drags that leave the page, and what it draws.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "../interface/ui_support.hpp"
#include "app/message.hpp"
#include "page/page_overlay.hpp"

namespace vorlan {
namespace {

using namespace std::chrono_literals;
using toolkit::Instant;
using toolkit::Point;
using Tag = Message::Tag;

const toolkit::Rect kBounds{100, 50, 800, 900};  // the overlay in the window

struct Driver {
  page::PageOverlay overlay;
  std::any state = overlay.state();
  Instant now = Instant{} + 100h;

  std::optional<Message> send(const toolkit::Event& e, Point at) {
    const toolkit::Cursor cursor{at};
    auto action = overlay.update_at(state, e, kBounds, cursor, now);
    if (!action || !action->message) return std::nullopt;
    EXPECT_TRUE(action->capture);
    return std::any_cast<Message>(*action->message);
  }
  std::optional<Message> press(Point at, toolkit::MouseButton b = toolkit::MouseButton::Left) {
    return send(toolkit::event::PointerPressed{b, at, 1}, at);
  }
  std::optional<Message> release(Point at) {
    return send(toolkit::event::PointerReleased{toolkit::MouseButton::Left, at}, at);
  }
  std::optional<Message> move(Point at) { return send(toolkit::event::PointerMoved{at}, at); }
};

TEST(PageOverlay, ClicksCountOnWithinTheIntervalAndDistance) {
  const struct {
    std::chrono::nanoseconds gap;
    float dx, dy;
    Tag second;
  } cases[] = {
      {449ms, 4, 0, Tag::PageDoubleClick},   {449'999'999ns, 0, 0, Tag::PageDoubleClick},
      {450ms, 0, 0, Tag::PagePress},         {10ms, 5, 0, Tag::PagePress},
      {10ms, 3, 4, Tag::PagePress},  // 5 px away on the diagonal
      {10ms, 3, 3.9f, Tag::PageDoubleClick},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.gap.count() << "ns " << c.dx << "," << c.dy);
    Driver d;
    d.overlay.zoom = 2;
    EXPECT_EQ(d.press({200, 100})->tag, Tag::PagePress);
    d.release({200, 100});
    d.now += c.gap;
    const auto m = d.press({200 + c.dx, 100 + c.dy});
    ASSERT_TRUE(m);
    EXPECT_EQ(m->tag, c.second);
  }
}

TEST(PageOverlay, RapidClicksCycleAndMarkersLeaveTheCountAlone) {
  Driver d;
  d.overlay.zoom = 1;
  d.overlay.page = 3;
  d.overlay.notes = {{50, 50, 7}};
  std::vector<Tag> tags;
  for (int i = 0; i < 4; ++i) {
    tags.push_back(d.press({300, 300})->tag);
    d.release({300, 300});
    d.now += 100ms;
    if (i == 0) {
      // A marker click between two page clicks: the note opens, the timing holds.
      const auto note = d.press({100 + 50, 50 + 50});
      ASSERT_TRUE(note);
      EXPECT_EQ(note->tag, Tag::OpenSceneNote);
    }
  }
  EXPECT_EQ(tags, (std::vector<Tag>{Tag::PagePress, Tag::PageDoubleClick, Tag::PageTripleClick,
                                    Tag::PagePress}));
  const auto m = d.press({100 + 20, 50 + 40});
  EXPECT_EQ(m->get<Tag::PagePress>().page, 3u);
  EXPECT_FLOAT_EQ(m->get<Tag::PagePress>().point.x, 20);
  EXPECT_FLOAT_EQ(m->get<Tag::PagePress>().point.y, 40);
}

TEST(PageOverlay, MarkerHitsAndTheirOrder) {
  Driver d;
  d.overlay.zoom = 2;
  d.overlay.notes = {{100, 100, 1}};
  d.overlay.comments = {{100, 100, 2}, {300, 100, 3}};
  d.overlay.groups = {{4, 7, 5, 200, 300, false}};
  const auto at = [](float px, float py) { return Point{100 + px * 2, 50 + py * 2}; };
  EXPECT_EQ(d.press(at(108, 100))->tag, Tag::OpenSceneNote);  // overlapping: the note wins
  EXPECT_EQ(d.press(at(108.5f, 100))->tag, Tag::OpenComments);
  const auto comment = d.press(at(309, 91));
  ASSERT_TRUE(comment && comment->tag == Tag::OpenComments);
  EXPECT_EQ(comment->get<Tag::OpenComments>(), std::optional<std::size_t>(3));
  EXPECT_EQ(d.press(at(309.5f, 100))->tag, Tag::PagePress);
  // 7 versions show 5 dots: half the row is 10 points, plus the dot and a margin.
  const auto dots = d.press(at(214.5f, 306));
  ASSERT_TRUE(dots && dots->tag == Tag::OpenAlternates);
  EXPECT_EQ(dots->get<Tag::OpenAlternates>(), std::optional<std::size_t>(4));
  EXPECT_EQ(d.press(at(214.8f, 300))->tag, Tag::PagePress);
  // The cursor shows the hand a little further out than a note click reaches.
  EXPECT_EQ(d.overlay.mouse_interaction(d.state, kBounds, {at(91.5f, 100)}),
            toolkit::Interaction::Pointer);
  EXPECT_EQ(d.overlay.mouse_interaction(d.state, kBounds, {at(150, 150)}),
            toolkit::Interaction::Text);
  EXPECT_EQ(d.overlay.mouse_interaction(d.state, kBounds, {Point{0, 0}}),
            toolkit::Interaction::None);
}

TEST(PageOverlay, DragsFollowThePointerOffThePageUntilReleaseOrRightPress) {
  Driver d;
  d.overlay.zoom = 2;
  EXPECT_FALSE(d.move({200, 100}));  // not pressed
  EXPECT_FALSE(d.press({50, 20}));   // outside the overlay
  d.press({200, 100});
  const auto drag = d.move({40, 10});  // left of and above the page
  ASSERT_TRUE(drag);
  EXPECT_EQ(drag->tag, Tag::PageDrag);
  EXPECT_FLOAT_EQ(drag->get<Tag::PageDrag>().point.x, -30);
  EXPECT_FLOAT_EQ(drag->get<Tag::PageDrag>().point.y, -20);
  EXPECT_FALSE(d.release({40, 10}));
  EXPECT_FALSE(d.move({60, 10}));
  d.press({200, 100});
  EXPECT_EQ(d.press({210, 110}, toolkit::MouseButton::Right)->tag, Tag::OpenContextMenu);
  EXPECT_FALSE(d.move({220, 120}));
}

// Draws the overlay alone over white at its own size.
QImage drawn(const page::PageOverlay& overlay, int w, int h) {
  test::qt_app();
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter qp(&image);
  toolkit::DrawCaches caches;
  toolkit::Painter painter(qp, caches, 1);
  overlay.draw(overlay.state(), painter, toolkit::Theme{}, {0, 0, float(w), float(h)}, {});
  return image;
}

TEST(PageOverlay, DrawsSelectionOverFindOverReadingAndTheCaret) {
  page::PageOverlay o;
  o.zoom = 1;
  EXPECT_TRUE(o.empty());
  o.reading = {{0, 0, 40, 40}};
  o.find = {{0, 0, 40, 40}};
  o.selection = {{0, 0, 40, 40}};
  o.caret = true;
  o.caret_x = 70.4f, o.caret_top = 10, o.caret_bottom = 30;
  const QImage image = drawn(o, 100, 50);
  // The three washes stack; the selection's orange lies on top.
  const QColor c = image.pixelColor(20, 20);
  EXPECT_GT(c.red(), c.blue() + 20);
  // The caret: 2 px wide from round(70.4) − 1, dark.
  EXPECT_LT(image.pixelColor(69, 20).red(), 80);
  EXPECT_LT(image.pixelColor(70, 20).red(), 80);
  EXPECT_EQ(image.pixelColor(71, 20).red(), 255);
  EXPECT_EQ(image.pixelColor(68, 20).red(), 255);
}

}  // namespace
}  // namespace vorlan
