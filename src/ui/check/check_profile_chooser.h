#pragma once

#include "ui/profiles/profile_chooser_dialog.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;

namespace norvale {

class PageContext;

// The whole chooser flow for a Check page that has its own selector: refreshes the library and the
// starter templates, opens "Choose Profile" over the window and, when it closes, hands the chosen file to
// `use_profile` (a saved profile, a browsed file, or a fresh copy of a chosen template, after which the
// status line names the template and the Check page is shown). Ignored (nullptr) while busy.
ProfileChooserDialog* open_check_profile_chooser(PageContext& context, const QString& profile_field,
                                                 std::function<void(const QString&)> use_profile);

// The Check page's profile controls: the selector button that opens the searchable "Choose Profile"
// dialog, "Manage Profiles" (edit the current profile) and "New Profile". The Check page owns the profile
// field: it shows the field's path here with set_current_profile_path and applies what profile_chosen
// reports.
class CheckProfileChooser final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CheckProfileChooser)

public:
    inline static const QString SELECTOR_SUFFIX = QStringLiteral("  \u25BE");

    explicit CheckProfileChooser(PageContext& context, QWidget* parent = nullptr);

    // Shows `path` on the selector (its profile's name, or the file's stem when it does not load). Emits
    // nothing.
    void set_current_profile_path(const QString& path);
    // The name the selector shows in full ("Choose a profile." when none).
    QString selector_full_name() const { return m_full_name; }

    // Opens the chooser (ignored while busy). Its answer arrives when it closes.
    void choose_profile();
    // The chooser while it is open.
    ProfileChooserDialog* chooser_dialog() const { return m_dialog.data(); }
    // Elides the name to the selector's width; the Check page calls it after fitting its layout.
    void refresh_selector_text();

    QPushButton* selector_button() const { return m_selector; }
    QPushButton* manage_button() const { return m_manage; }
    QPushButton* new_button() const { return m_new; }

signals:
    // The user chose this profile file (a saved profile, a browsed file or a fresh copy of a template); the
    // Check page selects it for the check.
    void profile_chosen(const QString& path);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    PageContext& m_context;
    QString m_path;
    QString m_full_name;
    QPushButton* m_selector = nullptr;
    QPushButton* m_manage = nullptr;
    QPushButton* m_new = nullptr;
    QPointer<ProfileChooserDialog> m_dialog;
};

} // namespace norvale
