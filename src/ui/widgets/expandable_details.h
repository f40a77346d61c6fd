#pragma once

#include <QFrame>
#include <QList>

class QPushButton;
class QVBoxLayout;

namespace norvale {

// A disclosure: a checkable button (object name "compactDisclosure") above a body that starts hidden and
// shows while the button is checked. Pages add further widgets through body_layout().
class ExpandableDetails final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpandableDetails)

public:
    ExpandableDetails(const QString& title, const QList<QWidget*>& widgets, QWidget* parent = nullptr);

    QPushButton* toggle() const { return m_toggle; }
    QWidget* body() const { return m_body; }
    QVBoxLayout* body_layout() const { return m_body_layout; }

private:
    QPushButton* m_toggle;
    QWidget* m_body;
    QVBoxLayout* m_body_layout;
};

ExpandableDetails* build_expandable_details(const QString& title, const QList<QWidget*>& widgets,
                                            QWidget* parent = nullptr);

} // namespace norvale
