#pragma once

#include <QFrame>

class QCheckBox;
class QGridLayout;
class QLabel;

namespace norvale {

class ContextHelpPanel;

// The Check page's heading: icon, title, description, guidance toggle and the page's help. In the compact
// layout the description moves to a line of its own.
class CheckHeading final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CheckHeading)

public:
    explicit CheckHeading(QWidget* parent = nullptr);

    void set_compact(bool compact);

    QLabel* description() const { return m_subheading; }
    QCheckBox* guidance_toggle() const { return m_toggle; }
    ContextHelpPanel* help() const { return m_page_help; }

private:
    QGridLayout* m_layout = nullptr;
    QLabel* m_subheading = nullptr;
    QCheckBox* m_toggle = nullptr;
    ContextHelpPanel* m_page_help = nullptr;
};

} // namespace norvale
