#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace norvale {

// The read-only details of one retained Check outcome. Created once and re-used; it never blocks the window.
class HomeResultDetailsDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HomeResultDetailsDialog)

public:
    explicit HomeResultDetailsDialog(QWidget* parent = nullptr);

    void set_details(const QString& details);
    QPushButton* close_button() const { return m_close; }

private:
    QLabel* m_details = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace norvale
