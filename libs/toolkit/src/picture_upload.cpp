// The row-range rule of texture uploads.
#include <toolkit/picture_upload.hpp>

#include <algorithm>

namespace toolkit {

UploadPlan plan_upload(const Pixels& px, bool fresh, std::uint64_t uploaded) {
  UploadPlan plan;
  if (px.height == 0) return plan;
  if (!fresh && uploaded == px.version) return plan;
  // A copy older than `floor` or newer than `version` cannot be patched from the history, so one
  // range covers every row.
  if (fresh || uploaded > px.version || uploaded < px.floor) {
    plan.whole = true;
    plan.rows.push_back({0, px.height});
    return plan;
  }
  // With `uploaded` 5, ranges stamped 6 and 7 are added, unmerged and cut at the height.
  for (const RowRange& r : px.history) {
    if (r.version <= uploaded) continue;
    const std::uint32_t end = std::min(r.end, px.height);
    if (end > r.start) plan.rows.push_back({r.start, end});
  }
  return plan;
}

}  // namespace toolkit
