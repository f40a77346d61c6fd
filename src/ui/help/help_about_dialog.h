#pragma once

#include <QString>

namespace norvale {

class PageContext;

// The body of the Help / About dialog: what the application does and how it runs.
QString help_about_body();

// The Help / About dialog of the navigation: the product description and the support actions. Available
// while a background operation runs.
void open_help_about_dialog(PageContext& context);

} // namespace norvale
