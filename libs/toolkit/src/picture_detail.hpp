#pragma once
// Shared by the raster and GPU picture paths.
#include <cstdint>
#include <unordered_map>

#include <toolkit/picture.hpp>

namespace toolkit::detail {

// True when the picture cannot be read: no pixels, or bytes that do not match
// width x height x 4. Logs it, once per key and version in `warned`.
bool refuse_picture(std::unordered_map<std::uint64_t, std::uint64_t>& warned,
                    const Picture& picture);

}  // namespace toolkit::detail
