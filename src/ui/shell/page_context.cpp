/*
 * Each call is forwarded to the owning MainWindow when it is made, so every service lookup returns
 * whatever the window holds at that moment, including a dialog responder or desktop services set
 * later.
 */
#include "ui/shell/page_context.h"

#include "ui/shell/main_window.h"

#include <utility>

namespace norvale {

// Only a reference is kept; the window owns this context as a member, so the reference lives
// exactly as long as the window.
PageContext::PageContext(MainWindow& window)
    : m_window(window) {}

BackgroundOperations& PageContext::operations() {
    return m_window.operations();
}

RecentHistoryStore& PageContext::history() {
    return m_window.history();
}

DialogResponder& PageContext::dialogs() {
    return m_window.dialogs();
}

DesktopServices& PageContext::desktop() {
    return m_window.desktop();
}

PageLinks& PageContext::links() {
    return m_window.links();
}

GuidanceController& PageContext::guidance() {
    return m_window.guidance();
}

QWidget& PageContext::window_widget() {
    return m_window;
}

void PageContext::show_error(const QString& message, std::exception_ptr error) {
    m_window._show_error(message, std::move(error));
}

// The unscoped Page converts implicitly to the stack index that _navigate_to takes; for example,
// ComparePage passes 3.
void PageContext::navigate_to(Page page) {
    m_window._navigate_to(page);
}

int PageContext::current_page() const {
    return m_window.current_page_index();
}

PageContext::CompareMode PageContext::compare_mode() const {
    return m_window.compare_mode();
}

bool PageContext::select_compare_mode(CompareMode mode) {
    return m_window.select_compare_mode(mode);
}

void PageContext::focus_result_panel(Page page, QWidget* panel, QScrollArea* scroll) {
    m_window._focus_result_panel(page, panel, scroll);
}

} // namespace norvale
