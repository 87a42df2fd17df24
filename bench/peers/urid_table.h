#pragma once
// The urid:map and urid:unmap features a host offers its LV2 plug-ins: every
// URI gets a number from 1 up, in the order it is first asked for.

#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <deque>
#include <string>

namespace kvpeers {

class UridTable {
 public:
  UridTable();
  UridTable(const UridTable&) = delete;  // the features point into the table
  UridTable& operator=(const UridTable&) = delete;

  LV2_URID map(const char* uri);
  const LV2_Feature* map_feature() const { return &map_feature_; }
  const LV2_Feature* unmap_feature() const { return &unmap_feature_; }

 private:
  static LV2_URID map_uri(LV2_URID_Map_Handle table, const char* uri);
  static const char* unmap_urid(LV2_URID_Unmap_Handle table, LV2_URID urid);

  std::deque<std::string> uris_;  // urid i + 1 names uris_[i]; a deque keeps every string in place
  LV2_URID_Map map_;
  LV2_URID_Unmap unmap_;
  LV2_Feature map_feature_;
  LV2_Feature unmap_feature_;
};

}  // namespace kvpeers
