// Camera-group kinds from the layer group IDs of a Photoshop document (image resource 1026).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lentora {

// One kind per layer, in record order. A layer's kind is the low byte of its group ID when that
// byte is 1..99 (0x0102 gives 2); ID 0 and layers past the end of the list are ungrouped (0).
// The low byte of any other ID would read as no group (0) or as a drawn-depth kind (100, 255),
// so each such distinct ID gets the lowest kind 1..99 that no layer holds by the first rule nor
// an earlier such ID, in record order; once all 99 are taken, (ID - 1) mod 99 + 1.
std::vector<uint8_t> KindsFromGroupIds(const std::vector<uint16_t>& groupIds, size_t layerCount);

}  // namespace lentora
