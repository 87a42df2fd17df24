#pragma once
// A sequence that keeps the envelope evaluation busy: 100 cubic segments of a
// sixteenth of a beat each, with s-shaped control points, in the record layout
// of whichever product it is for.

#include <cstddef>
#include <vector>

namespace kvpeers {

// The memory image of the curve for sequence slot (0 to 7), in the layout of
// record_size bytes (6020: Dorn and Pell; 4420: VixV2). Empty for any other size.
std::vector<std::byte> hundred_segment_curve(unsigned slot, std::size_t record_size);

}  // namespace kvpeers
