#pragma once

#include "profiles/starter_templates.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTableWidget;

namespace norvale {

class BackgroundOperations;
class ExpandableDetails;

// The preview dialog's text for a starter template: what it is for, its requirements, checks and limits.
QString starter_template_preview_body(const StarterProfileTemplate& item);

// The "Starter Templates" tab: the bundled templates with their search filter, the details of the
// selected one and its Use, Preview and Customize requests.
class StarterTemplatesPanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StarterTemplatesPanel)

public:
    // Its table and buttons stay off while background work runs.
    explicit StarterTemplatesPanel(BackgroundOperations& operations, QWidget* parent = nullptr);

    // Lists `templates` filtered by the case-folded `query`, the first visible one selected.
    void fill(std::vector<StarterProfileTemplate> templates, const QString& query);
    // No templates to offer: the hint above, and the card says why.
    void show_unavailable(const QString& hint, const QString& name, const QString& summary);
    void apply_search(const QString& query);
    // The splitter and columns for the width class; `resize_sides` also shares out the splitter's length
    // anew, over `available_width` when the splitter is not laid out yet.
    void arrange(bool narrow, bool resize_sides, int available_width);

    bool available() const { return m_available; }
    const std::vector<StarterProfileTemplate>& templates() const { return m_templates; }
    // The selected template when it is visible, else null.
    const StarterProfileTemplate* selected_template() const;

    QLabel* intro() const { return m_intro; }
    // Use, Preview and Customize, for the page's control locks.
    QList<QPushButton*> actions() const;

signals:
    void use_requested();
    void preview_requested();
    void customize_requested();

private:
    QWidget* build_card(QWidget* parent);
    void clear_table();
    void show_details();

    BackgroundOperations& m_operations;
    std::vector<StarterProfileTemplate> m_templates;
    QStringList m_search_texts;
    bool m_available = false;
    bool m_search_had_no_results = false;

    QLabel* m_intro = nullptr;
    QLabel* m_hint = nullptr;
    QSplitter* m_splitter = nullptr;
    QStackedWidget* m_stack = nullptr;
    QTableWidget* m_table = nullptr;
    QLabel* m_no_match = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_purpose = nullptr;
    QLabel* m_checks = nullptr;
    QPushButton* m_use_button = nullptr;
    QPushButton* m_preview_button = nullptr;
    QPushButton* m_customize_button = nullptr;
    ExpandableDetails* m_details = nullptr;
    QLabel* m_details_text = nullptr;
};

} // namespace norvale
