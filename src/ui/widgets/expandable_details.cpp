/*
 * Builds the disclosure frame: a checkable toggle above a body widget that holds the given
 * widgets. The body's visibility is wired to the toggle's checked state. build_expandable_details
 * only wraps the constructor.
 */
#include "ui/widgets/expandable_details.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace norvale {

ExpandableDetails::ExpandableDetails(const QString& title, const QList<QWidget*>& widgets, QWidget* parent)
    : QFrame(parent)
    , m_toggle(new QPushButton(title, this))
    , m_body(new QWidget(this))
    , m_body_layout(new QVBoxLayout(m_body)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    m_toggle->setObjectName(u"compactDisclosure"_s);
    m_toggle->setProperty("role", u"secondary"_s);
    m_toggle->setAccessibleName(title);
    m_toggle->setCheckable(true);
    // AlignLeft keeps the toggle at its own width instead of stretching it across the frame.
    layout->addWidget(m_toggle, 0, Qt::AlignLeft);

    m_body_layout->setContentsMargins(0, 0, 0, 0);
    m_body_layout->setSpacing(6);
    for (QWidget* widget : widgets) {
        m_body_layout->addWidget(widget);
    }
    // Starts hidden to match the unchecked toggle; the connection below keeps the two in step from
    // then on.
    m_body->setVisible(false);
    layout->addWidget(m_body);

    connect(m_toggle, &QPushButton::toggled, m_body, &QWidget::setVisible);
}

ExpandableDetails* build_expandable_details(const QString& title, const QList<QWidget*>& widgets,
                                            QWidget* parent) {
    return new ExpandableDetails(title, widgets, parent);
}

} // namespace norvale
