#pragma once

class QScrollArea;
class QWidget;

namespace norvale {

// Prepares a workflow page's scroll area once its content is built: scroll bars as needed, content
// top-left, path fields that show their full path as a tool tip, labels that wrap instead of widening the
// page, and tables that scroll per pixel with their column sizing.
void configure_workflow_scroll(QScrollArea* scroll);

// Scrolls every scroll area under `root` (and `root` itself when it is one) back to its left edge, so a
// page is never shown scrolled sideways.
void reset_horizontal_scroll(QWidget* root);

// Scrolls every scroll area under `root` (and `root` itself when it is one) back to its top, so a page the
// user arrives at shows its heading.
void scroll_to_top(QWidget* root);

} // namespace norvale
