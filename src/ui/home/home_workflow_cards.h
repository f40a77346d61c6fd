#pragma once

#include <QFrame>
#include <QString>
#include <QWidget>

#include <array>
#include <vector>

class QBoxLayout;
class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace norvale {

// The six workflows the Home page launches, in card order.
enum class HomeWorkflow { CheckFolder, VerifyFolder, CompareLive, CompareSaved, Profiles, VerifyAfterCopy };

struct HomeWorkflowCardDefinition {
    HomeWorkflow workflow;
    QString title;
    QString description;
    QString button;
    QString icon;
    QString accent;
    QString role; // "primary" or "secondary"
    QString tool_tip;
};

const std::array<HomeWorkflowCardDefinition, 6>& home_workflow_card_definitions();

// One large colour card: icon, title and description above the action button. Compact cards (fewer than
// three columns) put the icon beside left-aligned, wrapping text.
class HomeWorkflowCard final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HomeWorkflowCard)

public:
    HomeWorkflowCard(const HomeWorkflowCardDefinition& definition, QWidget* parent = nullptr);

    QPushButton* action() const { return m_action; }
    QLabel* description() const { return m_description; }
    QLabel* icon() const { return m_icon; }
    bool compact() const { return m_compact; }
    void set_compact(bool compact);

private:
    QVBoxLayout* m_layout = nullptr;
    QBoxLayout* m_header = nullptr;
    QVBoxLayout* m_text = nullptr;
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_description = nullptr;
    QPushButton* m_action = nullptr;
    bool m_compact = false;
};

// The cards in a grid of one, two or three columns by the page width.
class HomeWorkflowCards final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HomeWorkflowCards)

public:
    static constexpr int TWO_COLUMN_WIDTH = 440;

    explicit HomeWorkflowCards(QWidget* parent = nullptr);

    const std::vector<HomeWorkflowCard*>& cards() const { return m_cards; }
    HomeWorkflowCard* card(HomeWorkflow workflow) const {
        return m_cards.at(static_cast<std::size_t>(workflow));
    }
    int columns() const { return m_columns; }

    // Chooses the columns for `page_width`, places the cards again when their number changed and sets every
    // card's compactness and height.
    void fit(int page_width);

signals:
    void workflow_requested(norvale::HomeWorkflow workflow);

private:
    void place_cards(int columns);

    QGridLayout* m_grid = nullptr;
    std::vector<HomeWorkflowCard*> m_cards;
    int m_columns = 0;
};

} // namespace norvale
