#pragma once

#include <QList>
#include <QWidget>

class QFrame;
class QPushButton;
class QToolButton;

namespace norvale {

// The "Getting Started" disclosure: introductory guidance that the user can open, close or dismiss.
class HomeGettingStarted final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HomeGettingStarted)

public:
    explicit HomeGettingStarted(QWidget* parent = nullptr);

    // Closed, with the tool tip that fits whether the guidance was dismissed before.
    void initialise(bool dismissed);
    void set_open(bool open);
    bool is_open() const;

    QToolButton* toggle() const { return m_toggle; }
    QFrame* panel() const { return m_panel; }
    QPushButton* dismiss_button() const { return m_dismiss; }
    // The introduction and the steps, which follow the guidance setting.
    const QList<QWidget*>& optional_guidance() const { return m_guidance; }

signals:
    void dismissed();

private:
    QToolButton* m_toggle = nullptr;
    QFrame* m_panel = nullptr;
    QPushButton* m_dismiss = nullptr;
    QList<QWidget*> m_guidance;
};

} // namespace norvale
