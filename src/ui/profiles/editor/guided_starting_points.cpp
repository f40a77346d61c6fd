/*
 * Builds the first page of guided profile creation: a list whose row 0 is "Start Blank" and whose
 * other rows each stand for one starter template, beside a read-only text showing the details of
 * the selected row. Each row stores its template ID in IDENTITY_ROLE, and that ID, not the row
 * number, links a row to an entry in m_templates. Because of this, replacing the templates through
 * set_templates leaves the rows alone and only redraws the details. Selection changes reach
 * show_details through the list's currentRowChanged signal.
 */
#include "ui/profiles/editor/guided_starting_points.h"

#include "profiles/profile_labels.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// The entry's template ID; a null string marks "Start Blank".
constexpr int IDENTITY_ROLE = Qt::UserRole;

// Adds the heading and then one "- " line per item. An empty list still leaves its heading
// standing alone.
void append_items(QStringList& lines, const QString& heading, const QStringList& items) {
    lines << heading;
    for (const QString& item : items) {
        lines << u"- "_s + item;
    }
}

} // namespace

QString starting_point_details(const StarterProfileTemplate* item) {
    // A null item is the blank start, which has no rules to summarise.
    if (item == nullptr) {
        return u"Start with no enabled checks. Add only requirements that apply to this delivery."_s;
    }
    // The empty strings become blank lines once the list is joined with newlines, which separates
    // name, description, intended use and the rules summary.
    QStringList lines{item->name,
                      QString(),
                      item->description,
                      QString(),
                      u"Best for: "_s + item->intended_use,
                      QString(),
                      u"Enabled checks"_s,
                      profile_rules_summary(item->profile.rules),
                      QString()};
    append_items(lines, u"What this checks"_s, item->what_it_checks);
    lines << QString();
    append_items(lines, u"What this does not check"_s, item->does_not_check);
    // The notes section, including its blank separator line, is added only when the template has
    // notes, so templates without notes show no empty heading.
    if (!item->notes.isEmpty()) {
        lines << QString();
        append_items(lines, u"Important notes"_s, item->notes);
    }
    return lines.join(u'\n');
}

GuidedStartingPoints::GuidedStartingPoints(std::vector<StarterProfileTemplate> templates, QWidget* parent)
    : QWidget(parent)
    , m_templates(std::move(templates)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    m_list = new QListWidget(this);
    m_list->setObjectName(u"guidedProfileStartingPoints"_s);
    m_list->setAccessibleName(u"Profile starting points"_s);
    m_list->setWordWrap(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // "Start Blank" is created first, so it is always row 0, and it stores a null ID;
    // selected_identity and select_identity both rely on that.
    auto* blank = new QListWidgetItem(u"Start Blank\nNo checks are enabled"_s, m_list);
    blank->setData(IDENTITY_ROLE, QString());
    for (const StarterProfileTemplate& item : m_templates) {
        auto* entry = new QListWidgetItem(item.name + u'\n' + item.intended_use, m_list);
        entry->setData(IDENTITY_ROLE, item.template_id);
        entry->setToolTip(item.description);
    }

    m_details = new QPlainTextEdit(this);
    m_details->setObjectName(u"guidedStartingPointDetails"_s);
    m_details->setAccessibleName(u"Starting point details"_s);
    m_details->setReadOnly(true);
    m_details->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    layout->addWidget(m_list, 1);
    layout->addWidget(m_details, 2);
    // The connection is made before setCurrentRow(0), so moving from no row to row 0 already fills
    // the details with the blank start text.
    connect(m_list, &QListWidget::currentRowChanged, this, &GuidedStartingPoints::show_details);
    m_list->setCurrentRow(0);
}

void GuidedStartingPoints::set_templates(std::vector<StarterProfileTemplate> templates) {
    m_templates = std::move(templates);
    // Entries may name templates that the new vector lacks; show_details then shows the
    // "unavailable" text for the selected one.
    show_details();
}

// A linear search that returns the first template with a matching ID. The pointer points into
// m_templates, so it stays valid only until set_templates replaces the vector.
const StarterProfileTemplate* GuidedStartingPoints::find_template(const QString& template_id) const {
    for (const StarterProfileTemplate& item : m_templates) {
        if (item.template_id == template_id) {
            return &item;
        }
    }
    return nullptr;
}

std::optional<QString> GuidedStartingPoints::selected_identity() const {
    const QListWidgetItem* item = m_list->currentItem();
    const QString id = item != nullptr ? item->data(IDENTITY_ROLE).toString() : QString();
    // Covers no current row, the blank row's null ID and a template whose ID is empty; all three
    // read as "Start Blank".
    if (id.isEmpty()) {
        return std::nullopt;
    }
    return id;
}

void GuidedStartingPoints::select_identity(const std::optional<QString>& template_id) {
    int row = 0;
    if (template_id) {
        // The search starts at row 1 to skip the blank row. A missing ID or one that is not listed
        // leaves row stays 0, so the selection falls back to "Start Blank".
        for (int candidate = 1; candidate < m_list->count(); ++candidate) {
            if (m_list->item(candidate)->data(IDENTITY_ROLE).toString() == *template_id) {
                row = candidate;
                break;
            }
        }
    }
    m_list->setCurrentRow(row);
}

void GuidedStartingPoints::show_details() {
    const std::optional<QString> identity = selected_identity();
    if (!identity) {
        m_details->setPlainText(starting_point_details(nullptr));
        return;
    }
    // The selected row can name a template that is no longer held, for example after
    // set_templates.
    const StarterProfileTemplate* item = find_template(*identity);
    m_details->setPlainText(item != nullptr ? starting_point_details(item)
                                            : u"This starting point is unavailable."_s);
}

} // namespace norvale
