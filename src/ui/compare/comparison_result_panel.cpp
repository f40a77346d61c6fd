/*
 * Builds the comparison result frame: a title row with a hidden "RUNNING" badge, a previous-inputs
 * notice, seven count cards in a MetricCardsLayout and a hidden compact hint. The title's state is
 * the stored text plus the list of previous inputs; apply_title derives the shown text, colour and
 * notice from both, and set_title and mark_previous_inputs both go through it. fit delegates to
 * place_cards, which caches the last compact flag and moves the side cards between this panel and
 * the overflow section lent by the reports panel. set_live clears that cache, so the next fit
 * places the cards again. place_title can lend the title label to another row.
 */
#include "ui/compare/comparison_result_panel.h"

#include "ui/theme/theme.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/metric_cards_layout.h"
#include "ui/widgets/previous_inputs_notice.h"
#include "ui/widgets/tiny_metric_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <set>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// Positions in m_cards; they match the order of the constructor's cards array and of the array
// passed to show_values, so values[4] lands on the Modified card.
enum CardIndex {
    OldFilesCard,
    NewFilesCard,
    AddedCard,
    RemovedCard,
    ModifiedCard,
    RenamedCard,
    UnchangedCard
};

} // namespace

ComparisonResultPanel::ComparisonResultPanel(QWidget* parent)
    : QFrame(parent) {
    setObjectName(u"compareResultPanel"_s);
    setFocusPolicy(Qt::StrongFocus);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(14, 12, 14, 12);
    m_layout->setSpacing(8);

    m_title_row = new QHBoxLayout();
    m_title = make_label(QString(), u"compareResultTitle"_s, this, LabelOption::PlainText);
    m_title->setProperty("keepIntrinsicWidth", true);
    m_title->setWordWrap(true);
    m_badge = make_label(u"RUNNING"_s, u"compareStatusBadge"_s, this, LabelOption::PlainText);
    m_badge->setProperty("keepIntrinsicWidth", true);
    m_badge->setStyleSheet(
        themed_sheet(u"background: @compare_badge_background@; border: 1px solid @compare_purple@; "
                     u"border-radius: 6px; color: @compare_accent_text@; font-weight: 700; "
                     u"padding: 2px 8px;"_s));
    // Hidden until set_badge_shown(true).
    m_badge->hide();
    m_title_row->addWidget(m_title, 1);
    m_title_row->addWidget(m_badge, 0, Qt::AlignTop);
    m_layout->addLayout(m_title_row);
    m_previous_inputs_notice = make_previous_inputs_notice(u"comparePreviousInputsNotice"_s, this);
    m_layout->addWidget(m_previous_inputs_notice);
    // Runs with an empty title and no previous inputs, so the title style and the notice start in
    // step with that empty state.
    apply_title();

    m_cards_host = new QWidget(this);
    m_cards_layout = new MetricCardsLayout(104, 1, m_cards_host);
    m_cards_layout->set_stretch_rows(true);
    m_cards_layout->setContentsMargins(0, 0, 0, 0);
    const std::pair<QString, QString> cards[] = {{u"Folder A files"_s, u"neutral"_s},
                                                 {u"Folder B files"_s, u"neutral"_s},
                                                 {u"Added"_s, u"added"_s},
                                                 {u"Removed"_s, u"removed"_s},
                                                 {u"Modified"_s, u"modified"_s},
                                                 {u"Possible Rename/Move"_s, u"renamed"_s},
                                                 {u"Unchanged"_s, u"neutral"_s}};
    // Matched to the cards by index; a new card needs an entry in both arrays.
    const QString value_colours[] = {THEME.compare_count_value,    THEME.compare_count_value,
                                     THEME.compare_added_value,    THEME.compare_removed_value,
                                     THEME.warning_amber,          THEME.compare_renamed_value,
                                     THEME.compare_unchanged_value};
    for (std::size_t i = 0; i < std::size(cards); ++i) {
        TinyMetricCard* card =
            build_tiny_metric_card(cards[i].first, u"Unknown"_s, cards[i].second, m_cards_host);
        // Only the value text gets the colour; the card title keeps its default style.
        card->value_label()->setStyleSheet(u"color: %1;"_s.arg(value_colours[i]));
        m_cards.append(card);
        m_cards_layout->addWidget(card);
    }
    m_layout->addWidget(m_cards_host);

    m_compact_hint = make_label(QString(), u"compareCompactMetricsHint"_s, this, LabelOption::PlainText);
    m_compact_hint->setProperty("class", u"helperText"_s);
    m_compact_hint->setStyleSheet(themed_sheet(u"color: @muted_text@;"_s));
    m_compact_hint->hide();
    m_layout->addWidget(m_compact_hint);
}

void ComparisonResultPanel::set_live(bool live) {
    m_cards[OldFilesCard]->title_label()->setText(live ? u"Folder A files"_s : u"Old Files"_s);
    m_cards[NewFilesCard]->title_label()->setText(live ? u"Folder B files"_s : u"New Files"_s);
    m_compact_hint->setText(
        live ? u"Folder totals and rename/move counts: Reports > Coverage and technical details."_s
             : u"More counts: Reports > Coverage and technical details."_s);
    // Emptying the cache makes the next place_cards run in full even if the compact flag and the
    // section's visibility are unchanged, so the cards are placed again after a mode change.
    m_cards_compact.reset();
}

void ComparisonResultPanel::set_title(const QString& text, bool shown) {
    m_title_text = text;
    // A new title drops any previous-inputs mark, so apply_title shows it as current.
    m_previous_inputs.clear();
    apply_title();
    m_title->setVisible(shown);
}

void ComparisonResultPanel::mark_previous_inputs(const QStringList& previous_inputs) {
    // An identical list returns early and skips the restyle and the notice update.
    if (previous_inputs == m_previous_inputs) {
        return;
    }
    m_previous_inputs = previous_inputs;
    apply_title();
}

void ComparisonResultPanel::apply_title() {
    const bool previous = !m_previous_inputs.isEmpty();
    // Only the shown text is changed; m_title_text stays as given, so clearing the mark brings
    // back the plain title.
    m_title->setText(previous ? previous_inputs_verdict(m_title_text) : m_title_text);
    m_title->setStyleSheet(themed_sheet(previous
                                            ? u"font-size: 17px; font-weight: 600; color: @muted_text@;"_s
                                            : u"font-size: 17px; font-weight: 600; color: @title_text@;"_s));
    show_previous_inputs_notice(m_previous_inputs_notice, m_previous_inputs);
}

void ComparisonResultPanel::set_badge_shown(bool shown) {
    m_badge->setVisible(shown);
}

void ComparisonResultPanel::show_values(const std::array<qint64, 7>& values) {
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        // The constructor builds seven cards, matching the array's size; index i of the array goes
        // to card i.
        m_cards[i]->set_value(QString::number(values.at(std::size_t(i))));
    }
}

void ComparisonResultPanel::clear_values() {
    for (TinyMetricCard* card : std::as_const(m_cards)) {
        card->set_value(u"Unknown"_s);
    }
}

void ComparisonResultPanel::fit(bool compact, bool live, const MetricCardsOverflow& overflow) {
    place_cards(compact, live, overflow);
    m_compact_hint->setVisible(compact);
    m_layout->setContentsMargins(compact ? QMargins(10, 8, 10, 8) : QMargins(14, 12, 14, 12));
}

void ComparisonResultPanel::place_cards(bool compact, bool live, const MetricCardsOverflow& overflow) {
    // Only a compact saved-record page moves side cards into the overflow; a compact live page
    // keeps them in the panel but hides them.
    const bool to_more = compact && !live;
    // On the first call the optional is empty and never equals compact, so the cards are always
    // placed once. After that, the work is skipped only when the compact flag and the section's
    // visibility both already match.
    if (m_cards_compact == compact &&
        overflow.section->isVisibleTo(overflow.section->parentWidget()) == to_more) {
        return;
    }
    m_cards_compact = compact;
    // Each card is taken out of both layouts before it is re-added, so no card ends up listed in
    // two layouts.
    for (TinyMetricCard* card : std::as_const(m_cards)) {
        m_cards_layout->removeWidget(card);
        overflow.layout->removeWidget(card);
    }
    // Indices 0, 1 and 5: the two file totals and the rename card.
    const std::set<qsizetype> side_cards{OldFilesCard, NewFilesCard, RenamedCard};
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        TinyMetricCard* card = m_cards[i];
        const bool side = side_cards.contains(i);
        if (side && to_more) {
            card->setParent(overflow.host);
            overflow.layout->addWidget(card);
            card->show();
            continue;
        }
        card->setParent(m_cards_host);
        m_cards_layout->addWidget(card);
        // Example: compact and live hides Folder A, Folder B and Possible Rename/Move but shows
        // the other four; when not compact, all seven show.
        card->setVisible(!(side && compact && live));
    }
    // The section is shown exactly when it holds the side cards.
    overflow.section->setVisible(to_more);
}

void ComparisonResultPanel::place_title(QHBoxLayout* row) {
    // Passing the same row again, or null twice, does nothing.
    if (row == m_title_elsewhere) {
        return;
    }
    if (row) {
        m_title_row->removeWidget(m_title);
        // The title goes after the row's first item and takes the stretch.
        row->insertWidget(1, m_title, 1);
    } else {
        m_title_elsewhere->removeWidget(m_title);
        // Back at the front of the panel's own title row, ahead of the badge.
        m_title_row->insertWidget(0, m_title, 1);
    }
    m_title_elsewhere = row;
}

} // namespace norvale
