#pragma once

#include "ui/shell/page_context.h"

#include <QMainWindow>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QWidget;

namespace norvale {

class BackgroundOperations;
class DesktopServices;
class DialogResponder;
class GuidanceController;
class PageLinks;
class RecentHistoryStore;
class ResizeFitDispatcher;

// The one main window: header, navigation sidebar, guidance banner and the page stack.
class MainWindow final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    using Page = PageContext::Page;
    using enum PageContext::Page;
    using CompareMode = PageContext::CompareMode;

    // The client size the window opens at when the screen has room for it.
    static constexpr QSize PREFERRED_WINDOW_SIZE{1280, 900};

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // What the pages and their helpers use of the window instead of the window itself.
    PageContext& context() { return m_context; }

    void _navigate_to(int index);
    void _show_error(const QString& message, std::exception_ptr error = nullptr);

    int current_page_index() const;
    QString page_name(int index) const;
    QString workflow_name(int index) const;

    CompareMode compare_mode() const { return m_compare_mode; }
    // Selects the Compare mode; refused (false) for a different mode while an operation runs or the
    // comparison slot still holds a thread.
    bool select_compare_mode(CompareMode mode);

    // The background operations: slots, locked controls, cancel buttons and progress panels.
    BackgroundOperations& operations() { return *m_operations; }
    const BackgroundOperations& operations() const { return *m_operations; }

    // Shows the page, then on the next turn scrolls `panel` into view in `scroll` and focuses it.
    void _focus_result_panel(int page_index, QWidget* panel, QScrollArea* scroll);

    bool guidance_enabled() const;
    // Stores the preference; false (and nothing changes) when it cannot be saved.
    bool set_guidance_enabled(bool enabled);
    GuidanceController& guidance() { return *m_guidance; }
    RecentHistoryStore& history() { return *m_history; }

    // Every dialog and file picker of the window goes through this; tests replace it.
    DialogResponder& dialogs() { return *m_dialogs; }
    void set_dialog_responder(std::unique_ptr<DialogResponder> responder);
    // The file manager, mail handler and clipboard; tests replace it.
    DesktopServices& desktop() { return *m_desktop; }
    void set_desktop_services(std::unique_ptr<DesktopServices> services);

    // Puts `page` in the stack in place of what stands at `index` (the window owns it from then on).
    void install_page(Page index, QWidget* page);
    QWidget* page_widget(Page index) const;
    // The signals through which one page asks another for something, so pages never include each other.
    PageLinks& links() { return *m_links; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    struct NavEntry {
        QPushButton* button;
        int page;
        QString accent;
        QString glyph;
        std::optional<CompareMode> mode;
    };

    void _build_ui();
    QWidget* build_header();
    QWidget* build_sidebar();
    QWidget* build_content_shell();
    QPushButton* add_nav_button(QLayout* layout, const QString& text, const QString& accessible_name,
                                const QString& glyph, const QString& accent, int page,
                                std::optional<CompareMode> mode);
    void refresh_navigation();
    void fit_header();
    // Fits the window again once its real frame is known, unless its size changed since the first fit.
    void refit_to_reported_frame();
    // Compacts the sidebar when the window is too short for all of it.
    void fit_sidebar();

    QStackedWidget* m_pages = nullptr;
    QWidget* m_guidance_banner = nullptr;
    QLabel* m_guidance_text = nullptr;
    std::vector<NavEntry> m_nav_entries;
    QWidget* m_header_divider = nullptr;
    QLabel* m_header_description = nullptr;
    ResizeFitDispatcher* m_resize_fits = nullptr;
    QSize m_fitted_size;
    bool m_frame_fit_pending = true;
    QScrollArea* m_sidebar_scroll = nullptr;
    std::vector<QWidget*> m_sidebar_extras; // the section headings and the status card
    bool m_sidebar_compact = false;
    int m_sidebar_full_height = 0;

    CompareMode m_compare_mode = CompareMode::Live;
    PageContext m_context{*this};
    BackgroundOperations* m_operations = nullptr;
    GuidanceController* m_guidance = nullptr;
    RecentHistoryStore* m_history = nullptr;
    PageLinks* m_links = nullptr;
    std::unique_ptr<DialogResponder> m_dialogs;
    std::unique_ptr<DesktopServices> m_desktop;
};

} // namespace norvale
