#pragma once

#include <QMainWindow>
#include <QPointer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QMessageBox;
class QPushButton;
class QStackedWidget;
class QWidget;

namespace norvale {

class DialogResponder;
class GuidanceController;
class RecentHistoryStore;
class ResizeFitDispatcher;

// The one main window: header, navigation sidebar, guidance banner and the page stack.
class MainWindow final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    enum Page { HomePage = 0, CheckPage = 1, VerifyPage = 2, ComparePage = 3, ProfilesPage = 4 };
    enum class CompareMode { Live, SavedRecord };
    // The background operation that currently holds the window, if any.
    enum class RunningOperation { None, Check, Verification, Comparison, PdfExport };

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    void _navigate_to(int index);
    void _show_error(const QString& message, std::exception_ptr error = nullptr);
    QString _ui_error_code(const QString& message, std::exception_ptr error = nullptr) const;

    int current_page_index() const;
    QString page_name(int index) const;
    QString workflow_name(int index) const;

    CompareMode compare_mode() const { return m_compare_mode; }
    // Selects the Compare mode; refused (false) while a background operation runs and the mode differs.
    bool select_compare_mode(CompareMode mode);

    // The background-operation layer reports what runs; the close rules read it.
    void set_running_operation(RunningOperation operation);
    RunningOperation running_operation() const { return m_running; }
    // How a running check is cancelled, as its "Cancel" button does.
    void set_check_cancel_handler(std::function<void()> handler) { m_cancel_check = std::move(handler); }
    // Called by the check's clean-up: closes the window when a close was deferred for it.
    void finish_check_cleanup();
    bool close_after_check_pending() const { return m_close_after_check; }

    QString status_text() const { return m_status_text; }
    void _set_status(const QString& text);

    bool guidance_enabled() const;
    // Stores the preference; false (and nothing changes) when it cannot be saved.
    bool set_guidance_enabled(bool enabled);
    GuidanceController& guidance() { return *m_guidance; }
    RecentHistoryStore& history() { return *m_history; }

    // Every dialog and file picker of the window goes through this; tests replace it.
    DialogResponder& dialogs() { return *m_dialogs; }
    void set_dialog_responder(std::unique_ptr<DialogResponder> responder);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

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

    QStackedWidget* m_pages = nullptr;
    QWidget* m_guidance_banner = nullptr;
    QLabel* m_guidance_text = nullptr;
    std::vector<NavEntry> m_nav_entries;
    QPointer<QMessageBox> m_error_box;
    QWidget* m_header_divider = nullptr;
    QLabel* m_header_description = nullptr;
    ResizeFitDispatcher* m_resize_fits = nullptr;

    CompareMode m_compare_mode = CompareMode::Live;
    RunningOperation m_running = RunningOperation::None;
    std::function<void()> m_cancel_check;
    bool m_close_after_check = false;
    GuidanceController* m_guidance = nullptr;
    RecentHistoryStore* m_history = nullptr;
    std::unique_ptr<DialogResponder> m_dialogs;
    QString m_status_text = QStringLiteral("Idle");
};

} // namespace norvale
