/*
 * Two passes over the IDs. The first gives each ID whose low byte is a group kind that kind and
 * marks it taken. The second gives each other non-zero ID the lowest free kind and records it in
 * moved, so repeats of that ID share one kind.
 */
#include "document/group_kinds.h"

#include <map>

#include "shared/layer.h"

namespace lentora {
namespace {

bool LowByteIsGroup(uint16_t id) {
  return IsGroupKind(static_cast<uint8_t>(id & 0xFF));
}

}  // namespace

std::vector<uint8_t> KindsFromGroupIds(const std::vector<uint16_t>& groupIds, size_t layerCount) {
  std::vector<uint8_t> kinds(layerCount, kKindOrdinary);
  const size_t n = groupIds.size() < layerCount ? groupIds.size() : layerCount;
  bool taken[kKindGroupLast + 1] = {};
  for (size_t i = 0; i < n; ++i) {
    if (LowByteIsGroup(groupIds[i])) {
      kinds[i] = static_cast<uint8_t>(groupIds[i] & 0xFF);
      taken[kinds[i]] = true;
    }
  }
  std::map<uint16_t, uint8_t> moved;
  uint8_t next = kKindGroupFirst;
  for (size_t i = 0; i < n; ++i) {
    const uint16_t id = groupIds[i];
    if (id == 0 || LowByteIsGroup(id)) continue;
    auto it = moved.find(id);
    if (it == moved.end()) {
      while (next <= kKindGroupLast && taken[next]) ++next;
      uint8_t kind;
      if (next <= kKindGroupLast) {
        kind = next;
        taken[next] = true;
      } else {
        // This keeps the kind in 1..kKindGroupLast: with 99 kinds, ID 300 gives 299 mod 99 + 1 =
        // 3.
        kind = static_cast<uint8_t>((id - 1) % kKindGroupLast + 1);
      }
      it = moved.emplace(id, kind).first;
    }
    kinds[i] = it->second;
  }
  return kinds;
}

}  // namespace lentora
