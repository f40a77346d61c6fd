#pragma once

#include "profiles/starter_templates.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QListWidget;
class QPlainTextEdit;

namespace norvale {

// The details text of a starting point: the blank start when `item` is null.
QString starting_point_details(const StarterProfileTemplate* item);

// The first page of guided creation: "Start Blank" and one entry per starter template beside the details of
// the selected entry.
class GuidedStartingPoints final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GuidedStartingPoints)

public:
    explicit GuidedStartingPoints(std::vector<StarterProfileTemplate> templates, QWidget* parent = nullptr);

    // Replaces the templates the entries refer to; the entries stay as listed.
    void set_templates(std::vector<StarterProfileTemplate> templates);
    const std::vector<StarterProfileTemplate>& templates() const { return m_templates; }
    const StarterProfileTemplate* find_template(const QString& template_id) const;

    // The selected entry's template ID; absent for "Start Blank".
    std::optional<QString> selected_identity() const;
    // Selects the entry of the template, or "Start Blank" when absent or not listed.
    void select_identity(const std::optional<QString>& template_id);

    QListWidget* list() const { return m_list; }

private:
    void show_details();

    std::vector<StarterProfileTemplate> m_templates;
    QListWidget* m_list = nullptr;
    QPlainTextEdit* m_details = nullptr;
};

} // namespace norvale
