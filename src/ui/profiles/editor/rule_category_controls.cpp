/*
 * Factory functions that build the profile editor's controls with the same object names, policies
 * and widths everywhere, plus a check box whose label wraps and the formatting behind
 * `BuildStepLog`. The disclosure helpers tie a tool button's checked state to its arrow and to a
 * body's visibility. The spin and text helpers clamp and trim values on their way into or out of
 * the controls.
 */
#include "ui/profiles/editor/rule_category_controls.h"

#include "diagnostics/log.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// Checked shows a down arrow (open), unchecked a right arrow (closed).
void apply_disclosure_arrow(QToolButton* toggle) {
    toggle->setArrowType(toggle->isChecked() ? Qt::DownArrow : Qt::RightArrow);
}

// A check box that reports height-for-width so layouts give it more height as its label wraps, and
// paints the indicator and the wrapped text itself.
class WrappingCheckBox final : public QCheckBox {
public:
    explicit WrappingCheckBox(const QString& text, QWidget* parent = nullptr)
        : QCheckBox(text, parent) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }

    // For width 300 with an indent of 20 the text wraps at 280 (never under 140); the 1 << 20
    // height leaves the wrap unbounded vertically. Six pixels of padding are added, and the result
    // is never shorter than a plain check box.
    int heightForWidth(int width) const override {
        const int text_width = std::max(MIN_TEXT_WIDTH, width - indent());
        const QRect wrapped = fontMetrics().boundingRect(QRect(0, 0, text_width, 1 << 20),
                                                         Qt::TextWordWrap | Qt::AlignLeft, text());
        return std::max(QCheckBox::sizeHint().height(), wrapped.height() + 6);
    }

    // The preferred width fits the whole label on one line; the height is worked out for that
    // width.
    QSize sizeHint() const override {
        const int width = indent() + fontMetrics().horizontalAdvance(text()) + 6;
        return {width, heightForWidth(width)};
    }

    // Lets layouts shrink the box to the indent plus 140 pixels, wrapping the rest.
    QSize minimumSizeHint() const override {
        const int width = indent() + MIN_TEXT_WIDTH;
        return {width, heightForWidth(width)};
    }

protected:
    // The whole widget, wrapped lines included, toggles the box on click, not just the indicator
    // and first line.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

    // The indicator is centred vertically against all wrapped lines. The text uses the Disabled
    // colour group when the box is disabled.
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

    // The text starts after the style's indicator width plus its label spacing.
    int indent() const {
        return style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) +
               style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, this);
    }
};

// "required_tab_files_list_created" -> "Required files list created".
QString build_step_message(const QString& event) {
    // "required_tab_files_list_created" splits into five words; word 1 is "tab" and "files" is not
    // in `keep_tab`, so "tab" is dropped, giving "Required files list created".
    // "required_tab_build_started" keeps "tab". Events of two words or fewer are left whole.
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

} // namespace

// The lambda uses the button as its context object, so the connection ends with the button.
QToolButton* make_disclosure(const QString& text, const QString& object_name, QWidget* parent) {
    auto* toggle = new QToolButton(parent);
    toggle->setObjectName(object_name);
    toggle->setText(text);
    toggle->setAccessibleName(text);
    toggle->setCheckable(true);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    apply_disclosure_arrow(toggle);
    QObject::connect(toggle, &QToolButton::toggled, toggle, [toggle] { apply_disclosure_arrow(toggle); });
    return toggle;
}

// The section has no parent; the caller's layout adopts it. The body starts hidden to match the
// unchecked toggle, and every toggle then shows or hides it.
DisclosureSection make_disclosure_section(const QString& text, const QString& object_name, QWidget* body) {
    auto* section = new QWidget;
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QToolButton* toggle = make_disclosure(text, object_name, nullptr);
    layout->addWidget(toggle, 0, Qt::AlignLeft);
    layout->addWidget(body);
    body->setVisible(false);
    QObject::connect(toggle, &QToolButton::toggled, body, &QWidget::setVisible);
    return {section, toggle};
}

// Plain-text format keeps the text from being read as rich text. The object name decides whether
// guidance hiding and styling apply.
QLabel* make_help_label(const QString& text, bool guidance, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(guidance ? u"guidanceText"_s : u"fieldHelpText"_s);
    return label;
}

QLabel* make_field_label(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(u"fieldLabel"_s);
    return label;
}

QSpinBox* make_spin(const QString& object_name, int minimum, int maximum, QWidget* parent) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(object_name);
    spin->setRange(minimum, maximum);
    spin->setGroupSeparatorShown(true);
    return spin;
}

// Items are added in `SIZE_UNITS` order, so a combo index is an index into `SIZE_UNITS`.
QComboBox* make_unit_selector(const QString& object_name, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(object_name);
    for (const SizeUnit& unit : SIZE_UNITS) {
        combo->addItem(QString::fromUtf16(unit.name));
    }
    return combo;
}

StringListEditor* make_list(const QString& object_name, const QString& item_label, const QString& noun,
                            const QString& hint, StringListEditor::DuplicateKey key, QWidget* parent) {
    auto* list = new StringListEditor(item_label, std::move(key), noun, hint, parent);
    list->setObjectName(object_name);
    return list;
}

QCheckBox* make_wrapping_check_box(const QString& text, QWidget* parent) {
    return new WrappingCheckBox(text, parent);
}

// Widths are bounded: a hint of 80 becomes 100, one of 200 becomes 150.
void fix_spin_width(QSpinBox* spin) {
    spin->setFixedWidth(std::clamp(spin->sizeHint().width(), 100, 150));
    spin->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Only capped at 110; a narrower hint is kept.
void fix_unit_selector_width(QComboBox* combo) {
    combo->setFixedWidth(std::min(combo->sizeHint().width(), 110));
    combo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// E.g. 3000000000 against a maximum of `SPIN_MAXIMUM` becomes 2000000000 and is logged. The
// clamped value lies within the box's int range, so the cast keeps it.
void set_spin_clamped(QSpinBox* spin, qint64 value) {
    const qint64 clamped = std::clamp<qint64>(value, spin->minimum(), spin->maximum());
    if (clamped != value) {
        const QString field = spin->objectName().isEmpty() ? u"spin_box"_s : spin->objectName();
        log_info(u"Profile value clamped to editor range"_s, u"profile_editor_value_clamped"_s,
                 {{u"field"_s, field}});
    }
    spin->setValue(static_cast<int>(clamped));
}

std::optional<QString> trimmed_or_absent(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return trimmed;
}

// Only the first character is upper-cased; an empty string comes back unchanged.
QString capitalised(const QString& text) {
    if (text.isEmpty()) {
        return text;
    }
    return text.at(0).toUpper() + text.mid(1);
}

// Does nothing unless verbose. The event string is both the event name and the source of the
// readable message, and "dialog_id" is added only when a dialog number was given.
void BuildStepLog::operator()(const QString& event) const {
    if (!m_verbose) {
        return;
    }
    LogFields fields;
    if (m_dialog_number) {
        fields.push_back({u"dialog_id"_s, *m_dialog_number});
    }
    log_info(build_step_message(event), event, std::move(fields));
}

} // namespace norvale
