#pragma once

#include <QWidget>

namespace norvale {

// Stands in the page stack for a workflow page that this build does not have yet.
class PlaceholderPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlaceholderPage)

public:
    PlaceholderPage(const QString& title, const QString& accent, QWidget* parent = nullptr);
};

} // namespace norvale
