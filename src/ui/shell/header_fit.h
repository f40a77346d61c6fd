#pragma once

#include <QString>

#include <optional>

class QLabel;
class QWidget;

namespace norvale {

// The header description for a window width: absent below 700 pixels, the short form below 940, else
// the full sentence.
std::optional<QString> header_description_for_width(int window_width);

// Shows, shortens or hides the header description and the divider before it for the window width.
// Null widgets (header not built yet) are left alone.
void fit_application_header_description(int window_width, QWidget* divider, QLabel* description);

} // namespace norvale
