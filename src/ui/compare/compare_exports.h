#pragma once

#include "ui/compare/compare_result.h"

#include <functional>
#include <optional>

namespace norvale {

class PageContext;

// The Compare page's report exports. Each asks for a destination and writes `captured` (a result of the
// mode `live` names) only while `still_current` holds: before the dialog and again after it, since the
// inputs or the mode may change while it is open.
void save_comparison_csv(PageContext& context, const std::optional<CompareResult>& captured, bool live,
                         const std::function<bool()>& still_current);
void save_comparison_html(PageContext& context, const std::optional<CompareResult>& captured, bool live,
                          const std::function<bool()>& still_current);

} // namespace norvale
