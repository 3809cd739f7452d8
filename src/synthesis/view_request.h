// What a caller hands the view composite for one view: which view, where every layer's left
// edge lies in it, and the stretch of the progress bar the composite may move through.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace lentora {

// Receives progress-bar positions (0..100) from long work; may be empty.
using ProgressFn = std::function<void(int position)>;

struct ViewRequest {
  int ViewIndex = 0;            // 0..6, view ViewIndex + 1
  std::vector<int64_t> LayerX;  // per layer index: its full-size left edge in this view
  int ProgressBase = 0;
  int ProgressSpan = 0;
};

}  // namespace lentora
