#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QListWidget;
class QToolButton;

namespace norvale {

// The "More recent activity" disclosure: recent folders, profiles and saved records that still exist.
class HomeRecentActivity final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HomeRecentActivity)

public:
    enum class List { Packages, Profiles, Records };

    explicit HomeRecentActivity(QWidget* parent = nullptr);

    // Shows the existing paths of each list in order; `package_outcome` gives the outcome recorded for a
    // folder since start, or empty.
    void fill(const QStringList& packages, const QStringList& profiles, const QStringList& records,
              const std::function<QString(const QString&)>& package_outcome);

    QToolButton* toggle() const { return m_toggle; }
    QWidget* content() const { return m_content; }
    QListWidget* list(List which) const;

signals:
    // An entry was activated (double click or Enter): its full path.
    void path_activated(norvale::HomeRecentActivity::List list, const QString& path);
    void view_all_profiles_requested();
    void view_all_records_requested();

private:
    QWidget* build_panel(const QString& title, const QString& glyph, List which, bool view_all);

    QToolButton* m_toggle = nullptr;
    QWidget* m_content = nullptr;
    QListWidget* m_lists[3] = {nullptr, nullptr, nullptr};
};

} // namespace norvale
