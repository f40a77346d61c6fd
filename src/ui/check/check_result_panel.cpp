/*
 * Shows the last check's verdict in a tinted band with a glyph, a label, a message, a coverage
 * warning, six metric cards and a help menu, whose two checkable actions toggle the help text and
 * the details section. show_summary maps the summary's overall result to a CheckOutcome and fills
 * the counts, while reset returns to a neutral band with every metric "Unknown". show_outcome and
 * mark_previous_inputs each store their part of the state and redraw through apply_outcome, which
 * dims and labels the verdict while the shown result belongs to earlier inputs. The panel's "tone"
 * property picks the background and border from the panel's own style sheet.
 */
#include "ui/check/check_result_panel.h"

#include "ui/check/check_button.h"
#include "ui/theme/style_property.h"
#include "ui/theme/theme.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/metric_cards_layout.h"
#include "ui/widgets/previous_inputs_notice.h"
#include "ui/widgets/tiny_metric_card.h"
#include "workflows/help_topics.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// Card titles in display order; m_metric_cards, set_metric_values and show_summary's values all
// use this same index order.
const std::array<QString, 6> METRIC_TITLES{u"Files"_s, u"Folders"_s, u"INFO"_s,
                                           u"WARN"_s,  u"FAIL"_s,    u"Issues"_s};
const std::array<QString, 6> UNKNOWN_METRICS{u"Unknown"_s, u"Unknown"_s, u"Unknown"_s,
                                             u"Unknown"_s, u"Unknown"_s, u"Unknown"_s};

// The accent colours the card titles and their counts; Files and Folders fall through to the plain
// metric text colour.
QString metric_accent(const QString& title) {
    if (title == u"INFO"_s) {
        return THEME.check_info_value;
    }
    if (title == u"WARN"_s) {
        return THEME.check_warning_value;
    }
    if (title == u"FAIL"_s || title == u"Issues"_s) {
        return THEME.check_failure_value;
    }
    return THEME.metric_value_text;
}

// Only ASCII 0-9 pass, so "Unknown", "" and "-3" do not count as numbers and are shown muted.
bool all_decimal_digits(const QString& value) {
    if (value.isEmpty()) {
        return false;
    }
    return std::all_of(value.begin(), value.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The panel's tints by tone; the window's sheet knows only three of them.
const QString RESULT_PANEL_SHEET = uR"(
#checkResultPanel { background: @result_panel_background@; border: 1px solid @result_panel_border@;
    border-radius: 10px; }
#checkResultPanel[tone="pass"] { background: @pass_panel_background@; border: 1px solid @check_pass_panel_border@; }
#checkResultPanel[tone="warn"] { background: @check_warn_panel_background@;
    border: 1px solid @check_warn_panel_border@; }
#checkResultPanel[tone="fail"], #checkResultPanel[tone="error"] { background: @check_fail_panel_background@;
    border: 1px solid @check_fail_panel_border@; }
#checkResultPanel[tone="cancelled"] { background: @check_cancelled_panel_background@;
    border: 1px solid @check_cancelled_panel_border@; }
)"_s;

} // namespace

// A non-numeric value is muted; Issues takes the failure colour only above zero, while other
// counts keep their accent even at zero, e.g. ("Issues","0") is muted, ("Issues","3") failure red
// and ("WARN","0") warning colour.
QString metric_value_color(const QString& title, const QString& value) {
    if (!all_decimal_digits(value)) {
        return THEME.muted_text;
    }
    if (title == u"Issues"_s) {
        return value.toLongLong() > 0 ? THEME.check_failure_value : THEME.muted_text;
    }
    return metric_accent(title);
}

CheckResultPanel::CheckResultPanel(const QString& message, QWidget* parent)
    : QFrame(parent) {
    setObjectName(u"checkResultPanel"_s);
    // The sheet's selectors match #checkResultPanel, so they take effect because of the object
    // name set just above.
    setStyleSheet(themed_sheet(RESULT_PANEL_SHEET));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 14);
    layout->setSpacing(8);

    auto* top = new QHBoxLayout();
    m_result_glyph = make_label(u"\u25CF"_s, u"checkResultGlyph"_s, this, LabelOption::KeepIntrinsicWidth);
    m_result_glyph->setStyleSheet(
        themed_sheet(u"color: @detail_text@; font-size: 24px; font-weight: 800;"_s));
    m_result_label = make_label(u"-"_s, u"resultLabel"_s, this, LabelOption::KeepIntrinsicWidth);
    m_result_help_button = make_check_button(u"Result help"_s, u"checkResultHelpButton"_s, this);
    m_result_help_button->setAccessibleName(u"Result help and coverage details"_s);
    m_result_help_button->setToolTip(u"Open result explanations and coverage details."_s);
    // The menu is parented to the button; its actions are checkable, and their toggled signals are
    // connected to setVisible at the end of the constructor.
    auto* help_menu = new QMenu(m_result_help_button);
    m_result_help_action = help_menu->addAction(u"What do PASS / WARN / FAIL mean?"_s);
    m_result_help_action->setCheckable(true);
    m_details_action = help_menu->addAction(u"Check and coverage details"_s);
    m_details_action->setCheckable(true);
    m_result_help_button->setMenu(help_menu);
    top->addWidget(m_result_glyph);
    top->addWidget(m_result_label);
    top->addStretch(1);
    top->addWidget(m_result_help_button);
    layout->addLayout(top);

    m_previous_inputs_notice = make_previous_inputs_notice(u"checkPreviousInputsNotice"_s, this);
    layout->addWidget(m_previous_inputs_notice);
    m_result_message = make_label(message, u"checkResultMessage"_s, this, LabelOption::WordWrap);
    m_result_label->setAccessibleDescription(message);
    layout->addWidget(m_result_message);
    m_coverage_warning = make_label({}, u"checkCoverageWarning"_s, this, LabelOption::WordWrap);
    m_coverage_warning->setStyleSheet(themed_sheet(u"color: @check_warning_value@;"_s));
    m_coverage_warning->hide();
    layout->addWidget(m_coverage_warning);

    auto* cards = new QWidget(this);
    cards->setObjectName(u"checkMetricCards"_s);
    auto* cards_layout = new MetricCardsLayout(112, 1, cards, 8);
    cards_layout->setContentsMargins(0, 0, 0, 0);
    // Each card's title colour is fixed here from its accent; its value colour is set again
    // whenever values change.
    for (std::size_t i = 0; i < METRIC_TITLES.size(); ++i) {
        TinyMetricCard* card = build_tiny_metric_card(METRIC_TITLES[i], u"Unknown"_s, u"neutral"_s, cards);
        card->setAccessibleName(METRIC_TITLES[i]);
        card->title_label()->setStyleSheet(u"color: %1;"_s.arg(metric_accent(METRIC_TITLES[i])));
        cards_layout->addWidget(card);
        m_metric_cards[i] = card;
    }
    layout->addWidget(cards);
    // Cards start as "Unknown", which metric_value_color shows muted.
    set_metric_values(UNKNOWN_METRICS);

    m_result_help_body = make_label(build_help_text({u"check.pass"_s, u"check.warn"_s, u"check.fail"_s}),
                                    u"helperText"_s, this, LabelOption::WordWrap);
    m_result_help_body->setObjectName(u"checkResultHelpBody"_s);
    // The help body starts hidden, which matches its action starting unchecked.
    m_result_help_body->hide();
    layout->addWidget(m_result_help_body);
    m_details_section = new CheckDetailsSection(m_coverage_warning, this);
    layout->addWidget(m_details_section);
    // Connected last, after both targets exist.
    connect(m_result_help_action, &QAction::toggled, m_result_help_body, &QWidget::setVisible);
    connect(m_details_action, &QAction::toggled, m_details_section, &QWidget::setVisible);
}

void CheckResultPanel::show_outcome(const CheckOutcome& outcome) {
    // A new outcome drops any previous-input marking, so it is drawn as current; a caller that
    // still sees differing inputs has to mark them again.
    m_outcome = outcome;
    m_previous_inputs.clear();
    apply_outcome();
}

void CheckResultPanel::mark_previous_inputs(const QStringList& previous_inputs) {
    // An unchanged list skips the redraw; an empty list removes the marking.
    if (previous_inputs == m_previous_inputs) {
        return;
    }
    m_previous_inputs = previous_inputs;
    apply_outcome();
}

void CheckResultPanel::apply_outcome() {
    const bool previous = !m_previous_inputs.isEmpty();
    // A result of the previous inputs keeps its verdict, labelled and dimmed, under a notice naming them.
    const QString color = previous ? THEME.muted_text : m_outcome.color;
    m_result_label->setText(previous ? previous_inputs_verdict(m_outcome.label) : m_outcome.label);
    m_result_message->setText(m_outcome.message);
    m_result_label->setAccessibleDescription(previous ? previous_inputs_notice_text(m_previous_inputs)
                                                      : m_outcome.message);
    m_result_label->setStyleSheet(u"color: %1;"_s.arg(color));
    m_result_glyph->setText(m_outcome.glyph);
    m_result_glyph->setStyleSheet(u"color: %1; font-size: 24px; font-weight: 800;"_s.arg(color));
    // The tone value selects a rule in RESULT_PANEL_SHEET; "fail" and "error" share one tint.
    set_style_property(this, "tone", m_outcome.tone);
    show_previous_inputs_notice(m_previous_inputs_notice, m_previous_inputs);
}

void CheckResultPanel::set_message_shown(bool optional_shown) {
    // These labels keep the message visible whatever the setting; any other label shows it only
    // when optional_shown, e.g. "PASS" with false hides it.
    static const QStringList always{u"ERROR"_s, u"FAILED"_s, u"CANCELLED"_s, u"CANCELLING"_s};
    m_result_message->setVisible(always.contains(m_outcome.label) || optional_shown);
}

void CheckResultPanel::show_summary(const AuditSummary& summary) {
    const QString label = display_text(summary.overall_result);
    // PASS gets a check mark, PASS_WITH_WARNINGS "!" and FAIL a multiplication sign, each with its
    // tone and colour.
    switch (summary.overall_result) {
    case OverallResult::PASS:
        show_outcome(
            {label, u"Package requirements were satisfied."_s, THEME.success_green, u"pass"_s, u"\u2713"_s});
        break;
    case OverallResult::PASS_WITH_WARNINGS:
        show_outcome({label, u"Package completed its checks, but some items should be reviewed."_s,
                      THEME.warning_amber, u"warn"_s, u"!"_s});
        break;
    case OverallResult::FAIL:
        show_outcome({label, u"Issues found that must be resolved before delivery."_s, THEME.failure_red,
                      u"fail"_s, u"\u00D7"_s});
        break;
    }
    // Counts are turned into decimal strings, so metric_value_color colours them by their accent,
    // and the details line uses the same six values.
    const std::array<QString, 6> values{
        QString::number(summary.total_files_scanned), QString::number(summary.total_folders_scanned),
        QString::number(summary.info_issue_count),    QString::number(summary.warn_issue_count),
        QString::number(summary.fail_issue_count),    QString::number(summary.total_issue_count)};
    m_details_section->set_counts(
        u"Files: %1 | Folders: %2 | INFO: %3 | WARN: %4 | FAIL: %5 | Issues: %6"_s.arg(
            values[0], values[1], values[2], values[3], values[4], values[5]));
    set_metric_values(values);
}

void CheckResultPanel::reset(const QString& message) {
    m_result_label->setText(u"-"_s);
    m_result_message->setText(message);
    m_result_label->setAccessibleDescription(message);
    // The details section's counts and coverage are cleared, and show_outcome then draws the
    // neutral band and removes any previous-input marking.
    m_details_section->reset_counts();
    m_details_section->reset_coverage();
    show_outcome({u"-"_s, message, THEME.bright_text, u"neutral"_s, u"\u2022"_s});
    set_metric_values(UNKNOWN_METRICS);
}

void CheckResultPanel::set_metric_values(const std::array<QString, 6>& values) {
    // Sets each card's value and the value colour that goes with it, matching cards to titles by
    // index.
    for (std::size_t i = 0; i < values.size(); ++i) {
        m_metric_cards[i]->set_value(values[i]);
        m_metric_cards[i]->value_label()->setStyleSheet(
            u"color: %1;"_s.arg(metric_value_color(METRIC_TITLES[i], values[i])));
    }
}

} // namespace norvale
