#include "ui/profiles/editor/profile_editor_dialog.h"

#include "diagnostics/customer_storage.h"
#include "diagnostics/log.h"
#include "profiles/profile_errors.h"
#include "profiles/profile_format.h"
#include "profiles/profile_labels.h"
#include "profiles/rule_configs.h"
#include "rules/numbered_sequence_rule.h"
#include "rules/path_helpers.h"
#include "support/path_resolution.h"
#include "support/text.h"
#include "ui/help/action_dialog.h"
#include "ui/shell/dialog_responder.h"
#include "ui/shell/screen_fit.h"
#include "ui/theme/theme.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace norvale {

const std::array<RuleCategory, 7> CATEGORY_HELP_TEXT{{
    {u"Required Content", u"Required files and folders",
     u"Enter literal paths relative to the checked folder, such as README.txt or Documents/README.txt. "
     u"Patterns and wildcards are not supported."},
    {u"File Counts", u"File counts",
     u"Counts files in the checked folder and all nested folders; directories are not counted. Only enabled "
     u"minimum or maximum limits run. Disabled values are retained."},
    {u"Extensions", u"Allowed / blocked extensions",
     u"Enter an extension such as .pdf or pdf. Matching is case-insensitive by default. A mismatch is "
     u"reported as a finding; files are not skipped from scanning. Disabled rules retain their entries."},
    {u"File Size", u"File sizes",
     u"Minimum and maximum sizes apply to each file, not the package total. KB, MB, and GB use powers of "
     u"1024; empty-file detection checks for zero-byte files."},
    {u"Filename Rules", u"Filename rules",
     u"Prefix, suffix, version, and date checks use the filename before its extension. The advanced name "
     u"regex matches the complete filename, including its extension."},
    {u"Numbered Sequence", u"Numbered sequences",
     u"Checks for each numbered filename in the configured range, optionally inside a relative subfolder. "
     u"The preview shows names only; it does not check a folder."},
    {u"Duplicate Content", u"Exact duplicate checks",
     u"Find files with identical contents, even when their names differ. The read-chunk setting is "
     u"advanced; most users should leave it unchanged."},
}};

namespace {

enum Category {
    RequiredContent = 0,
    FileCounts,
    Extensions,
    FileSize,
    FilenameRules,
    NumberedSequence,
    DuplicateContent
};

constexpr int SPIN_MAXIMUM = 2000000000;
constexpr int MAX_CHUNK_SIZE = 67108864;
constexpr int PURPOSE_MAX_LINES = 200;

const QString WINDOW_TITLE = u"Profile Editor"_s;
const QString DIRTY_TEST_TEXT = u"Profile values changed after Test Profile completed. The earlier result is "
                                u"stale; run Test Profile again."_s;

DialogResponder& real_dialogs() {
    static WidgetDialogResponder responder;
    return responder;
}

QString qs(const char16_t* text) {
    return QString::fromUtf16(text);
}

// The editor's additions to the profile dialogs' sheet.
const QString EDITOR_SHEET = uR"(
#editorTitle { font-size: 24px; font-weight: 700; color: @primary_text@; }
#editorContextBadge { background: @profile_cyan@; border: 1px solid #51D6E7; border-radius: 8px; color: #071A27;
    font-size: 12px; font-weight: 700; padding: 5px 10px; }
#editorSaveStatus, #editorTestStatus { color: @muted_text@; font-size: 12px; }
#enabledChecksSummary { color: @secondary_text@; font-size: 12px; }
QLabel#fieldLabel { color: @primary_text@; font-weight: 600; }
#categoryHelpText { color: #9bb6ce; font-size: 13px; }
QGroupBox { background: @panel_background@; border: 1px solid @subtle_border@; border-radius: 10px;
    margin-top: 11px; padding-top: 8px; }
QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 4px; color: #c6d9ec; font-weight: 600; }
QLabel { color: #d5e3f1; background: transparent; }
QLineEdit, QPlainTextEdit, QSpinBox, QComboBox { background: #0c2338; border: 1px solid #335c7d;
    border-radius: 7px; color: #e3eef9; padding: 8px; }
QListWidget#ruleCategories { background: #0f253b; border: 1px solid #2a4c6a; border-radius: 10px; }
QListWidget#ruleCategories::item { margin: 3px 6px; padding: 10px 11px; border-radius: 8px; color: #bad0e4; }
QListWidget#ruleCategories::item:selected { background: @profile_cyan@; color: #071A27; font-weight: 700; }
QListWidget { background: #0b1d2f; border: 1px solid #23425f; border-radius: 8px; }
QListWidget::item { padding: 6px; border-bottom: 1px solid #18354d; }
QListWidget::item:selected { background: #15324a; }
QStackedWidget#rulePageStack { background: #10243a; border: 1px solid #1f3f5d; }
QScrollArea#ruleContentScroll { background: #10243a; border: 1px solid @subtle_border@; }
QWidget#ruleScrollHost { background: #10243a; }
QPushButton { background: #13283e; border: 1px solid #2b4b67; border-radius: 8px; color: #d8e7f6;
    min-height: 38px; padding: 8px 12px; }
QPushButton[compact="true"] { min-height: 26px; padding: 3px 7px; border-radius: 6px; font-size: 12px; }
QPushButton[role="primary"] { background: @profile_cyan@; border-color: #51D6E7; color: #071A27; font-weight: 600; }
QPushButton[role="primary"]:hover { background: #2f99ff; }
QPushButton[role="danger"] { background: #3a232c; border-color: #884858; color: #ffd7de; }
QPushButton[role="danger"]:hover { background: #492934; }
QPushButton:disabled { color: #6f8396; border-color: #213a52; }
QPushButton#categorySectionToggle { background: transparent; border: none; min-height: 30px; padding: 2px 0;
    text-align: left; font-size: 18px; font-weight: 600; color: @primary_text@; }
QToolButton { background: #122a42; border: 1px solid #2a4d70; border-radius: 7px; min-height: 30px;
    padding: 4px 8px; text-align: left; }
QCheckBox { color: #c9dbee; spacing: 8px; }
)"_s;

QString editor_style_sheet() {
    QString sheet = EDITOR_SHEET;
    const std::pair<QString, QString> tokens[] = {
        {u"@primary_text@"_s, THEME.primary_text},
        {u"@secondary_text@"_s, THEME.secondary_text},
        {u"@muted_text@"_s, THEME.muted_text},
        {u"@profile_cyan@"_s, THEME.profile_cyan},
        {u"@panel_background@"_s, THEME.panel_background},
        {u"@subtle_border@"_s, THEME.subtle_border},
    };
    for (const auto& [token, value] : tokens) {
        sheet.replace(token, value);
    }
    return profile_dialog_stylesheet() + sheet;
}

// A check box whose label wraps instead of widening the dialog.
class WrappingCheckBox final : public QCheckBox {
public:
    explicit WrappingCheckBox(const QString& text, QWidget* parent = nullptr)
        : QCheckBox(text, parent) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }

    int heightForWidth(int width) const override {
        const int text_width = std::max(MIN_TEXT_WIDTH, width - indent());
        const QRect wrapped = fontMetrics().boundingRect(QRect(0, 0, text_width, 1 << 20),
                                                         Qt::TextWordWrap | Qt::AlignLeft, text());
        return std::max(QCheckBox::sizeHint().height(), wrapped.height() + 6);
    }

    QSize sizeHint() const override {
        const int width = indent() + fontMetrics().horizontalAdvance(text()) + 6;
        return {width, heightForWidth(width)};
    }

    QSize minimumSizeHint() const override {
        const int width = indent() + MIN_TEXT_WIDTH;
        return {width, heightForWidth(width)};
    }

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        QStyleOptionButton indicator = option;
        indicator.rect = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
        indicator.rect.moveTop((height() - indicator.rect.height()) / 2);
        painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, indicator);
        const QRect text_rect = rect().adjusted(indent(), 0, 0, 0);
        const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
        painter.setPen(palette().color(group, QPalette::WindowText));
        painter.drawText(text_rect, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    static constexpr int MIN_TEXT_WIDTH = 140;

    int indent() const {
        return style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) +
               style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, this);
    }
};

int widget_height_for(const QWidget* widget, int width) {
    if (widget->hasHeightForWidth()) {
        const int height = widget->heightForWidth(width);
        if (height >= 0) {
            return std::max(height, widget->minimumSizeHint().height());
        }
    }
    return std::max(widget->sizeHint().height(), widget->minimumSizeHint().height());
}

// "required_tab_files_list_created" -> "Required files list created".
QString build_step_message(const QString& event) {
    QStringList words = event.split(u'_');
    static const QStringList keep_tab = {u"build"_s, u"root"_s, u"layout"_s};
    if (words.size() > 2 && words.at(1) == u"tab"_s && !keep_tab.contains(words.at(2))) {
        words.removeAt(1);
    }
    QString message = words.join(u' ');
    if (!message.isEmpty()) {
        message[0] = message.at(0).toUpper();
    }
    return message;
}

QString display_path(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString absolute_clean_path(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

std::optional<QString> trimmed_or_absent(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return trimmed;
}

QString capitalised(const QString& text) {
    if (text.isEmpty()) {
        return text;
    }
    return text.at(0).toUpper() + text.mid(1);
}

QString path_duplicate_key(const QString& path) {
    QString slashed = path.trimmed();
    slashed.replace(u'\\', u'/');
    return fold_case(slashed);
}

// Editor checks of a required-path list: blank entries, invalid paths, duplicates (always case-blind).
QStringList checked_paths(const QStringList& entries, const QString& list_name, const QString& item_name) {
    QStringList paths;
    QStringList keys;
    for (const QString& entry : entries) {
        const QString trimmed = entry.trimmed();
        if (trimmed.isEmpty()) {
            throw ProfileValidationError(u"%1 cannot contain blank entries."_s.arg(capitalised(list_name)));
        }
        if (const std::optional<QString> reason = validate_root_relative_path(trimmed)) {
            throw ProfileValidationError(u"Invalid %1 '%2': %3"_s.arg(item_name, entry, *reason));
        }
        const QString key = path_duplicate_key(trimmed);
        if (keys.contains(key)) {
            throw ProfileValidationError(u"Duplicate entries found in %1."_s.arg(list_name));
        }
        keys << key;
        paths << trimmed;
    }
    return paths;
}

// Editor checks of an extension list; returns the normalised forms.
QStringList checked_extensions(const QStringList& entries, const QString& list_name, bool case_sensitive) {
    QStringList extensions;
    QStringList keys;
    for (const QString& entry : entries) {
        const QString normalised = normalize_extension(entry);
        if (normalised.isEmpty()) {
            throw ProfileValidationError(u"%1 cannot contain blank entries."_s.arg(capitalised(list_name)));
        }
        if (normalised == u"."_s || normalised == u".."_s || normalised.contains(u'/') ||
            normalised.contains(u'\\')) {
            throw ProfileValidationError(u"Invalid extension '%1' in %2."_s.arg(entry, list_name));
        }
        const QString key = case_sensitive ? normalised : fold_case(normalised);
        if (keys.contains(key)) {
            throw ProfileValidationError(u"Duplicate entries found in %1."_s.arg(list_name));
        }
        keys << key;
        extensions << normalised;
    }
    return extensions;
}

} // namespace

std::pair<qint64, QString> size_in_display_unit(qint64 size_bytes) {
    if (size_bytes <= 0) {
        return {0, u"B"_s};
    }
    for (auto it = SIZE_UNITS.rbegin(); it != SIZE_UNITS.rend(); ++it) {
        if (it->factor > 1 && it->factor <= size_bytes && size_bytes % it->factor == 0) {
            return {size_bytes / it->factor, qs(it->name)};
        }
    }
    return {size_bytes, u"B"_s};
}

QString sequence_preview_text(const SequenceValidationProfileRule& rule) {
    if (const std::optional<QString> reason = validate_sequence_profile_rule(rule)) {
        return u"Preview unavailable: "_s + *reason;
    }
    const qint64 count = rule.end - rule.start + 1;
    if (count <= 0) {
        return u"Preview unavailable."_s;
    }
    std::vector<qint64> numbers;
    if (count <= 6) {
        for (qint64 number = rule.start; number <= rule.end; ++number) {
            numbers.push_back(number);
        }
    } else {
        numbers = {rule.start, rule.start + 1, rule.start + 2, -1, rule.end};
    }
    QStringList lines;
    for (const qint64 number : numbers) {
        if (number < 0) {
            lines << u"..."_s;
            continue;
        }
        lines << rule.prefix + format_sequence_number(number, rule.zero_padding_width) + rule.suffix;
    }
    return lines.join(u'\n');
}

QString slugify_profile_name(const QString& name) {
    static const QRegularExpression outside(u"[^a-z0-9._-]+"_s);
    static const QRegularExpression hyphens(u"-{2,}"_s);
    static const QRegularExpression ends(u"^[-._]+|[-._]+$"_s);
    QString slug = name.trimmed().toLower();
    slug.replace(outside, u"-"_s);
    slug.replace(hyphens, u"-"_s);
    slug.replace(ends, QString());
    if (!slug.isEmpty() && !is_valid_profile_id(slug)) {
        slug = slug.left(128);
    }
    return slug;
}

ProfileEditorDialog::ProfileEditorDialog(ProfileEditorOptions options, QWidget* parent)
    : QDialog(parent) {
    qRegisterMetaType<norvale::PackageProfile>();

    m_refit_timer = new QTimer(this);
    m_refit_timer->setSingleShot(true);
    m_refit_timer->setInterval(0);
    connect(m_refit_timer, &QTimer::timeout, this, &ProfileEditorDialog::refit_rule_area);
    m_scroll_timer = new QTimer(this);
    m_scroll_timer->setSingleShot(true);
    m_scroll_timer->setInterval(0);
    connect(m_scroll_timer, &QTimer::timeout, this, &ProfileEditorDialog::scroll_to_section);

    setWindowTitle(WINDOW_TITLE);
    if (parent != nullptr && !parent->windowIcon().isNull()) {
        setWindowIcon(parent->windowIcon());
    }
    fit_to_available_screen(this, 1000, 740, 680, 480);

    m_source_path = options.source_path.isEmpty() ? QString() : absolute_clean_path(options.source_path);
    m_save_start_dir = options.save_start_dir;
    m_dialog_number = options.dialog_number;
    m_origin_label = options.origin_label.trimmed();
    const QString verbose =
        fold_case(qEnvironmentVariable("TOLVERN_PROFILE_EDITOR_VERBOSE_BUILD_LOG", u"1"_s).trimmed());
    m_verbose_build_log =
        !(verbose == u"0"_s || verbose == u"no"_s || verbose == u"off"_s || verbose == u"false"_s);

    log_lifecycle(u"Profile editor construction started"_s, u"profile_editor_construct_started"_s);
    build_ui();
    fix_input_widths();
    setStyleSheet(editor_style_sheet());
    apply_responsive_margins();
    connect_dirty_signals();
    log_lifecycle(u"Profile editor widgets created"_s, u"profile_editor_widgets_created"_s);

    log_lifecycle(u"Profile editor population started"_s, u"profile_editor_population_started"_s);
    PackageProfile profile;
    if (options.profile) {
        profile = *options.profile;
    } else {
        profile.profile_id = u"new-profile"_s;
        profile.name = u"New Profile"_s;
    }
    load_profile(profile, m_source_path);
    log_lifecycle(u"Profile editor population completed"_s, u"profile_editor_population_completed"_s);
    m_navigation_ready = true;
}

ProfileEditorDialog::~ProfileEditorDialog() = default;

// ---- Logging -------------------------------------------------------------------------------------------

void ProfileEditorDialog::log_lifecycle(const QString& message, const QString& event) const {
    LogFields fields;
    if (m_dialog_number) {
        fields.push_back({u"dialog_id"_s, *m_dialog_number});
    }
    fields.push_back({u"mode"_s, m_source_path.isEmpty() ? u"new"_s : u"edit"_s});
    log_info(message, event, std::move(fields));
}

void ProfileEditorDialog::log_build_step(const QString& message, const QString& event) const {
    if (!m_verbose_build_log) {
        return;
    }
    LogFields fields;
    if (m_dialog_number) {
        fields.push_back({u"dialog_id"_s, *m_dialog_number});
    }
    log_info(message.isEmpty() ? build_step_message(event) : message, event, std::move(fields));
}

// ---- Construction --------------------------------------------------------------------------------------

QToolButton* ProfileEditorDialog::make_disclosure(const QString& text, const QString& object_name) {
    auto* toggle = new QToolButton(this);
    toggle->setObjectName(object_name);
    toggle->setText(text);
    toggle->setAccessibleName(text);
    toggle->setCheckable(true);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    apply_disclosure_arrow(toggle);
    connect(toggle, &QToolButton::toggled, this, [this, toggle] {
        apply_disclosure_arrow(toggle);
        schedule_refit();
    });
    return toggle;
}

void ProfileEditorDialog::apply_disclosure_arrow(QToolButton* toggle) {
    toggle->setArrowType(toggle->isChecked() ? Qt::DownArrow : Qt::RightArrow);
}

QWidget* ProfileEditorDialog::make_disclosure_section(const QString& text, const QString& object_name,
                                                      QWidget* body) {
    auto* section = new QWidget(this);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QToolButton* toggle = make_disclosure(text, object_name);
    layout->addWidget(toggle, 0, Qt::AlignLeft);
    layout->addWidget(body);
    body->setVisible(false);
    connect(toggle, &QToolButton::toggled, body, &QWidget::setVisible);
    return section;
}

QLabel* ProfileEditorDialog::make_help_label(const QString& text, bool guidance) {
    auto* label = new QLabel(text, this);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(guidance ? u"guidanceText"_s : u"fieldHelpText"_s);
    if (guidance) {
        m_guidance_labels << label;
    }
    return label;
}

QLabel* ProfileEditorDialog::make_field_label(const QString& text) {
    auto* label = new QLabel(text, this);
    label->setObjectName(u"fieldLabel"_s);
    return label;
}

QSpinBox* ProfileEditorDialog::make_spin(const QString& object_name, int minimum, int maximum) {
    auto* spin = new QSpinBox(this);
    spin->setObjectName(object_name);
    spin->setRange(minimum, maximum);
    spin->setGroupSeparatorShown(true);
    return spin;
}

QComboBox* ProfileEditorDialog::make_unit_selector(const QString& object_name) {
    auto* combo = new QComboBox(this);
    combo->setObjectName(object_name);
    for (const SizeUnit& unit : SIZE_UNITS) {
        combo->addItem(qs(unit.name));
    }
    return combo;
}

StringListEditor* ProfileEditorDialog::make_list(const QString& object_name, const QString& item_label,
                                                 const QString& noun, const QString& hint,
                                                 StringListEditor::DuplicateKey key) {
    auto* list = new StringListEditor(item_label, std::move(key), noun, hint, this);
    list->setObjectName(object_name);
    return list;
}

void ProfileEditorDialog::build_ui() {
    m_root_layout = new QVBoxLayout(this);
    m_root_layout->setContentsMargins(18, 14, 18, 14);
    m_root_layout->setSpacing(10);

    // Header row.
    m_header_row = new QHBoxLayout;
    m_title_label = new QLabel(this);
    m_title_label->setObjectName(u"editorTitle"_s);
    m_context_badge = new QLabel(this);
    m_context_badge->setObjectName(u"editorContextBadge"_s);
    m_save_status = new QLabel(this);
    m_save_status->setObjectName(u"editorSaveStatus"_s);
    m_save_status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_header_row->addWidget(m_title_label);
    m_header_row->addStretch(1);
    m_header_row->addWidget(m_context_badge);
    m_header_row->addWidget(m_save_status);
    m_root_layout->addLayout(m_header_row);

    // Name row.
    m_name_row = new QHBoxLayout;
    m_name_label = make_field_label(u"Profile name"_s);
    m_name_edit = new QLineEdit(this);
    m_name_edit->setObjectName(u"profileNameEdit"_s);
    m_name_edit->setAccessibleName(u"Profile name"_s);
    m_name_label->setBuddy(m_name_edit);
    m_details_toggle = make_disclosure(u"Profile details"_s, u"profileDetailsToggle"_s);
    m_details_toggle->setAccessibleName(u"Profile details, purpose and advanced metadata"_s);
    m_name_row->addWidget(m_name_label);
    m_name_row->addWidget(m_name_edit, 1);
    m_name_row->addWidget(m_details_toggle);
    m_root_layout->addLayout(m_name_row);

    // Profile details: purpose and the ID behind its own disclosure.
    m_details_panel = new QWidget(this);
    m_details_panel->setObjectName(u"profileDetailsPanel"_s);
    auto* details_layout = new QVBoxLayout(m_details_panel);
    details_layout->setContentsMargins(0, 0, 0, 0);
    details_layout->setSpacing(6);
    QLabel* purpose_label = make_field_label(u"Purpose"_s);
    m_purpose_edit = new QPlainTextEdit(m_details_panel);
    m_purpose_edit->setObjectName(u"profilePurposeEdit"_s);
    m_purpose_edit->setAccessibleName(u"Profile purpose"_s);
    m_purpose_edit->setPlaceholderText(u"Briefly describe what this profile is for"_s);
    m_purpose_edit->setMaximumHeight(96);
    m_purpose_edit->setMaximumBlockCount(PURPOSE_MAX_LINES);
    m_purpose_edit->setTabChangesFocus(true);
    purpose_label->setBuddy(m_purpose_edit);
    details_layout->addWidget(purpose_label);
    details_layout->addWidget(m_purpose_edit);
    m_advanced_toggle = make_disclosure(u"Profile ID and advanced metadata"_s, u"profileAdvancedToggle"_s);
    details_layout->addWidget(m_advanced_toggle, 0, Qt::AlignLeft);
    m_id_row = new QWidget(m_details_panel);
    m_id_row->setObjectName(u"profileIdRow"_s);
    auto* id_layout = new QHBoxLayout(m_id_row);
    id_layout->setContentsMargins(0, 0, 0, 0);
    QLabel* id_label = make_field_label(u"Profile ID"_s);
    m_id_edit = new QLineEdit(m_id_row);
    m_id_edit->setObjectName(u"profileIdEdit"_s);
    m_id_edit->setAccessibleName(u"Profile ID"_s);
    id_label->setBuddy(m_id_edit);
    m_generate_id_button = new QPushButton(u"Generate ID"_s, m_id_row);
    m_generate_id_button->setObjectName(u"generateIdButton"_s);
    m_generate_id_button->setProperty("role", u"secondary"_s);
    m_generate_id_button->setAutoDefault(false);
    id_layout->addWidget(id_label);
    id_layout->addWidget(m_id_edit, 1);
    id_layout->addWidget(m_generate_id_button);
    details_layout->addWidget(m_id_row);
    m_id_row->setVisible(false);
    m_details_panel->setVisible(false);
    m_root_layout->addWidget(m_details_panel);
    connect(m_details_toggle, &QToolButton::toggled, m_details_panel, &QWidget::setVisible);
    connect(m_advanced_toggle, &QToolButton::toggled, m_id_row, &QWidget::setVisible);
    connect(m_generate_id_button, &QPushButton::clicked, this, [this] {
        const QString slug = _slugify(m_name_edit->text());
        if (slug.isEmpty()) {
            _dialogs().show_information(
                this, information_request(u"Cannot Generate ID"_s, u"Cannot Generate ID"_s,
                                          u"Enter a profile name before generating an ID."_s));
            return;
        }
        m_id_edit->setText(slug);
    });

    // Enabled checks.
    m_enabled_checks_toggle = make_disclosure(u"Review enabled checks"_s, u"enabledChecksToggle"_s);
    m_root_layout->addWidget(m_enabled_checks_toggle, 0, Qt::AlignLeft);
    m_enabled_checks_summary = new QLabel(this);
    m_enabled_checks_summary->setObjectName(u"enabledChecksSummary"_s);
    m_enabled_checks_summary->setWordWrap(true);
    m_enabled_checks_summary->setTextFormat(Qt::PlainText);
    m_enabled_checks_summary->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                                      Qt::TextSelectableByKeyboard);
    m_enabled_checks_summary->setAccessibleName(u"Enabled checks summary"_s);
    m_enabled_checks_summary->setVisible(false);
    m_root_layout->addWidget(m_enabled_checks_summary);
    connect(m_enabled_checks_toggle, &QToolButton::toggled, m_enabled_checks_summary, &QWidget::setVisible);

    // Rules shell: categories beside the rule area.
    m_rules_shell = new QWidget(this);
    m_rules_shell->setObjectName(u"rulesShell"_s);
    auto* shell_layout = new QHBoxLayout(m_rules_shell);
    shell_layout->setContentsMargins(0, 0, 0, 0);
    shell_layout->setSpacing(10);
    m_category_list = new QListWidget(m_rules_shell);
    m_category_list->setObjectName(u"ruleCategories"_s);
    m_category_list->setAccessibleName(u"Profile rule categories"_s);
    m_category_list->setMinimumWidth(150);
    m_category_list->setMaximumWidth(170);
    m_category_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const RuleCategory& category : CATEGORY_HELP_TEXT) {
        auto* item = new QListWidgetItem(qs(category.name), m_category_list);
        item->setToolTip(qs(category.name)); // the narrow column may elide the longer names
    }
    shell_layout->addWidget(m_category_list);

    m_rule_scroll = new QScrollArea(m_rules_shell);
    m_rule_scroll->setObjectName(u"ruleContentScroll"_s);
    m_rule_scroll->setMinimumHeight(100);
    m_rule_scroll->setWidgetResizable(true);
    m_scroll_host = new QWidget;
    m_scroll_host->setObjectName(u"ruleScrollHost"_s);
    auto* host_layout = new QVBoxLayout(m_scroll_host);
    host_layout->setContentsMargins(14, 12, 14, 12);
    host_layout->setSpacing(8);
    m_section_header = new QPushButton(m_scroll_host);
    m_section_header->setObjectName(u"categorySectionToggle"_s);
    m_section_header->setFlat(true);
    m_section_header->setCheckable(false);
    m_section_header->setFocusPolicy(Qt::NoFocus);
    m_section_header->setAutoDefault(false);
    m_section_summary = new QLabel(m_scroll_host);
    m_section_summary->setObjectName(u"helperText"_s);
    m_section_summary->setWordWrap(true);
    m_section_summary->setTextFormat(Qt::PlainText);
    m_category_help = new QLabel(m_scroll_host);
    m_category_help->setObjectName(u"categoryHelpText"_s);
    m_category_help->setWordWrap(true);
    m_category_help->setTextFormat(Qt::PlainText);
    m_page_stack = new QStackedWidget(m_scroll_host);
    m_page_stack->setObjectName(u"rulePageStack"_s);
    host_layout->addWidget(m_section_header);
    host_layout->addWidget(m_section_summary);
    host_layout->addWidget(m_category_help);
    host_layout->addWidget(m_page_stack);
    host_layout->addStretch(1);
    m_rule_scroll->setWidget(m_scroll_host);
    shell_layout->addWidget(m_rule_scroll, 1);
    m_root_layout->addWidget(m_rules_shell, 1);

    m_pages = {build_required_page(), build_counts_page(),   build_extensions_page(), build_size_page(),
               build_filename_page(), build_sequence_page(), build_duplicates_page()};
    m_page_min_widths.assign(m_pages.size(), std::nullopt);
    for (QWidget* page : m_pages) {
        // Pages wait outside the stack, so that neither its size nor its height for a width counts them.
        page->setParent(m_page_stack);
        page->hide();
        page->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        for (QFormLayout* form : page->findChildren<QFormLayout*>()) {
            form->setRowWrapPolicy(QFormLayout::WrapLongRows);
            form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
            form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    connect(m_category_list, &QListWidget::currentRowChanged, this, &ProfileEditorDialog::select_category);
    m_category_list->setCurrentRow(0);

    // Test status and actions.
    m_test_status = new QLabel(this);
    m_test_status->setObjectName(u"editorTestStatus"_s);
    m_test_status->setWordWrap(true);
    m_test_status->setVisible(false);
    m_root_layout->addWidget(m_test_status);

    m_action_row = new QHBoxLayout;
    m_action_row->addStretch(1);
    m_test_button = new QPushButton(u"Test this Profile"_s, this);
    m_test_button->setObjectName(u"testProfileButton"_s);
    m_test_button->setProperty("role", u"secondary"_s);
    m_test_button->setAccessibleName(u"Test this profile without saving"_s);
    m_test_button->setToolTip(u"Run a one-time folder check with the current values without saving them."_s);
    m_test_button->setAutoDefault(false);
    m_save_button = new QPushButton(this);
    m_save_button->setObjectName(u"saveProfileButton"_s);
    m_save_button->setProperty("role", u"primary"_s);
    m_save_button->setDefault(true);
    m_save_as_button = new QPushButton(this);
    m_save_as_button->setObjectName(u"saveProfileAsButton"_s);
    m_save_as_button->setProperty("role", u"secondary"_s);
    m_save_as_button->setAutoDefault(false);
    m_cancel_button = new QPushButton(u"Cancel editing"_s, this);
    m_cancel_button->setObjectName(u"cancelEditingButton"_s);
    m_cancel_button->setProperty("role", u"secondary"_s);
    m_cancel_button->setToolTip(
        u"Close the editor. If changes are unsaved, choose whether to save, discard, or keep editing."_s);
    m_cancel_button->setAutoDefault(false);
    m_action_row->addWidget(m_test_button);
    m_action_row->addWidget(m_save_button);
    m_action_row->addWidget(m_save_as_button);
    m_action_row->addWidget(m_cancel_button);
    m_root_layout->addLayout(m_action_row);

    connect(m_test_button, &QPushButton::clicked, this, &ProfileEditorDialog::_request_profile_test);
    connect(m_save_button, &QPushButton::clicked, this, [this] { save_current(); });
    connect(m_save_as_button, &QPushButton::clicked, this, [this] { save_as_current(); });
    connect(m_cancel_button, &QPushButton::clicked, this, &ProfileEditorDialog::reject);
}

QWidget* ProfileEditorDialog::build_required_page() {
    log_build_step({}, u"required_tab_build_started"_s);
    auto* page = new QWidget;
    page->setObjectName(u"requiredContentPage"_s);
    log_build_step({}, u"required_tab_root_widget_created"_s);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    log_build_step({}, u"required_tab_layout_created"_s);

    const auto build_group = [&](const QString& prefix, const QString& title, const QString& enable_text,
                                 const QString& object_prefix, const QString& item_label, const QString& noun,
                                 const QString& hint, QCheckBox*& enabled, QCheckBox*& case_box,
                                 StringListEditor*& list) {
        auto* group = new QGroupBox(title, page);
        group->setObjectName(object_prefix + u"Group"_s);
        log_build_step({}, prefix + u"group_created"_s);
        auto* group_layout = new QVBoxLayout(group);
        group_layout->setSpacing(8);
        log_build_step({}, prefix + u"layout_created"_s);
        enabled = new QCheckBox(enable_text, group);
        enabled->setObjectName(object_prefix + u"EnabledToggle"_s);
        log_build_step({}, prefix + u"enabled_created"_s);
        case_box = new QCheckBox(u"Case-sensitive matching"_s, group);
        case_box->setObjectName(object_prefix + u"CaseToggle"_s);
        log_build_step({}, prefix + u"case_created"_s);
        list = make_list(object_prefix + u"List"_s, item_label, noun, hint, &path_duplicate_key);
        log_build_step({}, prefix + u"list_created"_s);
        group_layout->addWidget(enabled);
        log_build_step({}, prefix + u"enabled_attached"_s);
        group_layout->addWidget(case_box);
        log_build_step({}, prefix + u"case_attached"_s);
        group_layout->addWidget(list);
        log_build_step({}, prefix + u"list_attached"_s);
        return group;
    };

    QGroupBox* files_group =
        build_group(u"required_tab_files_"_s, u"Required Files"_s, u"Enable required file checks"_s,
                    u"requiredFiles"_s, u"Required file inside the selected folder"_s, u"Required File"_s,
                    u"Enter a literal path relative to the folder root; patterns are not supported.\n"
                    u"Example: README.txt or Documents/README.txt"_s,
                    m_required_files_enabled, m_required_files_case, m_required_files_list);
    QGroupBox* folders_group = build_group(
        u"required_tab_folders_"_s, u"Required Folders"_s, u"Enable required folder checks"_s,
        u"requiredFolders"_s, u"Required folder inside the selected folder"_s, u"Required Folder"_s,
        u"Enter a literal path relative to the folder root; patterns are not supported.\n"
        u"Example: Documents or Documents/Final"_s,
        m_required_folders_enabled, m_required_folders_case, m_required_folders_list);
    layout->addWidget(files_group);
    log_build_step({}, u"required_tab_files_group_attached"_s);
    layout->addWidget(make_help_label(u"Listed requirements are checked only when this check is enabled. "
                                      u"Turning it off keeps your entries for later."_s,
                                      true));
    layout->addWidget(folders_group);
    log_build_step({}, u"required_tab_folders_group_attached"_s);
    log_build_step({}, u"required_tab_build_completed"_s);
    return page;
}

QWidget* ProfileEditorDialog::build_counts_page() {
    auto* page = new QWidget;
    page->setObjectName(u"fileCountsPage"_s);
    auto* form = new QFormLayout(page);
    form->setContentsMargins(0, 0, 0, 0);
    m_min_count_enabled = new QCheckBox(u"Enable minimum total file count"_s, page);
    m_min_count_enabled->setObjectName(u"minCountEnabledToggle"_s);
    m_min_count = make_spin(u"minFileCountSpin"_s, 0, SPIN_MAXIMUM);
    m_min_count->setAccessibleDescription(
        u"The minimum number of files across the checked folder and nested "
        u"folders. The value is retained while the minimum check is off."_s);
    m_max_count_enabled = new QCheckBox(u"Enable maximum total file count"_s, page);
    m_max_count_enabled->setObjectName(u"maxCountEnabledToggle"_s);
    m_max_count = make_spin(u"maxFileCountSpin"_s, 0, SPIN_MAXIMUM);
    m_max_count->setAccessibleDescription(
        u"The maximum number of files across the checked folder and nested "
        u"folders. The value is retained while the maximum check is off."_s);
    form->addRow(m_min_count_enabled);
    form->addRow(make_field_label(u"Minimum files"_s), m_min_count);
    form->addRow(m_max_count_enabled);
    form->addRow(make_field_label(u"Maximum files"_s), m_max_count);
    form->addRow(make_help_label(
        u"Counts are whole numbers of files, for example 10 files. Nested folders are included."_s, true));
    return page;
}

QWidget* ProfileEditorDialog::build_extensions_page() {
    auto* page = new QWidget;
    page->setObjectName(u"extensionsPage"_s);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    const auto build_group = [&](const QString& title, const QString& enable_text,
                                 const QString& object_prefix, const QString& item_label, const QString& noun,
                                 const QString& hint, QCheckBox*& enabled, QCheckBox*& case_box,
                                 StringListEditor*& list) {
        auto* group = new QGroupBox(title, page);
        group->setObjectName(object_prefix + u"Group"_s);
        auto* group_layout = new QVBoxLayout(group);
        group_layout->setSpacing(8);
        enabled = new QCheckBox(enable_text, group);
        enabled->setObjectName(object_prefix + u"EnabledToggle"_s);
        case_box = new QCheckBox(u"Case-sensitive extension matching"_s, group);
        case_box->setObjectName(object_prefix + u"CaseToggle"_s);
        QCheckBox* case_toggle = case_box;
        list =
            make_list(object_prefix + u"List"_s, item_label, noun, hint, [case_toggle](const QString& entry) {
                const QString normalised = normalize_extension(entry);
                return case_toggle->isChecked() ? normalised : fold_case(normalised);
            });
        group_layout->addWidget(enabled);
        group_layout->addWidget(case_box);
        group_layout->addWidget(list);
        layout->addWidget(group);
    };

    build_group(u"Allowed Extensions"_s, u"Enable allowed extensions"_s, u"allowedExtensions"_s,
                u"Allowed extension"_s, u"Allowed Extension"_s,
                u"Enter an extension such as .pdf or pdf. Other file types are reported as findings."_s,
                m_allowed_enabled, m_allowed_case, m_allowed_list);
    build_group(u"Forbidden Extensions"_s, u"Enable forbidden extensions"_s, u"forbiddenExtensions"_s,
                u"Forbidden extension"_s, u"Blocked Extension"_s,
                u"Enter an extension such as .tmp or tmp. Matching files are reported as findings."_s,
                m_forbidden_enabled, m_forbidden_case, m_forbidden_list);
    build_group(u"Required Extensions"_s, u"Enable required extensions"_s, u"requiredExtensions"_s,
                u"Required extension"_s, u"Required Extension"_s,
                u"Enter an extension such as .pdf or pdf. A finding appears if none is present."_s,
                m_required_ext_enabled, m_required_ext_case, m_required_ext_list);
    return page;
}

QWidget* ProfileEditorDialog::build_size_page() {
    auto* page = new QWidget;
    page->setObjectName(u"fileSizePage"_s);
    auto* form = new QFormLayout(page);
    form->setContentsMargins(0, 0, 0, 0);

    const auto build_size = [&](SizeControls& controls, const QString& enable_text, const QString& label,
                                const QString& object_prefix) {
        controls.toggle = new QCheckBox(enable_text, page);
        controls.toggle->setObjectName(object_prefix + u"EnabledToggle"_s);
        controls.value = make_spin(object_prefix + u"Spin"_s, 0, SPIN_MAXIMUM);
        controls.value->setAccessibleName(label);
        controls.unit = make_unit_selector(object_prefix + u"Unit"_s);
        controls.unit->setAccessibleName(label + u" unit"_s);
        auto* row = new QWidget(page);
        auto* row_layout = new QHBoxLayout(row);
        row_layout->setContentsMargins(0, 0, 0, 0);
        row_layout->addWidget(controls.value);
        row_layout->addWidget(controls.unit);
        row_layout->addStretch(1);
        form->addRow(controls.toggle);
        form->addRow(make_field_label(label), row);
    };
    build_size(m_min_size, u"Enable minimum file size"_s, u"Minimum size"_s, u"minFileSize"_s);
    build_size(m_max_size, u"Enable maximum file size"_s, u"Maximum size"_s, u"maxFileSize"_s);
    m_empty_file_enabled = new QCheckBox(u"Enable empty-file detection"_s, page);
    m_empty_file_enabled->setObjectName(u"emptyFileEnabledToggle"_s);
    form->addRow(m_empty_file_enabled);
    form->addRow(make_help_label(u"Sizes are per file, not a package total. Units are binary: 1 KB = 1,024 "
                                 u"bytes, 1 MB = 1,024 KB, and 1 GB = 1,024 MB. Example: 5 MB. Empty-file "
                                 u"detection flags files of 0 bytes."_s,
                                 true));
    return page;
}

QWidget* ProfileEditorDialog::build_filename_page() {
    auto* page = new QWidget;
    page->setObjectName(u"filenameRulesPage"_s);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    m_filename_enabled = new QCheckBox(u"Enable filename validation"_s, page);
    m_filename_enabled->setObjectName(u"filenameEnabledToggle"_s);
    layout->addWidget(m_filename_enabled);
    layout->addWidget(make_help_label(u"Prefix and suffix match the filename before its extension. For "
                                      u"example, INV-42-FINAL.pdf has prefix INV- and suffix -FINAL."_s,
                                      false));

    auto* form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    const auto line_edit = [&](const QString& object_name) {
        auto* edit = new QLineEdit(page);
        edit->setObjectName(object_name);
        return edit;
    };
    m_prefix_edit = line_edit(u"filenamePrefixEdit"_s);
    form->addRow(make_field_label(u"Required prefix (before extension)"_s), m_prefix_edit);
    form->addRow(make_help_label(u"Example: INV-"_s, false));
    m_suffix_edit = line_edit(u"filenameSuffixEdit"_s);
    form->addRow(make_field_label(u"Required suffix (before extension)"_s), m_suffix_edit);
    form->addRow(make_help_label(u"Example: -FINAL (before extension)"_s, false));
    m_require_version = new QCheckBox(u"Require version indicator"_s, page);
    m_require_version->setObjectName(u"requireVersionToggle"_s);
    form->addRow(m_require_version);
    m_version_prefix_edit = line_edit(u"versionPrefixEdit"_s);
    form->addRow(make_field_label(u"Version prefix"_s), m_version_prefix_edit);
    form->addRow(make_help_label(u"Example prefix: v"_s, false));
    m_version_digits = make_spin(u"versionMinDigitsSpin"_s, 1, 128);
    form->addRow(make_field_label(u"Minimum version digits"_s), m_version_digits);
    form->addRow(
        make_help_label(u"A version prefix followed by the minimum number of digits matches examples "
                        u"such as v03. The version regex is an advanced alternative."_s,
                        false));
    m_date_format_edit = line_edit(u"dateFormatEdit"_s);
    m_date_format_edit->setPlaceholderText(u"%Y-%m-%d"_s);
    m_date_format_edit->setAccessibleDescription(u"Date format within the filename before its extension. "
                                                 u"Supported directives: %Y, %y, %m, and %d."_s);
    form->addRow(make_field_label(u"Required date format (filename stem)"_s), m_date_format_edit);
    form->addRow(make_help_label(u"Example: %Y-%m-%d matches a valid date such as 2026-10-17. Only %Y, %y, "
                                 u"%m, and %d directives are supported; separators are literal."_s,
                                 false));
    m_prohibited_list =
        make_list(u"prohibitedTextList"_s, u"Text found in filename"_s, u"Prohibited Filename Text"_s,
                  u"Enter text to flag if it appears anywhere in the complete filename, including its "
                  u"extension."_s,
                  &fold_case);
    form->addRow(make_field_label(u"Prohibited filename text"_s), m_prohibited_list);
    m_max_length_enabled = new QCheckBox(u"Enable max filename length"_s, page);
    m_max_length_enabled->setObjectName(u"maxFilenameLengthToggle"_s);
    form->addRow(m_max_length_enabled);
    m_max_length = make_spin(u"maxFilenameLengthSpin"_s, 0, 32767);
    m_max_length->setAccessibleDescription(
        u"Maximum length of the complete filename, including its extension, "
        u"when this check is enabled."_s);
    form->addRow(make_field_label(u"Maximum filename length (including extension)"_s), m_max_length);
    layout->addLayout(form);

    auto* advanced = new QWidget(page);
    auto* advanced_form = new QFormLayout(advanced);
    advanced_form->setContentsMargins(0, 0, 0, 0);
    m_version_regex_edit = line_edit(u"versionRegexEdit"_s);
    m_version_regex_edit->setPlaceholderText(u"e.g. V\\d{2}"_s);
    m_version_regex_edit->setAccessibleDescription(
        u"Advanced regular expression searched within the filename before its extension."_s);
    advanced_form->addRow(make_field_label(u"Version pattern (regex, advanced)"_s), m_version_regex_edit);
    advanced_form->addRow(make_help_label(u"Searched within the filename before its extension."_s, false));
    m_name_regex_edit = line_edit(u"nameRegexEdit"_s);
    m_name_regex_edit->setPlaceholderText(u"e.g. ^INV-.*\\.pdf$"_s);
    m_name_regex_edit->setAccessibleDescription(
        u"Advanced regular expression matched against the complete filename, including its extension."_s);
    advanced_form->addRow(make_field_label(u"Name pattern (regex, advanced)"_s), m_name_regex_edit);
    advanced_form->addRow(
        make_help_label(u"Must match the complete filename, including its extension."_s, false));
    m_filename_case = new QCheckBox(u"Case-sensitive validation"_s, advanced);
    m_filename_case->setObjectName(u"filenameCaseToggle"_s);
    advanced_form->addRow(m_filename_case);
    layout->addWidget(make_disclosure_section(u"Advanced regex and case handling"_s,
                                              u"filenameAdvancedToggle"_s, advanced));
    return page;
}

QWidget* ProfileEditorDialog::build_sequence_page() {
    log_build_step({}, u"sequence_tab_build_started"_s);
    auto* page = new QWidget;
    page->setObjectName(u"numberedSequencePage"_s);
    log_build_step({}, u"sequence_tab_root_widget_created"_s);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    log_build_step({}, u"sequence_tab_layout_created"_s);
    m_sequence_enabled = new WrappingCheckBox(u"Check for missing numbers in a file series"_s, page);
    m_sequence_enabled->setObjectName(u"sequenceEnabledToggle"_s);
    log_build_step({}, u"sequence_tab_enabled_checkbox_created"_s);
    layout->addWidget(m_sequence_enabled);
    log_build_step({}, u"sequence_tab_enabled_checkbox_attached"_s);
    layout->addWidget(make_help_label(
        u"Finds gaps in a numbered series such as DOC-001.pdf, DOC-002.pdf, DOC-003.pdf.\n"
        u"That example uses prefix DOC-, suffix .pdf, first number 1, last number 3 and 3 digits.\n"
        u"Optional subfolder: a folder inside the checked folder, such as Documents/Final. Leave it empty to "
        u"look in the checked folder itself."_s,
        true));

    auto* form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    log_build_step({}, u"sequence_tab_form_layout_created"_s);
    m_sequence_prefix = new QLineEdit(page);
    m_sequence_prefix->setObjectName(u"sequencePrefixEdit"_s);
    log_build_step({}, u"sequence_tab_prefix_input_created"_s);
    m_sequence_suffix = new QLineEdit(page);
    m_sequence_suffix->setObjectName(u"sequenceSuffixEdit"_s);
    log_build_step({}, u"sequence_tab_suffix_input_created"_s);
    m_sequence_start = new QSpinBox(page);
    m_sequence_start->setObjectName(u"sequenceStartSpin"_s);
    m_sequence_start->setGroupSeparatorShown(true);
    log_build_step({}, u"sequence_tab_start_input_created"_s);
    m_sequence_start->setRange(0, SPIN_MAXIMUM);
    log_build_step({}, u"sequence_tab_start_range_set"_s);
    m_sequence_end = new QSpinBox(page);
    m_sequence_end->setObjectName(u"sequenceEndSpin"_s);
    m_sequence_end->setGroupSeparatorShown(true);
    log_build_step({}, u"sequence_tab_end_input_created"_s);
    m_sequence_end->setRange(0, SPIN_MAXIMUM);
    log_build_step({}, u"sequence_tab_end_range_set"_s);
    m_sequence_digits = new QSpinBox(page);
    m_sequence_digits->setObjectName(u"sequencePaddingSpin"_s);
    log_build_step({}, u"sequence_tab_padding_input_created"_s);
    m_sequence_digits->setRange(0, static_cast<int>(MAX_PADDING_WIDTH));
    log_build_step({}, u"sequence_tab_padding_range_set"_s);
    m_sequence_scope = new QLineEdit(page);
    m_sequence_scope->setObjectName(u"sequenceScopeEdit"_s);
    m_sequence_scope->setAccessibleDescription(
        u"Enter a path relative to the checked folder root, such as Documents/Final."_s);
    log_build_step({}, u"sequence_tab_scope_input_created"_s);
    m_sequence_scope->setPlaceholderText(u"Folder within the checked folder"_s);
    log_build_step({}, u"sequence_tab_scope_placeholder_set"_s);
    m_sequence_case = new QCheckBox(u"Case-sensitive sequence check"_s, page);
    m_sequence_case->setObjectName(u"sequenceCaseToggle"_s);
    log_build_step({}, u"sequence_tab_case_checkbox_created"_s);
    form->addRow(make_field_label(u"Text before the number (prefix)"_s), m_sequence_prefix);
    log_build_step({}, u"sequence_tab_prefix_row_attached"_s);
    form->addRow(make_field_label(u"Text after the number (suffix)"_s), m_sequence_suffix);
    log_build_step({}, u"sequence_tab_suffix_row_attached"_s);
    form->addRow(make_field_label(u"First number"_s), m_sequence_start);
    log_build_step({}, u"sequence_tab_start_row_attached"_s);
    form->addRow(make_field_label(u"Last number"_s), m_sequence_end);
    log_build_step({}, u"sequence_tab_end_row_attached"_s);
    form->addRow(make_field_label(u"Number of digits"_s), m_sequence_digits);
    log_build_step({}, u"sequence_tab_padding_row_attached"_s);
    // The scope label sits above its field: the placeholder explains the field better than a side label.
    form->addRow(make_field_label(u"Optional folder scope"_s));
    form->addRow(m_sequence_scope);
    log_build_step({}, u"sequence_tab_scope_row_attached"_s);
    layout->addLayout(form);
    log_build_step({}, u"sequence_tab_form_attached"_s);

    m_sequence_preview = new QLabel(page);
    m_sequence_preview->setObjectName(u"sequencePreview"_s);
    m_sequence_preview->setTextFormat(Qt::PlainText);
    m_sequence_preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    log_build_step({}, u"sequence_tab_preview_label_created"_s);
    m_sequence_preview->setWordWrap(true);
    log_build_step({}, u"sequence_tab_preview_label_wordwrap_set"_s);
    QLabel* preview_title = make_field_label(u"Expected names (preview only - not a scan of your folder)"_s);
    preview_title->setWordWrap(true);
    log_build_step({}, u"sequence_tab_preview_title_label_created"_s);
    layout->addWidget(preview_title);
    log_build_step({}, u"sequence_tab_preview_title_label_attached"_s);
    layout->addWidget(m_sequence_preview);
    log_build_step({}, u"sequence_tab_preview_label_attached"_s);
    auto* advanced = new QWidget(page);
    auto* advanced_layout = new QVBoxLayout(advanced);
    advanced_layout->setContentsMargins(0, 0, 0, 0);
    advanced_layout->addWidget(m_sequence_case);
    layout->addWidget(
        make_disclosure_section(u"Advanced case handling"_s, u"sequenceAdvancedToggle"_s, advanced));
    log_build_step({}, u"sequence_tab_case_row_attached"_s);
    log_build_step({}, u"sequence_tab_build_completed"_s);
    return page;
}

QWidget* ProfileEditorDialog::build_duplicates_page() {
    auto* page = new QWidget;
    page->setObjectName(u"duplicateContentPage"_s);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_duplicates_enabled = new QCheckBox(u"Report identical files"_s, page);
    m_duplicates_enabled->setObjectName(u"duplicatesEnabledToggle"_s);
    layout->addWidget(m_duplicates_enabled);
    layout->addWidget(make_help_label(
        u"Find files containing exactly the same data, even when their names differ. No file list is needed. "
        u"Run Check Folder or Test this Profile to see findings.\nThis does not find visually similar files "
        u"and does not remove any files."_s,
        true));
    auto* advanced = new QWidget(page);
    auto* advanced_form = new QFormLayout(advanced);
    advanced_form->setContentsMargins(0, 0, 0, 0);
    m_chunk_size = make_spin(u"duplicateChunkSizeSpin"_s, 1, MAX_CHUNK_SIZE);
    m_chunk_size->setSingleStep(1024);
    advanced_form->addRow(make_field_label(u"Read chunk size (bytes, advanced)"_s), m_chunk_size);
    advanced_form->addRow(make_help_label(
        u"Files are read in chunks for hashing. Most users should leave the 1 MiB default unchanged."_s,
        false));
    layout->addWidget(make_disclosure_section(u"Advanced duplicate-check settings"_s,
                                              u"duplicateAdvancedToggle"_s, advanced));
    return page;
}

void ProfileEditorDialog::fix_input_widths() {
    for (QSpinBox* spin : findChildren<QSpinBox*>()) {
        spin->setFixedWidth(std::clamp(spin->sizeHint().width(), 100, 150));
        spin->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    for (QComboBox* combo : {m_min_size.unit, m_max_size.unit}) {
        combo->setFixedWidth(std::min(combo->sizeHint().width(), 110));
        combo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
}

void ProfileEditorDialog::connect_dirty_signals() {
    const auto dirty = [this] {
        _mark_dirty();
    };
    for (QCheckBox* box : m_scroll_host->findChildren<QCheckBox*>()) {
        connect(box, &QCheckBox::toggled, this, dirty);
    }
    for (QSpinBox* spin : m_scroll_host->findChildren<QSpinBox*>()) {
        connect(spin, &QSpinBox::valueChanged, this, dirty);
    }
    for (QComboBox* combo : {m_min_size.unit, m_max_size.unit}) {
        connect(combo, &QComboBox::currentIndexChanged, this, dirty);
    }
    for (QLineEdit* edit : m_scroll_host->findChildren<QLineEdit*>()) {
        if (qobject_cast<QSpinBox*>(edit->parentWidget()) == nullptr) {
            connect(edit, &QLineEdit::textChanged, this, dirty);
        }
    }
    for (StringListEditor* list : m_scroll_host->findChildren<StringListEditor*>()) {
        connect(list, &StringListEditor::changed, this, dirty);
        connect(list, &StringListEditor::changed, this, &ProfileEditorDialog::schedule_refit);
    }
    connect(m_name_edit, &QLineEdit::textChanged, this, dirty);
    connect(m_id_edit, &QLineEdit::textChanged, this, dirty);
    connect(m_purpose_edit, &QPlainTextEdit::textChanged, this, dirty);

    // The preview follows the fields it shows, even while the controls are being filled.
    for (QLineEdit* edit : {m_sequence_prefix, m_sequence_suffix}) {
        connect(edit, &QLineEdit::textChanged, this, &ProfileEditorDialog::refresh_sequence_preview);
    }
    for (QSpinBox* spin : {m_sequence_start, m_sequence_end, m_sequence_digits}) {
        connect(spin, &QSpinBox::valueChanged, this, &ProfileEditorDialog::refresh_sequence_preview);
    }
}

// ---- Loading -------------------------------------------------------------------------------------------

void ProfileEditorDialog::load_profile_from_path(const QString& path) {
    const PackageProfile profile = norvale::load_profile(path);
    load_profile(profile, absolute_clean_path(path));
}

void ProfileEditorDialog::set_spin_clamped(QSpinBox* spin, qint64 value) {
    const qint64 clamped = std::clamp<qint64>(value, spin->minimum(), spin->maximum());
    if (clamped != value) {
        const QString field = spin->objectName().isEmpty() ? u"spin_box"_s : spin->objectName();
        log_info(u"Profile value clamped to editor range"_s, u"profile_editor_value_clamped"_s,
                 {{u"field"_s, field}});
    }
    spin->setValue(static_cast<int>(clamped));
}

void ProfileEditorDialog::set_size_controls(const SizeControls& controls, qint64 size_bytes) {
    const auto [value, unit] = size_in_display_unit(size_bytes);
    controls.unit->setCurrentText(unit);
    set_spin_clamped(controls.value, value);
}

void ProfileEditorDialog::load_profile(const PackageProfile& profile, const QString& source_path) {
    struct Resume {
        bool& flag;
        ~Resume() { flag = false; }
    };
    m_populating = true;
    const Resume resume{m_populating};

    if (!source_path.isEmpty()) {
        m_source_path = absolute_clean_path(source_path);
    }
    m_created_utc = profile.created_utc;
    m_modified_utc = profile.modified_utc;

    m_name_edit->setText(profile.name);
    m_id_edit->setText(profile.profile_id);
    m_purpose_edit->setPlainText(profile.description.value_or(QString()));

    const ProfileRules& rules = profile.rules;
    const auto load_paths = [](const std::optional<RequiredPathsProfileRule>& rule, QCheckBox* enabled,
                               QCheckBox* case_box, StringListEditor* list) {
        enabled->setChecked(rule && rule->enabled);
        case_box->setChecked(rule && rule->case_sensitive);
        list->set_values(rule ? rule->paths : QStringList());
    };
    load_paths(rules.required_files, m_required_files_enabled, m_required_files_case, m_required_files_list);
    load_paths(rules.required_folders, m_required_folders_enabled, m_required_folders_case,
               m_required_folders_list);

    const auto load_count = [this](const std::optional<CountProfileRule>& rule, QCheckBox* enabled,
                                   QSpinBox* spin) {
        enabled->setChecked(rule && rule->enabled);
        set_spin_clamped(spin, rule ? rule->value : 0);
    };
    load_count(rules.min_total_file_count, m_min_count_enabled, m_min_count);
    load_count(rules.max_total_file_count, m_max_count_enabled, m_max_count);

    const auto load_extensions = [](const std::optional<ExtensionsProfileRule>& rule, QCheckBox* enabled,
                                    QCheckBox* case_box, StringListEditor* list) {
        enabled->setChecked(rule && rule->enabled);
        case_box->setChecked(rule && rule->case_sensitive);
        list->set_values(rule ? rule->extensions : QStringList());
    };
    load_extensions(rules.allowed_extensions, m_allowed_enabled, m_allowed_case, m_allowed_list);
    load_extensions(rules.forbidden_extensions, m_forbidden_enabled, m_forbidden_case, m_forbidden_list);
    load_extensions(rules.required_extensions, m_required_ext_enabled, m_required_ext_case,
                    m_required_ext_list);

    const auto load_size = [this](const std::optional<FileSizeProfileRule>& rule,
                                  const SizeControls& controls) {
        controls.toggle->setChecked(rule && rule->enabled);
        set_size_controls(controls, rule ? rule->size_bytes : 0);
    };
    load_size(rules.min_file_size, m_min_size);
    load_size(rules.max_file_size, m_max_size);
    m_empty_file_enabled->setChecked(rules.empty_file && rules.empty_file->enabled);

    const FilenameValidationProfileRule filename =
        rules.filename_validation.value_or(FilenameValidationProfileRule{});
    m_filename_enabled->setChecked(rules.filename_validation && filename.enabled);
    m_prefix_edit->setText(filename.required_prefix.value_or(QString()));
    m_suffix_edit->setText(filename.required_suffix_before_extension.value_or(QString()));
    m_require_version->setChecked(filename.require_version);
    m_version_prefix_edit->setText(filename.version_prefix.value_or(QString()));
    set_spin_clamped(m_version_digits, filename.version_min_digits);
    m_date_format_edit->setText(filename.required_date_format.value_or(QString()));
    m_prohibited_list->set_values(filename.prohibited_characters);
    m_max_length_enabled->setChecked(filename.max_filename_length.has_value());
    set_spin_clamped(m_max_length, filename.max_filename_length.value_or(0));
    m_version_regex_edit->setText(filename.version_regex.value_or(QString()));
    m_name_regex_edit->setText(filename.name_pattern_regex.value_or(QString()));
    m_filename_case->setChecked(filename.case_sensitive);

    const SequenceValidationProfileRule sequence =
        rules.sequence_validation.value_or(SequenceValidationProfileRule{});
    m_sequence_enabled->setChecked(rules.sequence_validation && sequence.enabled);
    m_sequence_prefix->setText(sequence.prefix);
    m_sequence_suffix->setText(sequence.suffix);
    set_spin_clamped(m_sequence_start, sequence.start);
    set_spin_clamped(m_sequence_end, sequence.end);
    set_spin_clamped(m_sequence_digits, sequence.zero_padding_width);
    m_sequence_scope->setText(sequence.scope_relative_dir.value_or(QString()));
    m_sequence_case->setChecked(sequence.case_sensitive);

    m_duplicates_enabled->setChecked(rules.duplicate_content && rules.duplicate_content->enabled);
    set_spin_clamped(m_chunk_size, rules.duplicate_content ? rules.duplicate_content->chunk_size
                                                           : DEFAULT_DUPLICATE_CHUNK_SIZE);

    _set_dirty(false);
    refresh_enabled_states();
    refresh_sequence_preview();
    refresh_mode_texts();
    refresh_enabled_checks_summary();
    refresh_section_summary();
    schedule_refit();
}

// ---- Reading the controls ------------------------------------------------------------------------------

qint64 ProfileEditorDialog::size_from_controls(const SizeControls& controls) const {
    const QString unit = controls.unit->currentText();
    for (const SizeUnit& candidate : SIZE_UNITS) {
        if (qs(candidate.name) == unit) {
            return static_cast<qint64>(controls.value->value()) * candidate.factor;
        }
    }
    throw ProfileValidationError(u"Unsupported size unit '%1'."_s.arg(unit));
}

ProfileRules ProfileEditorDialog::rules_from_controls() const {
    ProfileRules rules;
    rules.required_files = RequiredPathsProfileRule{
        m_required_files_enabled->isChecked(),
        checked_paths(m_required_files_list->values(), u"required files"_s, u"required file"_s),
        m_required_files_case->isChecked()};
    rules.required_folders = RequiredPathsProfileRule{
        m_required_folders_enabled->isChecked(),
        checked_paths(m_required_folders_list->values(), u"required folders"_s, u"required folder"_s),
        m_required_folders_case->isChecked()};
    rules.min_total_file_count = CountProfileRule{m_min_count_enabled->isChecked(), m_min_count->value()};
    rules.max_total_file_count = CountProfileRule{m_max_count_enabled->isChecked(), m_max_count->value()};
    const auto extensions = [](QCheckBox* enabled, QCheckBox* case_box, StringListEditor* list,
                               const QString& name) {
        return ExtensionsProfileRule{enabled->isChecked(),
                                     checked_extensions(list->values(), name, case_box->isChecked()),
                                     case_box->isChecked()};
    };
    rules.allowed_extensions =
        extensions(m_allowed_enabled, m_allowed_case, m_allowed_list, u"allowed extensions"_s);
    rules.forbidden_extensions =
        extensions(m_forbidden_enabled, m_forbidden_case, m_forbidden_list, u"forbidden extensions"_s);
    rules.required_extensions = extensions(m_required_ext_enabled, m_required_ext_case, m_required_ext_list,
                                           u"required extensions"_s);
    rules.min_file_size = FileSizeProfileRule{m_min_size.toggle->isChecked(), size_from_controls(m_min_size)};
    rules.max_file_size = FileSizeProfileRule{m_max_size.toggle->isChecked(), size_from_controls(m_max_size)};
    rules.empty_file = EmptyFileProfileRule{m_empty_file_enabled->isChecked()};

    FilenameValidationProfileRule filename;
    filename.enabled = m_filename_enabled->isChecked();
    filename.required_prefix = trimmed_or_absent(m_prefix_edit->text());
    filename.required_suffix_before_extension = trimmed_or_absent(m_suffix_edit->text());
    filename.require_version = m_require_version->isChecked();
    filename.version_regex = trimmed_or_absent(m_version_regex_edit->text());
    filename.version_prefix = trimmed_or_absent(m_version_prefix_edit->text());
    filename.version_min_digits = m_version_digits->value();
    filename.required_date_format = trimmed_or_absent(m_date_format_edit->text());
    filename.prohibited_characters = m_prohibited_list->values();
    if (m_max_length_enabled->isChecked()) {
        filename.max_filename_length = m_max_length->value();
    }
    filename.name_pattern_regex = trimmed_or_absent(m_name_regex_edit->text());
    filename.case_sensitive = m_filename_case->isChecked();
    rules.filename_validation = filename;

    SequenceValidationProfileRule sequence;
    sequence.enabled = m_sequence_enabled->isChecked();
    sequence.prefix = m_sequence_prefix->text();
    sequence.suffix = m_sequence_suffix->text();
    sequence.start = m_sequence_start->value();
    sequence.end = m_sequence_end->value();
    sequence.zero_padding_width = m_sequence_digits->value();
    sequence.scope_relative_dir = trimmed_or_absent(m_sequence_scope->text());
    sequence.case_sensitive = m_sequence_case->isChecked();
    rules.sequence_validation = sequence;

    rules.duplicate_content =
        DuplicateContentProfileRule{m_duplicates_enabled->isChecked(), m_chunk_size->value()};
    return rules;
}

PackageProfile ProfileEditorDialog::_build_validated_profile() const {
    const QString name = m_name_edit->text().trimmed();
    if (name.isEmpty()) {
        throw ProfileValidationError(u"Missing profile name."_s);
    }
    const QString id = m_id_edit->text().trimmed();
    if (id.isEmpty()) {
        throw ProfileValidationError(u"Profile ID is required."_s);
    }
    if (!is_valid_profile_id(id)) {
        throw ProfileValidationError(
            u"Invalid profile ID. Use letters, numbers, dot, underscore, or hyphen; max length 128."_s);
    }
    PackageProfile profile;
    profile.schema_version = SCHEMA_VERSION;
    profile.profile_id = id;
    profile.name = name;
    profile.description = trimmed_or_absent(m_purpose_edit->toPlainText());
    profile.rules = rules_from_controls();
    profile.created_utc = m_created_utc;
    profile.modified_utc = m_modified_utc;
    return validated_profile(profile);
}

// ---- Dirty state and refreshing ------------------------------------------------------------------------

void ProfileEditorDialog::_set_dirty(bool dirty) {
    m_dirty = dirty;
    setWindowTitle(dirty ? WINDOW_TITLE + u" *"_s : WINDOW_TITLE);
    if (dirty) {
        m_save_status->setText(u"Unsaved changes"_s);
    } else {
        m_save_status->setText(m_source_path.isEmpty() ? u"Not saved yet"_s : u"All changes saved"_s);
    }
}

QString ProfileEditorDialog::_category_help_text(int category) const {
    return qs(CATEGORY_HELP_TEXT.at(static_cast<std::size_t>(category)).help_text);
}

void ProfileEditorDialog::_run_untracked(const std::function<void()>& change) {
    const bool was_populating = std::exchange(m_populating, true);
    struct Resume {
        bool& flag;
        bool value;
        ~Resume() { flag = value; }
    };
    const Resume resume{m_populating, was_populating};
    change();
}

void ProfileEditorDialog::_mark_dirty() {
    if (m_populating) {
        return;
    }
    _set_dirty(true);
    refresh_enabled_states();
    refresh_enabled_checks_summary();
    refresh_section_summary();
    if (m_test_completed) {
        m_test_completed = false;
        m_test_status->setText(DIRTY_TEST_TEXT);
        m_test_status->setVisible(true);
    }
}

void ProfileEditorDialog::refresh_enabled_states() {
    m_min_count->setEnabled(m_min_count_enabled->isChecked());
    m_max_count->setEnabled(m_max_count_enabled->isChecked());
    const bool version = m_require_version->isChecked();
    m_version_prefix_edit->setEnabled(version);
    m_version_regex_edit->setEnabled(version);
    m_version_digits->setEnabled(version);
    m_max_length->setEnabled(m_max_length_enabled->isChecked());
}

void ProfileEditorDialog::refresh_sequence_preview() {
    SequenceValidationProfileRule rule;
    rule.prefix = m_sequence_prefix->text();
    rule.suffix = m_sequence_suffix->text();
    rule.start = m_sequence_start->value();
    rule.end = m_sequence_end->value();
    rule.zero_padding_width = m_sequence_digits->value();
    rule.scope_relative_dir = trimmed_or_absent(m_sequence_scope->text());
    rule.case_sensitive = m_sequence_case->isChecked();
    m_sequence_preview->setText(sequence_preview_text(rule));
    schedule_refit();
}

void ProfileEditorDialog::refresh_mode_texts() {
    const bool editing = !m_source_path.isEmpty();
    m_title_label->setText(editing ? u"Edit profile"_s : u"Create profile"_s);
    if (editing) {
        m_save_button->setText(u"Save changes"_s);
        m_save_button->setAccessibleName(u"Save profile changes"_s);
        m_save_button->setToolTip(u"Save changes to this profile after confirming the exact destination."_s);
        m_save_as_button->setText(u"Save as a copy"_s);
        m_save_as_button->setAccessibleName(u"Save a separate copy of this profile"_s);
        m_save_as_button->setToolTip(
            u"Create a separate profile file; the current profile stays unchanged."_s);
        m_context_badge->setText(u"Saved profile"_s);
        m_context_badge->setToolTip(u"Saved JSON profile: "_s + display_path(m_source_path));
    } else {
        m_save_button->setText(u"Save profile"_s);
        m_save_button->setAccessibleName(u"Save profile"_s);
        m_save_button->setToolTip(u"Choose and confirm a destination for this profile."_s);
        m_save_as_button->setText(u"Choose another save location"_s);
        m_save_as_button->setAccessibleName(u"Choose another profile save location"_s);
        m_save_as_button->setToolTip(u"Save this profile to a separately chosen file."_s);
        const QString badge = m_origin_label.isEmpty() ? u"New profile"_s : m_origin_label;
        m_context_badge->setText(badge);
        m_context_badge->setToolTip(badge);
    }
    m_details_toggle->setChecked(!editing);
    _set_dirty(m_dirty);
}

void ProfileEditorDialog::refresh_enabled_checks_summary() {
    try {
        const PackageProfile profile = _build_validated_profile();
        m_enabled_checks_summary->setText(u"Enabled checks in this profile:\n"_s +
                                          profile_rules_summary(profile.rules));
    } catch (const ProfileError&) {
        m_enabled_checks_summary->setText(
            u"Checks that will run: unavailable until the current profile values are valid."_s);
    }
}

void ProfileEditorDialog::refresh_section_summary() {
    const int category = m_current_category;
    if (category < 0 || m_required_files_list == nullptr) {
        return;
    }
    m_section_summary->setText(u"Configured: "_s + section_summary_text(category));
}

QString ProfileEditorDialog::section_summary_text(int category) const {
    const auto join_or_off = [](const QStringList& parts) {
        return parts.isEmpty() ? u"Off"_s : parts.join(u"; "_s);
    };
    switch (category) {
    case RequiredContent: {
        const auto describe = [](QCheckBox* enabled, StringListEditor* list, const QString& noun,
                                 const QString& plural) {
            if (!enabled->isChecked()) {
                return u"Off"_s;
            }
            const qsizetype count = list->values().size();
            if (count == 0) {
                return u"On; no %1 configured"_s.arg(plural);
            }
            return u"%1 %2(s)"_s.arg(count).arg(noun);
        };
        return u"Files: %1; folders: %2"_s.arg(
            describe(m_required_files_enabled, m_required_files_list, u"required file"_s, u"files"_s),
            describe(m_required_folders_enabled, m_required_folders_list, u"required folder"_s,
                     u"folders"_s));
    }
    case FileCounts: {
        QStringList parts;
        if (m_min_count_enabled->isChecked()) {
            parts << u"minimum %1"_s.arg(m_min_count->value());
        }
        if (m_max_count_enabled->isChecked()) {
            parts << u"maximum %1"_s.arg(m_max_count->value());
        }
        return join_or_off(parts);
    }
    case Extensions: {
        QStringList parts;
        const auto add = [&parts](QCheckBox* enabled, StringListEditor* list, const QString& verb) {
            if (!enabled->isChecked()) {
                return;
            }
            const qsizetype count = list->values().size();
            parts << (count == 0 ? u"%1: On; none configured"_s.arg(verb) : u"%1 %2"_s.arg(verb).arg(count));
        };
        add(m_allowed_enabled, m_allowed_list, u"allow"_s);
        add(m_forbidden_enabled, m_forbidden_list, u"block"_s);
        add(m_required_ext_enabled, m_required_ext_list, u"require"_s);
        return join_or_off(parts);
    }
    case FileSize: {
        QStringList parts;
        const auto add = [&parts](const SizeControls& controls, const QString& word) {
            if (controls.toggle->isChecked()) {
                parts
                    << u"%1 %2 %3"_s.arg(word).arg(controls.value->value()).arg(controls.unit->currentText());
            }
        };
        add(m_min_size, u"minimum"_s);
        add(m_max_size, u"maximum"_s);
        if (m_empty_file_enabled->isChecked()) {
            parts << u"empty-file detection"_s;
        }
        return join_or_off(parts);
    }
    case FilenameRules: {
        if (!m_filename_enabled->isChecked()) {
            return u"Off"_s;
        }
        QStringList parts;
        if (!m_prefix_edit->text().trimmed().isEmpty()) {
            parts << u"prefix"_s;
        }
        if (!m_suffix_edit->text().trimmed().isEmpty()) {
            parts << u"suffix"_s;
        }
        if (m_require_version->isChecked()) {
            parts << u"version"_s;
        }
        if (!m_date_format_edit->text().trimmed().isEmpty()) {
            parts << u"date"_s;
        }
        if (!m_name_regex_edit->text().trimmed().isEmpty()) {
            parts << u"regex"_s;
        }
        return parts.isEmpty() ? u"On; no fields configured"_s : u"On; "_s + parts.join(u", "_s);
    }
    case NumberedSequence:
        if (!m_sequence_enabled->isChecked()) {
            return u"Off"_s;
        }
        return u"On; %1%2-%3%4"_s.arg(m_sequence_prefix->text())
            .arg(m_sequence_start->value())
            .arg(m_sequence_end->value())
            .arg(m_sequence_suffix->text());
    case DuplicateContent:
        if (!m_duplicates_enabled->isChecked()) {
            return u"Off"_s;
        }
        return u"Reads in %1-byte chunks"_s.arg(format_thousands(m_chunk_size->value()));
    default:
        return {};
    }
}

// ---- Category navigation and fitting -------------------------------------------------------------------

void ProfileEditorDialog::select_category(int index) {
    if (index < 0 || index >= static_cast<int>(CATEGORY_HELP_TEXT.size())) {
        return;
    }
    QWidget* page = m_pages.at(static_cast<std::size_t>(index));
    if (index != m_current_category) {
        if (m_current_category >= 0) {
            m_page_stack->removeWidget(m_pages.at(static_cast<std::size_t>(m_current_category)));
        }
        m_page_stack->addWidget(page);
        m_page_stack->setCurrentWidget(page);
        m_current_category = index;
    }
    m_page_stack->updateGeometry();
    const QString header = qs(CATEGORY_HELP_TEXT.at(static_cast<std::size_t>(index)).section_header);
    m_section_header->setText(header);
    m_section_header->setAccessibleName(header);
    m_category_help->setText(_category_help_text(index));
    m_category_help->setVisible(m_show_guidance && !m_category_help->text().isEmpty());
    refresh_section_summary();
    schedule_refit();
    if (m_navigation_ready) {
        m_scroll_timer->start();
    }
    if (m_category_list->currentRow() != index) {
        m_category_list->setCurrentRow(index);
    }
}

void ProfileEditorDialog::schedule_refit() {
    if (m_refit_timer != nullptr) {
        m_refit_timer->start();
    }
}

void ProfileEditorDialog::refit_rule_area() {
    const int index = m_current_category;
    if (index < 0) {
        return;
    }
    QWidget* page = m_pages.at(static_cast<std::size_t>(index));
    auto& cached = m_page_min_widths.at(static_cast<std::size_t>(index));
    if (!cached) {
        cached = page->minimumSizeHint().width();
    }
    auto* host_layout = m_scroll_host->layout();
    const QMargins margins = host_layout->contentsMargins();
    const int viewport_width = m_rule_scroll->viewport()->width();
    const bool narrow = *cached + margins.left() + margins.right() > viewport_width;
    for (QFormLayout* form : page->findChildren<QFormLayout*>()) {
        form->setRowWrapPolicy(narrow ? QFormLayout::WrapAllRows : QFormLayout::WrapLongRows);
        for (int row = 0; row < form->rowCount(); ++row) {
            QLayoutItem* item = form->itemAt(row, QFormLayout::LabelRole);
            if (auto* label = item != nullptr ? qobject_cast<QLabel*>(item->widget()) : nullptr) {
                label->setWordWrap(narrow);
            }
        }
        form->invalidate();
    }
    page->updateGeometry();
    m_page_stack->updateGeometry();

    // The host is exactly as tall as its visible content at this width, so the area scrolls to its end.
    const int content_width = std::max(0, viewport_width - margins.left() - margins.right());
    int height = margins.top() + margins.bottom();
    int visible = 0;
    for (int i = 0; i < host_layout->count(); ++i) {
        QWidget* widget = host_layout->itemAt(i)->widget();
        if (widget == nullptr || widget->isHidden()) {
            continue;
        }
        height += widget_height_for(widget, content_width);
        ++visible;
    }
    if (visible > 1) {
        height += (visible - 1) * host_layout->spacing();
    }
    m_scroll_host->setMinimumHeight(std::max(height, m_rule_scroll->viewport()->height()));
}

void ProfileEditorDialog::scroll_to_section() {
    refit_rule_area();
    m_rule_scroll->verticalScrollBar()->setValue(m_section_header->geometry().top() -
                                                 m_scroll_host->layout()->contentsMargins().top());
}

void ProfileEditorDialog::apply_responsive_margins() {
    if (m_root_layout == nullptr) {
        return;
    }
    if (width() <= 900) {
        m_root_layout->setContentsMargins(18, 10, 18, 10);
        m_root_layout->setSpacing(8);
    } else {
        m_root_layout->setContentsMargins(18, 14, 18, 14);
        m_root_layout->setSpacing(10);
    }
}

void ProfileEditorDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    apply_responsive_margins();
    schedule_refit();
}

void ProfileEditorDialog::set_show_guidance(bool enabled) {
    m_show_guidance = enabled;
    m_section_summary->setVisible(enabled);
    m_category_help->setVisible(enabled && !m_category_help->text().isEmpty());
    for (QLabel* label : std::as_const(m_guidance_labels)) {
        label->setVisible(enabled);
    }
    schedule_refit();
}

void ProfileEditorDialog::set_origin_label(const QString& label) {
    m_origin_label = label.trimmed();
    refresh_mode_texts();
}

// ---- Dialog seams --------------------------------------------------------------------------------------

DialogResponder& ProfileEditorDialog::_dialogs() const {
    return m_responder != nullptr ? *m_responder : real_dialogs();
}

void ProfileEditorDialog::set_dialog_responder(DialogResponder* responder) {
    m_responder = responder;
    for (StringListEditor* list : findChildren<StringListEditor*>()) {
        list->set_dialog_responder(responder);
    }
}

void ProfileEditorDialog::set_text_prompt(StringListEditor::TextPrompt prompt) {
    for (StringListEditor* list : findChildren<StringListEditor*>()) {
        list->set_text_prompt(prompt);
    }
}

void ProfileEditorDialog::_show_error(const QString& message) {
    _dialogs().show_information(this, information_request(WINDOW_TITLE, WINDOW_TITLE, message));
}

// ---- Testing -------------------------------------------------------------------------------------------

void ProfileEditorDialog::_request_profile_test() {
    PackageProfile profile;
    try {
        profile = _build_validated_profile();
    } catch (const ProfileError& error) {
        _show_error(error.message());
        return;
    }
    m_test_completed = false;
    m_test_status->setText(u"Test Profile uses the current unsaved values. It does not save the profile."_s);
    m_test_status->setVisible(true);
    emit profile_test_requested(profile);
}

void ProfileEditorDialog::record_profile_test_result(bool completed) {
    m_test_completed = completed;
    m_test_status->setText(completed
                               ? u"Test Profile completed for these values. Nothing was saved. A later "
                                 u"edit makes this result stale."_s
                               : u"No completed Test Profile result is available. Nothing was saved."_s);
    m_test_status->setVisible(true);
}

// ---- Saving --------------------------------------------------------------------------------------------

bool ProfileEditorDialog::save_current() {
    if (m_source_path.isEmpty()) {
        return save_as_current();
    }
    // Invalid values are reported before any question about the destination.
    try {
        (void)_build_validated_profile();
    } catch (const ProfileError& error) {
        _show_error(error.message());
        return false;
    }
    const QString path = m_source_path;
    return confirm_destination(path) && write_confirmed(path);
}

QString ProfileEditorDialog::suggested_save_target() const {
    if (!m_source_path.isEmpty()) {
        return m_source_path;
    }
    if (!m_save_start_dir.isEmpty()) {
        return QDir(m_save_start_dir).filePath(u"profile.json"_s);
    }
    QString folder;
    try {
        folder = user_profiles_dir();
    } catch (const Error&) {
        folder = QDir::homePath();
    }
    if (m_creation_flow) {
        const QString id = m_id_edit->text().trimmed();
        return QDir(folder).filePath(id.isEmpty() ? u"profile.json"_s : id + u".json"_s);
    }
    return QDir(folder).filePath(u"profile.json"_s);
}

bool ProfileEditorDialog::save_as_current() {
    try {
        (void)_build_validated_profile();
    } catch (const ProfileError& error) {
        _show_error(error.message());
        return false;
    }
    QString chosen =
        _dialogs().choose_save_file(this, FileDialogRequest{u"Save Profile As"_s, suggested_save_target(),
                                                            u"JSON Files (*.json);;All Files (*)"_s});
    if (chosen.isEmpty()) {
        return false;
    }
    const QString path = absolute_clean_path(expand_home(chosen));
    return confirm_destination(path) && write_confirmed(path);
}

bool ProfileEditorDialog::confirm_destination(const QString& path) {
    m_confirmed.reset();
    const QFileInfo info(path);
    if (info.exists() && info.isDir()) {
        _show_error(u"Choose a file path. The selected profile destination is a folder."_s);
        return false;
    }
    const bool existed = info.exists();
    const QString shown = display_path(path);
    YesNoQuestion question;
    if (existed) {
        question.title = u"Confirm Profile Replacement"_s;
        question.text =
            u"Replace the existing profile file at:\n%1\n\nThis overwrites that file. Continue?"_s.arg(shown);
    } else {
        question.title = u"Confirm Profile Destination"_s;
        question.text = u"Create the profile file at:\n%1\n\nContinue?"_s.arg(shown);
    }
    question.default_yes = false;
    if (!_dialogs().ask_yes_no(this, question)) {
        return false;
    }
    if (QFileInfo::exists(path) != existed) {
        _show_error(u"The destination changed during confirmation. Review the destination and save again."_s);
        return false;
    }
    m_confirmed = ConfirmedDestination{path, existed};
    return true;
}

bool ProfileEditorDialog::write_confirmed(const QString& path) {
    const std::optional<ConfirmedDestination> confirmed = std::exchange(m_confirmed, std::nullopt);
    const QFileInfo info(path);
    if (info.exists() && info.isDir()) {
        _show_error(u"Choose a file path. The selected profile destination is a folder."_s);
        return false;
    }
    if (!confirmed || confirmed->path != path) {
        _show_error(u"Confirm the exact profile destination before saving."_s);
        return false;
    }
    if (info.exists() != confirmed->existed) {
        _show_error(u"The destination changed after confirmation. Review the destination and save again."_s);
        return false;
    }
    try {
        save_profile(_build_validated_profile(), path);
    } catch (const ProfileError& error) {
        _show_error(error.message());
        return false;
    }
    m_source_path = path;
    _set_dirty(false);
    refresh_mode_texts();
    emit profile_saved(path);
    if (!confirmed->existed) {
        emit profile_created(path);
    }
    return true;
}

// ---- Closing -------------------------------------------------------------------------------------------

bool ProfileEditorDialog::_confirm_close() {
    if (!m_dirty) {
        return true;
    }
    ActionDialogRequest request;
    request.title = u"Unsaved Profile Changes"_s;
    request.heading = u"Unsaved Profile Changes"_s;
    request.body = u"This profile has unsaved changes. Save before closing?"_s;
    request.actions = {{u"save"_s, u"Save"_s, ActionRole::Primary},
                       {u"discard"_s, u"Discard"_s, ActionRole::Danger}};
    request.close_label = u"Cancel"_s;
    const std::optional<QString> answer = _dialogs().ask_action(this, request);
    if (answer == u"save"_s) {
        return save_current();
    }
    return answer == u"discard"_s;
}

void ProfileEditorDialog::reject() {
    if (!isVisible() || _confirm_close()) {
        QDialog::reject();
    }
}

void ProfileEditorDialog::closeEvent(QCloseEvent* event) {
    if (!isVisible()) {
        event->accept();
        return;
    }
    // QDialog turns the close into reject(), which asks about unsaved changes.
    QDialog::closeEvent(event);
}

} // namespace norvale
