#pragma once

// The kit's size scales in logical pixels: spacing, corner radii and control heights. Controls and
// screens take their sizes from here; a size that belongs to one control alone stays with it.

namespace DS {

namespace Space {
inline constexpr int xxs = 2;
inline constexpr int xs = 4;
inline constexpr int s = 8;
inline constexpr int m = 12;
inline constexpr int l = 16;
inline constexpr int xl = 24;
inline constexpr int xxl = 32;
// The page frame: its side and top margins and the gap between its blocks.
inline constexpr int pageSide = l;
inline constexpr int pageTop = m;
inline constexpr int block = 20;
} // namespace Space

namespace Radius {
// Time chips, photos, focus rings of small controls.
inline constexpr int small = 8;
// Buttons, inputs, select tiles, day chips, side rows.
inline constexpr int control = 12;
// Cards, groups, maps.
inline constexpr int card = 16;
// The sign-in card.
inline constexpr int large = 24;
// The top corners of a bottom sheet.
inline constexpr int sheet = 28;
} // namespace Radius

namespace Height {
inline constexpr int button = 52;
// The secondary button of an empty state.
inline constexpr int compact = 44;
// The smallest tap area; side buttons beside an input, toggle and side rows.
inline constexpr int touch = 48;
// The app bar.
inline constexpr int bar = 56;
} // namespace Height

namespace Width {
// The content column of pages, lists and the wizard on a wide window.
inline constexpr int column = 760;
} // namespace Width

} // namespace DS
