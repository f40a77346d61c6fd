/*
 * Builds the Check page's profile row (a selector button that elides the profile name, plus
 * "Manage Profiles" and "New Profile") and runs the chooser dialog flow that turns a pick into a
 * profile file path. set_current_profile_path works out the name and accessibility texts for a
 * path, refresh_selector_text fits that name to the button, and resizeEvent fits it again at each
 * new width. choose_profile keeps at most one dialog open through open_check_profile_chooser,
 * whose finished handler hands a saved path, a fresh template copy or a browsed file to a
 * callback; here that callback emits profile_chosen. The Manage and New handlers check is_busy
 * before emitting, and the selector's path reaches the same check inside
 * open_check_profile_chooser.
 */
#include "ui/check/check_profile_chooser.h"

#include "profiles/profile_errors.h"
#include "profiles/profile_format.h"
#include "profiles/starter_templates.h"
#include "ui/operations/background_operations.h"
#include "ui/profiles/profile_chooser_dialog.h"
#include "ui/profiles/profile_library.h"
#include "ui/shell/dialog_responder.h"
#include "ui/shell/page_context.h"
#include "ui/shell/page_links.h"
#include "ui/theme/theme.h"
#include "workflows/recent_history_store.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionButton>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// A Qt file dialog filter string: entries are separated by ";;", so the picker offers three
// choices, two of them matching *.json.
const QString PROFILE_FILE_FILTER = u"Norvale Profile (*.json);;JSON Files (*.json);;All Files (*)"_s;

} // namespace

CheckProfileChooser::CheckProfileChooser(PageContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(u"checkProfileChooser"_s);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(THEME.spacing_sm);
    m_selector = new QPushButton(this);
    m_selector->setObjectName(u"profileSelectorButton"_s);
    m_selector->setProperty("role", u"secondary"_s);
    m_selector->setMinimumHeight(THEME.button_height);
    m_selector->setMinimumWidth(120);
    m_selector->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_selector->setStyleSheet(u"text-align: left;"_s);
    m_manage = new QPushButton(u"Manage Profiles"_s, this);
    m_manage->setObjectName(u"manageProfilesButton"_s);
    m_manage->setProperty("role", u"secondary"_s);
    m_manage->setMinimumHeight(THEME.button_height);
    m_new = new QPushButton(u"New Profile"_s, this);
    m_new->setObjectName(u"newProfileButton"_s);
    m_new->setProperty("role", u"secondary"_s);
    m_new->setMinimumHeight(THEME.button_height);
    layout->addWidget(m_selector, 1);
    layout->addWidget(m_manage);
    layout->addWidget(m_new);

    // The selector does not open a dialog itself; choose_profile decides whether a dialog may
    // open.
    connect(m_selector, &QPushButton::clicked, this, [this] { choose_profile(); });
    // "Manage Profiles" passes the current trimmed path, which is empty when no profile is
    // selected.
    connect(m_manage, &QPushButton::clicked, this, [this] {
        if (!m_context.operations().is_busy()) {
            emit m_context.links().edit_profile_requested(m_path);
        }
    });
    connect(m_new, &QPushButton::clicked, this, [this] {
        if (!m_context.operations().is_busy()) {
            emit m_context.links().new_profile_requested();
        }
    });
    // All three buttons go to the operations controller under LockRule::input(), alongside the
    // is_busy checks in the click handlers.
    for (QPushButton* button : {m_selector, m_manage, m_new}) {
        m_context.operations().register_control(button, LockRule::input());
    }
    // Starts in the empty state, so the prompt text, tooltip and accessible texts are set before
    // the page assigns any path.
    set_current_profile_path(QString());
}

void CheckProfileChooser::set_current_profile_path(const QString& path) {
    // Because the path is trimmed, a path made only of spaces counts as no profile.
    m_path = path.trimmed();
    if (m_path.isEmpty()) {
        m_full_name = u"Choose a profile."_s;
        m_selector->setAccessibleName(u"Choose a profile"_s);
        m_selector->setAccessibleDescription(
            u"No profile is selected. Activate to open the searchable profile chooser."_s);
        m_selector->setToolTip(u"Activate to choose a saved profile or starter template."_s);
    } else {
        // The shown name comes from loading the profile; when load_profile throws Error, the
        // file's complete base name is shown instead, e.g. "/p/site.v2.json" shows "site.v2".
        try {
            m_full_name = load_profile(m_path).name;
        } catch (const Error&) {
            m_full_name = QFileInfo(m_path).completeBaseName();
        }
        m_selector->setAccessibleName(m_full_name + u". Activate to choose a profile."_s);
        m_selector->setAccessibleDescription(
            u"Profile name: %1\nProfile file location: %2"_s.arg(m_full_name, m_path));
        m_selector->setToolTip(
            u"%1\nSaved profile location: %2\nActivate to open the searchable profile chooser."_s.arg(
                m_full_name, m_path));
    }
    refresh_selector_text();
}

void CheckProfileChooser::refresh_selector_text() {
    QStyleOptionButton option;
    option.initFrom(m_selector);
    // The text width comes from the style's content rectangle; when that is empty (e.g. before
    // layout), the whole button width is used.
    const QRect content =
        m_selector->style()->subElementRect(QStyle::SE_PushButtonContents, &option, m_selector);
    const int full = content.width() > 0 ? content.width() : m_selector->width();
    const QFontMetrics metrics(m_selector->font());
    // The suffix's width and a 20-pixel margin come off first; e.g. a 200 px content rect with a
    // 16 px suffix leaves 164 px for the name. The clamp keeps the width passed to elidedText from
    // going negative.
    const int room = std::max(0, full - metrics.horizontalAdvance(SELECTOR_SUFFIX) - 20);
    m_selector->setText(metrics.elidedText(m_full_name, Qt::ElideRight, room) + SELECTOR_SUFFIX);
}

void CheckProfileChooser::resizeEvent(QResizeEvent* event) {
    // The base handler runs first, then the name is elided again, because the old text was fitted
    // to the old width.
    QWidget::resizeEvent(event);
    refresh_selector_text();
}

void CheckProfileChooser::choose_profile() {
    // m_dialog is a QPointer, so it stays non-null only while the chooser is open; a second click
    // during that time does nothing.
    if (m_dialog) {
        return;
    }
    m_dialog = open_check_profile_chooser(m_context, m_path,
                                          [this](const QString& path) { emit profile_chosen(path); });
    // open_check_profile_chooser returns nullptr while busy, so the reset on finished is connected
    // only when a dialog exists.
    if (m_dialog) {
        connect(m_dialog.data(), &QDialog::finished, this, [this] { m_dialog = nullptr; });
    }
}

ProfileChooserDialog* open_check_profile_chooser(PageContext& context, const QString& profile_field,
                                                 std::function<void(const QString&)> use_profile) {
    // While busy no dialog is built and the caller receives nullptr.
    if (context.operations().is_busy()) {
        return nullptr;
    }
    // Stays empty when templates fail to load.
    std::vector<StarterProfileTemplate> templates;
    try {
        templates = load_starter_templates();
    } catch (const Error&) {
        // The chooser then offers saved profiles only; the Profiles page explains what is wrong.
    }
    // The trimmed field is used to scan the library, as the dialog's current selection and,
    // captured below, as the browse picker's starting point.
    const QString field = profile_field.trimmed();
    const QStringList recent = context.history().current().profiles;
    const ProfileLibraryScan library = scan_profile_library(field, recent);
    QWidget* window = &context.window_widget();
    auto* dialog = new ProfileChooserDialog(profile_chooser_choices(library.paths, recent, field, templates),
                                            field, window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The handler's context object is the window, so it is dropped together with the window; the
    // lambda copies use_profile and field.
    QObject::connect(dialog, &QDialog::finished, window, [&context, dialog, field, use_profile](int result) {
        const std::optional<CheckProfileChoice> choice = dialog->accepted_choice();
        if (result == QDialog::Accepted && choice) {
            // A choice without template_id is a saved profile and is used as it is.
            if (!choice->template_id) {
                use_profile(choice->path);
                return;
            }
            QString created;
            // A template is first copied into a new user profile; if that throws Error, an error
            // is shown and nothing is used.
            try {
                created = create_user_profile_from_template(*choice->template_id);
            } catch (const Error& error) {
                context.show_error(u"Unable to use starter template: "_s + error.message());
                return;
            }
            // The library now holds a new file, so profile_library_changed is emitted before the
            // path is used, and the status line names the template.
            emit context.links().profile_library_changed();
            use_profile(created);
            context.operations().progress().set_status(u"Starter template ready for Check Package: "_s +
                                                       choice->name);
            context.navigate_to(PageContext::CheckPage);
            return;
        }
        // Reached when the dialog was not accepted with a choice. When it asked to browse, a file
        // picker opens; an empty answer (cancelled) does nothing, and a chosen file is stored as
        // the picker location before it is used.
        if (dialog->browse_requested()) {
            const QString chosen = context.dialogs().choose_open_file(
                &context.window_widget(),
                {u"Choose Profile File"_s, context.history().profile_picker_start_dir(field),
                 PROFILE_FILE_FILTER});
            if (!chosen.isEmpty()) {
                context.history().remember_picker_location(PickerCategory::ProfilesProfileFile, chosen, true);
                use_profile(chosen);
            }
        }
    });
    // Window-modal without a nested event loop: the answer is handled when the dialog finishes.
    dialog->open();
    return dialog;
}

} // namespace norvale
