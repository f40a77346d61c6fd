#pragma once

#include <QFrame>

class QAction;
class QLabel;
class QPushButton;

namespace norvale {

// "Save Reports & Records": the save buttons of a completed check and the "More exports" menu. It only
// asks; the page's exports do the saving.
class CheckExportsCard final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CheckExportsCard)

public:
    explicit CheckExportsCard(QWidget* parent = nullptr);

    QLabel* intro() const { return m_intro; }
    QPushButton* csv_button() const { return m_save_csv_button; }
    QPushButton* pdf_button() const { return m_save_pdf_button; }
    QPushButton* record_button() const { return m_save_record_button; }
    QPushButton* html_button() const { return m_save_html_button; }
    QAction* inventory_action() const { return m_inventory_action; }
    QAction* checksums_action() const { return m_checksums_action; }

signals:
    void save_csv_requested();
    void save_pdf_requested();
    void save_record_requested();
    void save_html_requested();
    void save_inventory_requested();
    void save_checksums_requested();

private:
    QLabel* m_intro = nullptr;
    QPushButton* m_save_csv_button = nullptr;
    QPushButton* m_save_pdf_button = nullptr;
    QPushButton* m_save_record_button = nullptr;
    QPushButton* m_save_html_button = nullptr;
    QPushButton* m_more_exports_button = nullptr;
    QAction* m_inventory_action = nullptr;
    QAction* m_checksums_action = nullptr;
};

} // namespace norvale
