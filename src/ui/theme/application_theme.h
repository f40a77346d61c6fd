#pragma once

#include "ui/theme/theme.h"

#include <QPalette>
#include <QString>

class QApplication;

namespace norvale {

// The palette every widget starts from: the theme's dark surfaces and light text, so a widget nobody
// styled (a file dialog, a tool tip, a combo-box list, a check box) is as readable as the styled ones.
QPalette application_palette(const TolvernTheme& theme = THEME);

// Rules for the classes that open in windows of their own (tool tips, menus, combo-box lists) and for
// the parts the base style draws from light defaults (horizontal scroll bars).
QString application_style_sheet(const TolvernTheme& theme = THEME);

// Installs the palette and the sheet on the application.
void apply_application_theme(QApplication& application);

} // namespace norvale
