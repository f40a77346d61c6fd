/*
 * Builds and updates the Check page's details section: a counts label, the coverage texts held by
 * CoverageLabels, a coverage details table with a toggle button, and a Current Package card with
 * seven value labels. show_coverage and reset_coverage uncheck the toggle with its signal blocked,
 * then close the table directly. So the table is filled only when the user opens it, from the rows
 * CoverageLabels holds at that moment. The section hides itself at construction and is shown by
 * its owner.
 */
#include "ui/check/check_details_section.h"

#include "ui/check/check_button.h"
#include "ui/widgets/coverage_labels.h"
#include "ui/widgets/labels.h"

#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// Placeholder texts shown before a check. INITIAL_COUNTS is set again by reset_counts, and the
// coverage texts are given to CoverageLabels as its initial texts.
const QString INITIAL_COUNTS = u"Counts not yet calculated"_s;
const QString INITIAL_COVERAGE_SUMMARY = u"Coverage summary: Files discovered: Unknown | Folders discovered: "
                                         u"Unknown | Files inventoried: Unknown | "
                                         u"Folders inventoried: Unknown"_s;
const QString INITIAL_COVERAGE_EXCEPTIONS =
    u"Coverage exceptions: Excluded: Not available | Skipped: Unknown | Could not read: Unknown | "
    u"Unavailable: Unknown | Errors: Unknown"_s;
const QString SHOW_COVERAGE_DETAILS = u"Show coverage details"_s;
const QString HIDE_COVERAGE_DETAILS = u"Hide coverage details"_s;

} // namespace

// cleanPath drops a trailing '/', so "/data/pkg/" gives "pkg". A root such as "/" gives an empty
// name, which show_current_package shows as "-".
QString last_path_component(const QString& path) {
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
    return clean.section(u'/', -1);
}

// Example: a 50-character path with limit 38 gives keep 35, head 17 and tail 18, so the result is
// 17 + 3 + 18 = 38 characters. Lengths count UTF-16 units.
QString compact_path_for_label(const QString& path, int limit) {
    if (path.size() <= limit) {
        return path;
    }
    const int keep = std::max(limit - 3, 0);
    const int head = keep / 2;
    const int tail = keep - head;
    return path.left(head) + u"..."_s + path.right(tail);
}

// `coverage_warning` is only handed to CoverageLabels and is never added to this section's layout.
CheckDetailsSection::CheckDetailsSection(QLabel* coverage_warning, QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"checkDetailsSection"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(6);
    m_counts_label = make_label(INITIAL_COUNTS, u"countsLabel"_s, this, LabelOption::WordWrap);
    m_coverage = new CoverageLabels(
        {u"check"_s, INITIAL_COVERAGE_SUMMARY, INITIAL_COVERAGE_EXCEPTIONS, LabelOption::WordWrap, true, {}},
        this);
    m_coverage->set_warning(coverage_warning);
    layout->addWidget(m_counts_label);
    // The summary, exceptions and note widgets come from CoverageLabels; this constructor only
    // places them in the layout.
    layout->addWidget(m_coverage->summary());
    layout->addWidget(m_coverage->exceptions());
    layout->addWidget(
        make_label(u"Inventoried counts represent files and folders observed by the scanner; they do "
                   u"not establish content hashing or verification."_s,
                   u"helperText"_s, this, LabelOption::WordWrap));
    layout->addWidget(
        make_label(u"Coverage exception counts are recorded evidence entries, not unique-file counts "
                   u"or a partition of all files."_s,
                   u"helperText"_s, this, LabelOption::WordWrap));
    m_coverage_details_button =
        make_check_button(SHOW_COVERAGE_DETAILS, u"checkCoverageDetailsButton"_s, this);
    // The button is checkable so its toggled signal carries whether the table is open. It stays
    // disabled until show_coverage finds rows or a details note.
    m_coverage_details_button->setCheckable(true);
    m_coverage_details_button->setEnabled(false);
    auto* button_row = new QHBoxLayout();
    button_row->addWidget(m_coverage_details_button);
    button_row->addStretch(1);
    layout->addLayout(button_row);
    layout->addWidget(m_coverage->note());

    // The four columns match the four fields that set_coverage_details_shown writes for each row.
    m_coverage_table = new QTableWidget(0, 4, this);
    m_coverage_table->setObjectName(u"checkCoverageTable"_s);
    m_coverage_table->setHorizontalHeaderLabels(
        {u"Category"_s, u"Path"_s, u"Reason"_s, u"Technical evidence"_s});
    m_coverage_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_coverage_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_coverage_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_coverage_table->setAlternatingRowColors(true);
    m_coverage_table->verticalHeader()->setVisible(false);
    m_coverage_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_coverage_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_coverage_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_coverage_table->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    m_coverage_table->setMinimumHeight(160);
    m_coverage_table->hide();
    layout->addWidget(m_coverage_table);
    // Only user toggles reach this lambda. The code here that calls setChecked does so under a
    // QSignalBlocker.
    connect(m_coverage_details_button, &QPushButton::toggled, this,
            [this](bool shown) { set_coverage_details_shown(shown); });

    auto* card = new QFrame(this);
    card->setObjectName(u"currentCheckPanel"_s);
    auto* grid = new QGridLayout(card);
    grid->setContentsMargins(12, 10, 12, 10);
    grid->setHorizontalSpacing(16);
    auto* card_title =
        make_label(u"Current Package"_s, u"sectionTitle"_s, card, LabelOption::KeepIntrinsicWidth);
    grid->addWidget(card_title, 0, 0, 1, 2);
    // The order of these rows is the index order of m_package_values that show_current_package
    // relies on (0 Package, 1 Path, 5 Last result, 6 Last checked). Grid rows start at 1 because
    // row 0 holds the title.
    const std::array<QString, 7> rows{
        u"Package"_s,         u"Path"_s,        u"Profile"_s,     u"Files checked"_s,
        u"Folders checked"_s, u"Last result"_s, u"Last checked"_s};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        grid->addWidget(make_label(rows[i], u"helperText"_s, card, LabelOption::KeepIntrinsicWidth), row, 0);
        m_package_values[i] = make_label(u"-"_s, u"currentPackageValue"_s, card, LabelOption::WordWrap);
        m_package_values[i]->setAccessibleName(rows[i]);
        // Values can be selected so a user can copy a path or time.
        m_package_values[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(m_package_values[i], row, 1);
    }
    grid->setColumnStretch(1, 1);
    layout->addWidget(card);
    hide();
}

void CheckDetailsSection::set_counts(const QString& counts) {
    m_counts_label->setText(counts);
}

void CheckDetailsSection::reset_counts() {
    m_counts_label->setText(INITIAL_COUNTS);
}

void CheckDetailsSection::show_coverage(const std::optional<CoverageLedger>& ledger) {
    m_coverage->show_display(build_check_coverage_display(ledger));
    {
        // Blocking the signal stops the lambda from running. set_coverage_details_shown(false) is
        // then called explicitly, so the table is emptied and the button text is reset even when
        // the button was already unchecked.
        const QSignalBlocker blocker(m_coverage_details_button);
        m_coverage_details_button->setChecked(false);
    }
    set_coverage_details_shown(false);
    // The details can be opened only when there is a row to list or a note to show.
    m_coverage_details_button->setEnabled(!m_coverage->rows().empty() ||
                                          m_coverage->details_note().has_value());
}

void CheckDetailsSection::reset_coverage() {
    m_coverage->reset();
    {
        const QSignalBlocker blocker(m_coverage_details_button);
        m_coverage_details_button->setChecked(false);
    }
    set_coverage_details_shown(false);
    // After a reset the details button is always disabled, whatever the labels hold.
    m_coverage_details_button->setEnabled(false);
}

void CheckDetailsSection::set_coverage_details_shown(bool shown) {
    if (!shown) {
        m_coverage_table->hide();
        // Setting the row count to zero deletes the old items, so the next opening rebuilds the
        // table from the current rows.
        m_coverage_table->setRowCount(0);
        m_coverage_details_button->setText(SHOW_COVERAGE_DETAILS);
        return;
    }
    const std::vector<CheckCoverageDetailRow>& rows = m_coverage->rows();
    // Each new QTableWidgetItem is owned by the table once it is passed to setItem.
    m_coverage_table->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CheckCoverageDetailRow& row = rows[i];
        const int r = static_cast<int>(i);
        m_coverage_table->setItem(r, 0, new QTableWidgetItem(row.category_label));
        m_coverage_table->setItem(r, 1, new QTableWidgetItem(row.relative_path));
        m_coverage_table->setItem(r, 2, new QTableWidgetItem(row.reason_text));
        m_coverage_table->setItem(r, 3, new QTableWidgetItem(row.evidence_text));
    }
    m_coverage_table->show();
    m_coverage_details_button->setText(HIDE_COVERAGE_DETAILS);
}

void CheckDetailsSection::show_current_package(const CurrentPackage& package) {
    const QString& folder = package.folder;
    // An empty folder and a folder whose last component is empty are both shown as "-".
    const QString name = folder.isEmpty() ? QString() : last_path_component(folder);
    m_package_values[0]->setText(name.isEmpty() ? u"-"_s : name);
    // The path label is cut to 38 characters; the tooltip keeps the full folder text.
    m_package_values[1]->setText(folder.isEmpty() ? u"-"_s : compact_path_for_label(folder, 38));
    m_package_values[1]->setToolTip(folder);
    m_package_values[2]->setText(package.profile.isEmpty() ? u"-"_s : package.profile);
    // Without a summary, both counts show "0" and the result shows "Not checked yet".
    if (package.summary) {
        m_package_values[3]->setText(QString::number(package.summary->total_files_scanned));
        m_package_values[4]->setText(QString::number(package.summary->total_folders_scanned));
        m_package_values[5]->setText(display_text(package.summary->overall_result));
    } else {
        m_package_values[3]->setText(u"0"_s);
        m_package_values[4]->setText(u"0"_s);
        m_package_values[5]->setText(u"Not checked yet"_s);
    }
    m_package_values[6]->setText(package.checked_at.isEmpty() ? u"-"_s : package.checked_at);
}

} // namespace norvale
