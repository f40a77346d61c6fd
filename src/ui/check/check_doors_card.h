#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace norvale {

// "Verify / Compare": the doors from a check to the Verify and Compare pages.
class CheckDoorsCard final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CheckDoorsCard)

public:
    explicit CheckDoorsCard(QWidget* parent = nullptr);

    QLabel* intro() const { return m_intro; }
    QPushButton* verify_button() const { return m_open_verify_button; }
    QPushButton* compare_button() const { return m_open_compare_button; }

signals:
    void verify_requested();
    void compare_requested();

private:
    QLabel* m_intro = nullptr;
    QPushButton* m_open_verify_button = nullptr;
    QPushButton* m_open_compare_button = nullptr;
};

} // namespace norvale
