#pragma once
// The page column's sums, kept between frames: a long script's column has tens of thousands of
// cards, and the column places each card at the last one's top plus a card and a gap, so that
// finding the cards in view anew each frame would walk every page.
#include <cstddef>
#include <vector>

namespace vorlan::view {

struct CardTops {
  float card = 0;           // the card height the sums are for
  std::vector<float> tops;  // card i's top in a column whose first card is at the gap
  std::vector<float> used;  // the heights of the first i cards, summed card by card
};

}  // namespace vorlan::view
