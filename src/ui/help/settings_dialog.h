#pragma once

namespace norvale {

class PageContext;

// The Settings dialog of the navigation: the Getting Started reset, the guidance preference and clearing
// the recent activity. Refused (nothing happens) while a background operation runs.
void open_settings_dialog(PageContext& context);

} // namespace norvale
