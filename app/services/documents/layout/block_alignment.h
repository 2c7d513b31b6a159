#pragma once

// How the children of a row or column share the main axis: Start is the reading start (the right edge in a
// right-to-left row), SpaceBetween puts the first and last child at the two ends.
enum class MainAlign { Start, End, Center, SpaceBetween, SpaceEvenly };

// Where a child stands across the axis: in a row top, middle or bottom; in a column the reading start, the middle
// or the end.
enum class CrossAlign { Start, Center, End };

// The offset of a child of `extent` within `room` along the cross axis.
inline double crossOffset(CrossAlign align, double room, double extent) {
  switch (align) {
    case CrossAlign::Start:
      return 0;
    case CrossAlign::Center:
      return (room - extent) / 2;
    case CrossAlign::End:
      return room - extent;
  }
  return 0;
}
