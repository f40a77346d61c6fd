#pragma once

namespace norvale {

// The widths at which the window's layouts switch. Each switch has one value, so the pages that share it
// change layout together.

// From this width on, Home and the profile library take their wide layouts: two dashboard columns, three
// workflow cards, roomy result columns, the full-width search only below it.
inline constexpr int WIDE_LAYOUT_WIDTH = 1000;

// Below this window width, the Check, Verify and Compare pages take their compact layouts.
inline constexpr int COMPACT_WORKFLOW_WIDTH = 1050;

} // namespace norvale
