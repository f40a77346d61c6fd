#pragma once

#include <QFrame>

class QLabel;

namespace norvale {

// A small framed metric: a word-wrapped title above a value. The `tone` property ("neutral", "added",
// "removed", "modified", "renamed") tints the card through the style sheet.
class TinyMetricCard final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TinyMetricCard)

public:
    TinyMetricCard(const QString& title, const QString& value,
                   const QString& tone = QStringLiteral("neutral"), QWidget* parent = nullptr);

    QLabel* title_label() const { return m_title; }
    QLabel* value_label() const { return m_value; }

    void set_value(const QString& value);
    QString tone() const;
    void set_tone(const QString& tone);

private:
    QLabel* m_title;
    QLabel* m_value;
};

// Builds a card (object name "tinyMetricCard"; labels "tinyMetricTitle" and "tinyMetricValue").
TinyMetricCard* build_tiny_metric_card(const QString& title, const QString& value,
                                       const QString& tone = QStringLiteral("neutral"),
                                       QWidget* parent = nullptr);

// The value label of a metric card widget: its own when it is a TinyMetricCard, else a child label named
// "tinyMetricValue"; nullptr when there is none.
QLabel* metric_card_value_label(const QWidget* card);

} // namespace norvale
