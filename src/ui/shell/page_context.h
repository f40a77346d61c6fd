#pragma once

#include <QString>

#include <exception>

class QScrollArea;
class QWidget;

namespace norvale {

class BackgroundOperations;
class DesktopServices;
class DialogResponder;
class GuidanceController;
class MainWindow;
class PageLinks;
class RecentHistoryStore;

// What a page, and every helper a page calls, may use of the window: its services, its error dialog and its
// navigation. The window owns the one context and hands it to the pages instead of itself, so nothing below
// the shell depends on `MainWindow`. Each call reaches the window's current service: tests replace the
// dialogs and the desktop through the window, and the pages see the replacement at once.
class PageContext final {
public:
    // The pages of the window, by their place in its page stack.
    enum Page { HomePage = 0, CheckPage = 1, VerifyPage = 2, ComparePage = 3, ProfilesPage = 4 };
    enum class CompareMode { Live, SavedRecord };

    explicit PageContext(MainWindow& window);
    PageContext(const PageContext&) = delete;
    PageContext& operator=(const PageContext&) = delete;

    // The background operations: slots, locked controls, cancel buttons, status line and progress panels.
    BackgroundOperations& operations();
    RecentHistoryStore& history();
    // Every dialog and file picker goes through this.
    DialogResponder& dialogs();
    // The file manager, mail handler and clipboard.
    DesktopServices& desktop();
    // The signals through which one page asks another for something.
    PageLinks& links();
    // The "show guidance" preference, its optional texts and its toggles.
    GuidanceController& guidance();

    // The window as a widget: the parent of the dialogs the pages open, and the widget whose resizes the
    // pages follow (a page is built before it is placed in the window, so its own `window()` is not yet
    // the window then).
    QWidget& window_widget();

    // The error dialog (object name `errorDialog`), logged with its error code.
    void show_error(const QString& message, std::exception_ptr error = nullptr);

    // Shows the page (its progress panel too, while nothing runs) and marks its navigation entry.
    void navigate_to(Page page);
    int current_page() const;
    CompareMode compare_mode() const;
    // Refused (false) for a different mode while an operation runs or the comparison slot holds a thread.
    bool select_compare_mode(CompareMode mode);
    // Shows the page, then on the next turn scrolls `panel` into view in `scroll` and focuses it.
    void focus_result_panel(Page page, QWidget* panel, QScrollArea* scroll);

private:
    MainWindow& m_window;
};

} // namespace norvale
