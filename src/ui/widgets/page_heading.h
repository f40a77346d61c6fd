#pragma once

#include "ui/widgets/labels.h"

#include <QString>

class QLabel;
class QWidget;

namespace norvale {

// The parts of a page heading. Each page lays them out among its own tools; the main sheet styles them
// by their names, so every page heading reads the same.

// The page title; `accent` ("blue", "teal", "purple", "cyan") picks its colour.
QLabel* make_page_title(const QString& text, const QString& accent, QWidget* parent,
                        LabelOptions options = {});

// The short description under or beside the title.
QLabel* make_page_description(const QString& text, QWidget* parent, LabelOptions options = {});

// The round badge before a workflow page's title; the page gives it its glyph and colours.
QLabel* make_heading_icon(const QString& object_name, QWidget* parent);

} // namespace norvale
