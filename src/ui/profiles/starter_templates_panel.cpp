/*
 * Builds the starter templates tab: a table stacked with a no-match label, beside a details card
 * with three action buttons, inside a splitter. fill rebuilds the rows with per-row folded search
 * texts, applies the query and selects the first visible row. selected_template maps the selected
 * row back to a template through the id stored in column 0, and show_details updates the card and
 * buttons from it. show_unavailable turns off search, selection and details until the next fill.
 * The buttons only emit signals.
 */
#include "ui/profiles/starter_templates_panel.h"

#include "profiles/profile_labels.h"
#include "support/text.h"
#include "ui/operations/background_operations.h"
#include "ui/profiles/profile_library.h"
#include "ui/profiles/profile_page_controls.h"
#include "ui/theme/theme.h"
#include "ui/widgets/expandable_details.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/wrapping_layout.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// The templates table beside the details card is never given less than this when the sides are shared.
constexpr int MINIMUM_TABLE_WIDTH = 300;

// Each section is a heading followed by "- " items, separated by blank lines. An empty list leaves
// just its heading.
QString template_details_text(const StarterProfileTemplate& item) {
    QStringList lines;
    lines << u"Best for: "_s + item.intended_use << u"What this checks:"_s;
    for (const QString& check : item.what_it_checks) {
        lines << u"- "_s + check;
    }
    lines << QString() << u"What this does not check:"_s;
    for (const QString& limit : item.does_not_check) {
        lines << u"- "_s + limit;
    }
    lines << QString() << u"Important notes:"_s;
    for (const QString& note : item.notes) {
        lines << u"- "_s + note;
    }
    return lines.join(u'\n');
}

} // namespace

// Has the same three sections as the details text, preceded by the name, description, purpose and
// enabled-requirements summary, for a scrollable dialog.
QString starter_template_preview_body(const StarterProfileTemplate& item) {
    QStringList lines;
    lines << item.name << QString() << item.description << QString() << u"Best for"_s << item.intended_use
          << QString() << u"Enabled requirements"_s << profile_rules_summary(item.profile.rules) << QString()
          << u"What this template checks"_s;
    for (const QString& check : item.what_it_checks) {
        lines << u"- "_s + check;
    }
    lines << QString() << u"What this template does not check"_s;
    for (const QString& limit : item.does_not_check) {
        lines << u"- "_s + limit;
    }
    lines << QString() << u"Important notes"_s;
    for (const QString& note : item.notes) {
        lines << u"- "_s + note;
    }
    return lines.join(u'\n');
}

StarterTemplatesPanel::StarterTemplatesPanel(BackgroundOperations& operations, QWidget* parent)
    : QWidget(parent)
    , m_operations(operations) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(THEME.spacing_md, THEME.spacing_md, THEME.spacing_md, THEME.spacing_md);
    layout->setSpacing(THEME.spacing_sm);
    m_intro = make_label(u"Protected starting points; review active checks before use."_s, u"helperText"_s,
                         this, LabelOption::WordWrap);
    layout->addWidget(m_intro);
    m_hint = make_label(QString(), u"starterTemplateHint"_s, this, LabelOption::WordWrap);
    m_hint->setVisible(false);
    layout->addWidget(m_hint);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(u"starterTemplateSplitter"_s);
    m_splitter->setHandleWidth(6);
    m_splitter->setChildrenCollapsible(false);

    // The table and the no-match label share a stack, so one replaces the other when a search
    // matches nothing.
    m_stack = new QStackedWidget(m_splitter);
    m_table = new QTableWidget(0, 4, m_stack);
    m_table->setObjectName(u"profileTable"_s);
    m_table->setHorizontalHeaderLabels({u"Template"_s, u"Best For"_s, u"Workflow"_s, u"Checks Included"_s});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(false);
    m_table->setAlternatingRowColors(true);
    m_table->setWordWrap(true);
    m_table->verticalHeader()->setVisible(false);
    m_table->verticalHeader()->setDefaultSectionSize(40);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // A table too narrow even for its two columns scrolls sideways rather than hiding one.
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->setAccessibleName(u"Starter templates"_s);
    // Only the name and "Best For" columns are ever shown. arrange hides columns 2 and 3 again on
    // every call.
    m_table->setColumnHidden(2, true);
    m_table->setColumnHidden(3, true);
    m_no_match = make_label(u"No starter templates match this search."_s, u"helperText"_s, m_stack,
                            LabelOption::WordWrap);
    m_no_match->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_table);
    m_stack->addWidget(m_no_match);

    // build_card creates the three buttons, so it must run before the connections below.
    QWidget* card = build_card(m_splitter);
    m_splitter->addWidget(m_stack);
    m_splitter->addWidget(card);
    // The table takes about 35% and the card about 65% of the extra width.
    m_splitter->setStretchFactor(0, 35);
    m_splitter->setStretchFactor(1, 65);
    layout->addWidget(m_splitter, 1);

    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] { show_details(); });
    // Rows are re-measured when a column is resized, because the height of wrapped text depends on
    // the column width.
    connect(m_table->horizontalHeader(), &QHeaderView::sectionResized, m_table,
            [this] { m_table->resizeRowsToContents(); });
    connect(m_use_button, &QPushButton::clicked, this, &StarterTemplatesPanel::use_requested);
    connect(m_preview_button, &QPushButton::clicked, this, &StarterTemplatesPanel::preview_requested);
    connect(m_customize_button, &QPushButton::clicked, this, &StarterTemplatesPanel::customize_requested);
}

QWidget* StarterTemplatesPanel::build_card(QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setObjectName(u"profileDetailsCard"_s);
    card->setFrameShape(QFrame::StyledPanel);
    auto* card_layout = new QVBoxLayout(card);
    card_layout->setContentsMargins(THEME.spacing_lg, THEME.spacing_md, THEME.spacing_lg, THEME.spacing_md);
    card_layout->setSpacing(THEME.spacing_sm);
    m_name = make_label(u"No template selected"_s, u"profileSelectedName"_s, card, LabelOption::WordWrap);
    m_purpose = make_label(QString(), u"profilePurpose"_s, card, LabelOption::WordWrap);
    m_checks = make_label(QString(), u"profileChecksSummary"_s, card, LabelOption::WordWrap);
    m_checks->setTextInteractionFlags(Qt::TextSelectableByMouse);
    card_layout->addWidget(m_name);
    card_layout->addWidget(m_purpose);
    card_layout->addWidget(m_checks);
    auto* buttons = new QWidget(card);
    auto* actions_layout = new WrappingLayout(buttons, 8);
    actions_layout->setContentsMargins(0, 0, 0, 0);
    m_use_button =
        make_profile_button(u"Use Selected for Check"_s, u"templateUseForCheckButton"_s, true, buttons);
    m_use_button->setMinimumWidth(172);
    m_preview_button = make_profile_button(u"Preview Selected"_s, u"templatePreviewButton"_s, false, buttons);
    m_preview_button->setMinimumWidth(132);
    m_customize_button =
        make_profile_button(u"Customize a Copy"_s, u"templateCustomizeButton"_s, false, buttons);
    m_customize_button->setMinimumWidth(142);
    m_customize_button->setToolTip(u"Open the protected starter values as a new profile draft."_s);
    for (QPushButton* button : actions()) {
        actions_layout->addWidget(button);
    }
    card_layout->addWidget(buttons);
    m_details_text = make_label(QString(), u"helperText"_s, card, LabelOption::WordWrap);
    m_details_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_details = build_expandable_details(u"Template details, limits, and notes"_s, {m_details_text}, card);
    m_details->toggle()->setObjectName(u"starterTemplateDetailsToggle"_s);
    card_layout->addWidget(m_details);
    card_layout->addStretch(1);
    return card;
}

QList<QPushButton*> StarterTemplatesPanel::actions() const {
    return {m_use_button, m_preview_button, m_customize_button};
}

void StarterTemplatesPanel::clear_table() {
    // The signal blocker keeps a half-rebuilt table from firing selection changes. Search texts
    // are cleared with the rows so the two stay index-aligned.
    const QSignalBlocker blocker(m_table);
    m_table->setRowCount(0);
    m_search_texts.clear();
}

void StarterTemplatesPanel::fill(std::vector<StarterProfileTemplate> templates, const QString& query) {
    m_templates = std::move(templates);
    clear_table();
    m_available = true;
    m_hint->setVisible(false);
    m_table->setVisible(true);
    {
        const QSignalBlocker blocker(m_table);
        m_table->setRowCount(static_cast<int>(m_templates.size()));
        // Row N's search text is entry N of m_search_texts, which apply_search reads by row.
        // Besides the cells, it includes the checks, the limits and the rules summary,
        // case-folded.
        for (int row = 0; row < static_cast<int>(m_templates.size()); ++row) {
            const StarterProfileTemplate& item = m_templates[static_cast<std::size_t>(row)];
            const QString count = QString::number(enabled_rule_count(item.profile.rules));
            const QStringList cells{item.name, item.description, item.intended_use, count};
            for (int column = 0; column < cells.size(); ++column) {
                auto* cell = new QTableWidgetItem(cells.at(column));
                cell->setToolTip(cells.at(column));
                if (column == 0) {
                    cell->setData(Qt::UserRole, item.template_id);
                }
                m_table->setItem(row, column, cell);
            }
            QStringList search = cells;
            search << item.name << item.description << item.intended_use << item.what_it_checks
                   << item.does_not_check << profile_rules_summary(item.profile.rules);
            m_search_texts << fold_case(search.join(u'\n'));
        }
    }
    // The table is disabled while a background operation runs. show_details disables the buttons
    // the same way.
    m_table->setEnabled(!m_operations.is_busy());
    apply_search(query);
    {
        const QSignalBlocker blocker(m_table);
        m_table->clearSelection();
        for (int row = 0; row < m_table->rowCount(); ++row) {
            if (!m_table->isRowHidden(row)) {
                m_table->selectRow(row);
                break;
            }
        }
    }
    m_table->resizeRowsToContents();
    show_details();
}

void StarterTemplatesPanel::show_unavailable(const QString& hint, const QString& name,
                                             const QString& summary) {
    // m_available is set to false, which turns apply_search, selected_template and show_details
    // into no-ops. The stack is reset to the (hidden) table so the no-match label does not show
    // under the hint.
    m_templates.clear();
    clear_table();
    m_available = false;
    m_table->setEnabled(false);
    m_table->setVisible(false);
    m_stack->setCurrentWidget(m_table);
    m_hint->setText(hint);
    m_hint->setVisible(true);
    m_name->setText(name);
    m_purpose->clear();
    m_checks->setText(summary);
    m_details->toggle()->setChecked(false);
    m_details->setVisible(false);
    m_details->setEnabled(false);
    for (QPushButton* button : actions()) {
        button->setEnabled(false);
    }
}

// An empty query shows every row. The stack switches to the no-match label when no row is visible.
void StarterTemplatesPanel::apply_search(const QString& query) {
    if (!m_available) {
        return;
    }
    bool any_visible = false;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const bool visible = query.isEmpty() || m_search_texts.value(row).contains(query);
        m_table->setRowHidden(row, !visible);
        any_visible = any_visible || visible;
    }
    m_stack->setCurrentWidget(any_visible ? static_cast<QWidget*>(m_table) : m_no_match);
    const QList<QTableWidgetSelectionRange> ranges = m_table->selectedRanges();
    const int selected_row = ranges.isEmpty() ? -1 : ranges.front().topRow();
    // A selected row that the search hides is deselected with signals blocked, followed by one
    // details refresh.
    if (selected_row >= 0 && m_table->isRowHidden(selected_row)) {
        {
            const QSignalBlocker blocker(m_table);
            m_table->clearSelection();
        }
        show_details();
    } else if (selected_row < 0 && m_search_had_no_results && query.isEmpty() && any_visible) {
        for (int row = 0; row < m_table->rowCount(); ++row) {
            if (!m_table->isRowHidden(row)) {
                m_table->selectRow(row);
                break;
            }
        }
    }
    m_search_had_no_results = !any_visible;
}

// Returns null when the panel is unavailable, when nothing is selected, when the selected row is
// hidden, or when no template matches the stored id. An empty id never matches. The pointer refers
// to m_templates and is replaced by the next fill or show_unavailable.
const StarterProfileTemplate* StarterTemplatesPanel::selected_template() const {
    if (!m_available) {
        return nullptr;
    }
    const QList<QTableWidgetSelectionRange> ranges = m_table->selectedRanges();
    if (ranges.isEmpty() || m_table->isRowHidden(ranges.front().topRow())) {
        return nullptr;
    }
    const QTableWidgetItem* cell = m_table->item(ranges.front().topRow(), 0);
    const QString id = cell ? cell->data(Qt::UserRole).toString() : QString();
    for (const StarterProfileTemplate& item : m_templates) {
        if (!id.isEmpty() && item.template_id == id) {
            return &item;
        }
    }
    return nullptr;
}

void StarterTemplatesPanel::show_details() {
    if (!m_available) {
        return;
    }
    const StarterProfileTemplate* item = selected_template();
    const bool has_selection = !m_table->selectedRanges().isEmpty();
    m_details->setVisible(true);
    // Three empty states: no rows at all, rows but no selection, or a selected row whose id
    // matches no template.
    if (item == nullptr) {
        if (m_table->rowCount() == 0) {
            m_name->setText(u"No template selected"_s);
            m_checks->setText(u"No starter template is selected."_s);
        } else if (!has_selection) {
            m_name->setText(u"No template selected"_s);
            m_checks->setText(u"Select a template to see its active checks."_s);
        } else {
            m_name->setText(u"Unable to load template details"_s);
            m_checks->setText(u"Unable to load starter template details."_s);
        }
        m_purpose->clear();
        m_details_text->clear();
        m_details->toggle()->setChecked(false);
        m_details->toggle()->setEnabled(false);
    } else {
        m_name->setText(item->name);
        m_purpose->setText(item->description);
        m_checks->setText(u"Enabled checks:\n"_s + profile_rules_summary(item->profile.rules));
        m_details_text->setText(template_details_text(*item));
        m_details->toggle()->setEnabled(true);
    }
    // The buttons need both a resolved template and an idle operations runner.
    const bool enabled = item != nullptr && !m_operations.is_busy();
    for (QPushButton* button : actions()) {
        button->setEnabled(enabled);
    }
}

// In narrow mode the splitter becomes vertical, the table is capped at 190 px, and "Best For" is
// hidden.
void StarterTemplatesPanel::arrange(bool narrow, bool resize_sides, int available_width) {
    m_splitter->setOrientation(narrow ? Qt::Vertical : Qt::Horizontal);
    if (resize_sides && !narrow) {
        // Room for the two columns beside the details card.
        const int basis = std::max(available_width, m_splitter->width());
        const int table = std::max(MINIMUM_TABLE_WIDTH, basis * 42 / 100);
        m_splitter->setSizes({table, std::max(160, basis - table)});
    }
    m_stack->setMaximumHeight(narrow ? 190 : QWIDGETSIZE_MAX);
    m_table->setMaximumHeight(narrow ? 190 : QWIDGETSIZE_MAX);
    m_table->setColumnHidden(1, narrow);
    m_table->setColumnHidden(2, true);
    m_table->setColumnHidden(3, true);
    // Wide, "Best For" takes the width the name leaves (the page's scroll set-up gave it a fixed width, which
    // the stretched last section would keep); narrow, the name column alone fills the table.
    QHeaderView* header = m_table->horizontalHeader();
    header->setStretchLastSection(narrow);
    header->setSectionResizeMode(1, narrow ? QHeaderView::Interactive : QHeaderView::Stretch);
    if (!narrow) {
        // Column 0 gets 40% of the viewport, at least 110 px. A 500 px viewport gives 200.
        m_table->setColumnWidth(0, std::max(110, m_table->viewport()->width() * 4 / 10));
    }
    m_table->resizeRowsToContents();
}

} // namespace norvale
