#pragma once
// The shape cache: shaped paragraphs by the full shaping request, stamped with
// the typeset pass that last used them. Part of the typeset module.
//
// A lookup hashes the request in place (no copy of the text or marks); a hit
// costs that hash, one comparison and a reference-count increment. A long text
// is hashed by its length, its ends and stretches spread over it, so that a
// key in a long paragraph does not hash all of it again; texts that agree in
// those are told apart by the comparison. The sweep at the end of a pass is one
// walk over the entries. Owned by a Typesetter and
// used on its thread only.
#include <vorlan_layout/shaped.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vorlan_layout::typeset {

// Every argument of a cached shaping request. Floats compare by their 32-bit
// pattern: 0.0 and -0.0 are different keys, and a NaN matches itself.
struct ShapeKey {
  std::string text;  // the shown text, without direction mark
  vorlan_core::emphasis::Marks marks;
  float width = 0;
  float size = 0;
  bool rtl = false;
  Alignment align = Alignment::Start;
  // In place of `text`, when it points anywhere: the shown text as the cached paragraph holds
  // it, after its mark, so that a long paragraph's text is not kept twice (insert_held).
  std::string_view held;
};

// The same request without owning its text and marks.
struct ShapeKeyView {
  std::string_view text;
  std::span<const vorlan_core::emphasis::Mark> marks;
  float width = 0;
  float size = 0;
  bool rtl = false;
  Alignment align = Alignment::Start;
};

ShapeKeyView view(const ShapeKey& key);
bool operator==(const ShapeKeyView& a, const ShapeKeyView& b);
bool operator==(const ShapeKey& a, const ShapeKey& b);

// A hash keyed by a per-cache random value.
struct ShapeKeyHash {
  using is_transparent = void;
  std::uint64_t key = 0;
  std::size_t operator()(const ShapeKeyView& k) const;
  std::size_t operator()(const ShapeKey& k) const { return (*this)(view(k)); }
};

struct ShapeKeyEqual {
  using is_transparent = void;
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    return as_view(a) == as_view(b);
  }

 private:
  static ShapeKeyView as_view(const ShapeKey& k) { return view(k); }
  static const ShapeKeyView& as_view(const ShapeKeyView& k) { return k; }
};

struct ShapeCache {
  struct Entry {
    std::shared_ptr<const Shaped> shaped;
    std::uint64_t stamp = 0;  // the generation that last used it
  };
  std::unordered_map<ShapeKey, Entry, ShapeKeyHash, ShapeKeyEqual> entries;

  ShapeCache();  // randomly keyed
  explicit ShapeCache(std::uint64_t hash_key);

  // The cached paragraph, re-stamped with `generation`; null on a miss.
  std::shared_ptr<const Shaped> find(const ShapeKeyView& key, std::uint64_t generation);
  void insert(ShapeKey key, std::shared_ptr<const Shaped> shaped, std::uint64_t generation);
  // Inserts `shaped` keyed by its own text and request, without a copy of the text.
  void insert_held(std::shared_ptr<const Shaped> shaped, std::uint64_t generation);
  // Drops every entry whose stamp is not `generation`.
  void sweep(std::uint64_t generation);
  // Drops the entry that holds `shaped`, unless `generation` used it.
  void drop(const Shaped& shaped, std::uint64_t generation);
  void clear() { entries.clear(); }
  std::size_t size() const { return entries.size(); }

 private:
  void put(ShapeKey key, Entry entry);
};

}  // namespace vorlan_layout::typeset
