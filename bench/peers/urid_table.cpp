/*
 * Numbers URIs by their place in a list and turns numbers back into URIs, through callbacks whose
 * handle is the table itself.
 */
#include "urid_table.h"

#include <algorithm>

namespace kvpeers {

UridTable::UridTable()
    : map_{this, &UridTable::map_uri},
      unmap_{this, &UridTable::unmap_urid},
      map_feature_{LV2_URID__map, &map_},
      unmap_feature_{LV2_URID__unmap, &unmap_} {}

LV2_URID UridTable::map(const char* uri) {
  const auto found = std::find(uris_.begin(), uris_.end(), uri);
  if (found != uris_.end()) return static_cast<LV2_URID>(found - uris_.begin() + 1);
  uris_.emplace_back(uri);
  return static_cast<LV2_URID>(uris_.size());
}

LV2_URID UridTable::map_uri(LV2_URID_Map_Handle table, const char* uri) {
  return static_cast<UridTable*>(table)->map(uri);
}

const char* UridTable::unmap_urid(LV2_URID_Unmap_Handle table, LV2_URID urid) {
  const auto& uris = static_cast<UridTable*>(table)->uris_;
  // With two URIs stored, 2 gives uris[1], while 0 and 3 give null rather than an index outside
  // the list.
  return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
}

}  // namespace kvpeers
