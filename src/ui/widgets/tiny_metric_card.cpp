/*
 * Builds the small framed metric card: a word-wrapped title label above a value label, both owned
 * by the card, plus a "tone" dynamic property that the style sheet reads. An empty tone becomes
 * "neutral" both at construction and in set_tone. metric_card_value_label reaches the value label
 * either of a TinyMetricCard or of any widget that holds a child label named like the card's value
 * label.
 */
#include "ui/widgets/tiny_metric_card.h"

#include "ui/theme/style_property.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace norvale {

TinyMetricCard::TinyMetricCard(const QString& title, const QString& value, const QString& tone,
                               QWidget* parent)
    : QFrame(parent)
    , m_title(new QLabel(title, this))
    , m_value(new QLabel(value, this)) {
    setObjectName(u"tinyMetricCard"_s);
    // Set plainly because the card is still being built; later changes go through
    // set_style_property in set_tone.
    setProperty("tone", tone.isEmpty() ? u"neutral"_s : tone);
    setMinimumWidth(112);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 7, 10, 7);
    layout->setSpacing(2);
    m_title->setObjectName(u"tinyMetricTitle"_s);
    // Only the title wraps; the value label keeps its text on one line.
    m_title->setWordWrap(true);
    m_value->setObjectName(u"tinyMetricValue"_s);
    layout->addWidget(m_title);
    layout->addWidget(m_value);
}

void TinyMetricCard::set_value(const QString& value) {
    m_value->setText(value);
}

QString TinyMetricCard::tone() const {
    return property("tone").toString();
}

void TinyMetricCard::set_tone(const QString& tone) {
    set_style_property(this, "tone", tone.isEmpty() ? u"neutral"_s : tone);
}

TinyMetricCard* build_tiny_metric_card(const QString& title, const QString& value, const QString& tone,
                                       QWidget* parent) {
    return new TinyMetricCard(title, value, tone, parent);
}

QLabel* metric_card_value_label(const QWidget* card) {
    if (card == nullptr) {
        return nullptr;
    }
    if (const auto* metric = qobject_cast<const TinyMetricCard*>(card)) {
        return metric->value_label();
    }
    // Fallback for cards built some other way. findChild searches all descendants and returns the
    // first label with that object name, or nullptr.
    return card->findChild<QLabel*>(u"tinyMetricValue"_s);
}

} // namespace norvale
