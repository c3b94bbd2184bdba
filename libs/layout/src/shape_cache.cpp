#include <vorlan_layout/shape_cache.hpp>

#include <bit>
#include <cstring>
#include <random>

namespace vorlan_layout::typeset {

namespace {

constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + kMul + (h << 6) + (h >> 2);
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 31);
}

// Four words at a time on four lanes of their own, so that a long paragraph's text (hashed on
// every lookup of an edited paragraph) is not one chain of multiplications; then word by word.
std::uint64_t hash_bytes(std::uint64_t h, std::string_view s) {
  std::size_t i = 0;
  if (s.size() >= 64) {
    std::uint64_t lanes[4] = {h, h ^ kMul, h + kMul, h - kMul};
    for (; i + 32 <= s.size(); i += 32) {
      std::uint64_t words[4];
      std::memcpy(words, s.data() + i, 32);
      for (int k = 0; k < 4; ++k) lanes[k] = mix(lanes[k], words[k]);
    }
    for (const std::uint64_t lane : lanes) h = mix(h, lane);
  }
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, s.data() + i, 8);
    h = mix(h, word);
  }
  std::uint64_t tail = 0;
  std::memcpy(&tail, s.data() + i, s.size() - i);
  return mix(h, tail ^ (static_cast<std::uint64_t>(s.size()) << 56));
}

// Past this many bytes a text is hashed by samples of it.
constexpr std::size_t kWholeHashBytes = 64 << 10;
constexpr std::size_t kEndBytes = 4 << 10;
constexpr std::size_t kStretches = 256;
constexpr std::size_t kStretchBytes = 32;

std::uint64_t hash_text(std::uint64_t h, std::string_view s) {
  if (s.size() <= kWholeHashBytes) return hash_bytes(h, s);
  h = hash_bytes(h, s.substr(0, kEndBytes));
  h = hash_bytes(h, s.substr(s.size() - kEndBytes));
  const std::size_t step = (s.size() - 2 * kEndBytes) / kStretches;
  for (std::size_t k = 0; k < kStretches; ++k)
    h = hash_bytes(h, s.substr(kEndBytes + k * step, kStretchBytes));
  return mix(h, s.size());
}

std::uint64_t random_key() {
  std::random_device device;
  return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

std::uint64_t emphasis_bits(const vorlan_core::emphasis::Emphasis& e) {
  return (e.bold ? 1u : 0u) | (e.italic ? 2u : 0u) | (e.underline ? 4u : 0u);
}

}  // namespace

ShapeKeyView view(const ShapeKey& key) {
  return {key.held.data() ? key.held : std::string_view(key.text),
          key.marks,
          key.width,
          key.size,
          key.rtl,
          key.align};
}

bool operator==(const ShapeKeyView& a, const ShapeKeyView& b) {
  // A key read from the paragraph it holds (a drop) is the same text without reading it through.
  const auto same_text = [&] {
    return (a.text.data() == b.text.data() && a.text.size() == b.text.size()) || a.text == b.text;
  };
  return std::bit_cast<std::uint32_t>(a.width) == std::bit_cast<std::uint32_t>(b.width) &&
         std::bit_cast<std::uint32_t>(a.size) == std::bit_cast<std::uint32_t>(b.size) &&
         a.rtl == b.rtl && a.align == b.align && same_text() &&
         std::equal(a.marks.begin(), a.marks.end(), b.marks.begin(), b.marks.end());
}

bool operator==(const ShapeKey& a, const ShapeKey& b) {
  return view(a) == view(b);
}

std::size_t ShapeKeyHash::operator()(const ShapeKeyView& k) const {
  std::uint64_t h = hash_text(key, k.text);
  for (const auto& mark : k.marks) {
    h = mix(h, mark.range.start);
    h = mix(h, (static_cast<std::uint64_t>(mark.range.end) << 3) | emphasis_bits(mark.emphasis));
  }
  h = mix(h, (static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(k.width)) << 32) |
                 std::bit_cast<std::uint32_t>(k.size));
  return mix(h, (k.rtl ? 1u : 0u) | (static_cast<std::uint64_t>(k.align) << 1));
}

ShapeCache::ShapeCache() : ShapeCache(random_key()) {}

ShapeCache::ShapeCache(std::uint64_t hash_key)
    : entries(0, ShapeKeyHash{hash_key}, ShapeKeyEqual{}) {}

std::shared_ptr<const Shaped> ShapeCache::find(const ShapeKeyView& key, std::uint64_t generation) {
  auto it = entries.find(key);
  if (it == entries.end()) return nullptr;
  it->second.stamp = generation;
  return it->second.shaped;
}

void ShapeCache::put(ShapeKey key, Entry entry) {
  // A key may read the paragraph its entry holds: an entry of the same request goes first, with
  // its key, rather than be given another paragraph under a key that reads the one it held.
  if (const auto it = entries.find(view(key)); it != entries.end()) entries.erase(it);
  entries.emplace(std::move(key), std::move(entry));
}

void ShapeCache::insert(ShapeKey key, std::shared_ptr<const Shaped> shaped,
                        std::uint64_t generation) {
  put(std::move(key), Entry{std::move(shaped), generation});
}

void ShapeCache::insert_held(std::shared_ptr<const Shaped> shaped, std::uint64_t generation) {
  if (shaped->text.size() < kMarkBytes) return;
  ShapeKey key{{},
               shaped->marks,
               shaped->width,
               shaped->size,
               shaped->rtl,
               shaped->align,
               std::string_view(shaped->text).substr(kMarkBytes)};
  put(std::move(key), Entry{std::move(shaped), generation});
}

void ShapeCache::drop(const Shaped& shaped, std::uint64_t generation) {
  if (shaped.text.size() < kMarkBytes) return;
  const ShapeKeyView key{std::string_view(shaped.text).substr(kMarkBytes),
                         shaped.marks,
                         shaped.width,
                         shaped.size,
                         shaped.rtl,
                         shaped.align};
  const auto it = entries.find(key);
  if (it != entries.end() && it->second.shaped.get() == &shaped && it->second.stamp != generation)
    entries.erase(it);
}

void ShapeCache::sweep(std::uint64_t generation) {
  std::erase_if(entries,
                [generation](const auto& entry) { return entry.second.stamp != generation; });
}

}  // namespace vorlan_layout::typeset
