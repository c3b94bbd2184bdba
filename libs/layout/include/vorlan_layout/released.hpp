#pragma once
// The Pango layouts of a Typesetter let go of on other threads, which wait for the typesetter's
// own thread to free them (<vorlan_layout/shaped.hpp>). Part of the typeset module.
//
// Each piece of the typesetter's work (a shaping, the start or end of a pass) frees at most
// kFreedAtWork of them as it begins, so that a long script dropped on a worker never lands its
// hundreds of thousands of layouts on one frame; `free_released` frees more, a share at a time,
// when the thread has nothing else to do. The typesetter frees whatever is left as it goes.
#include <cstddef>

namespace vorlan_layout::typeset {

struct Typesetter;

inline constexpr std::size_t kFreedAtWork = 16;

// The layouts waiting. Any thread may ask.
std::size_t released_waiting(const Typesetter& typesetter);
// Frees at most `most` of them, the latest released first, and gives the number freed. On the
// typesetter's thread only: it becomes the thread they are freed on.
std::size_t free_released(Typesetter& typesetter, std::size_t most);

}  // namespace vorlan_layout::typeset
