/*
 * A collapsible "More recent activity" section holding three lists: recent packages, profiles and
 * package records. The lists sit in a wrapping layout and stay hidden until the toggle is checked.
 * fill rebuilds each list from its paths and can add an outcome suffix to packages. Activating an
 * item emits path_activated with the list and the item's stored path. "View all" buttons exist
 * only on the profiles and records panels.
 */
#include "ui/home/home_recent_activity.h"

#include "ui/theme/glyphs.h"
#include "ui/theme/theme.h"
#include "ui/widgets/wrapping_layout.h"
#include "workflows/home_display_names.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

void fill_list(QListWidget* list, const QStringList& paths, const QString& empty_text,
               const std::function<QString(const QString&)>& suffix) {
    list->clear();
    for (const QString& path : paths) {
        // Paths that no longer exist on disk are skipped, so a list can be shorter than its
        // history.
        if (!QFileInfo::exists(path)) {
            continue;
        }
        // The visible text is the friendly name plus any suffix. The full path goes into the tool
        // tip and into Qt::UserRole, where activation reads it.
        auto* item = new QListWidgetItem(home_friendly_name(path) + suffix(path), list);
        item->setToolTip(path);
        item->setData(Qt::UserRole, path);
    }
    if (list->count() == 0) {
        // The placeholder has no flags and no stored path, so it cannot be selected and activating
        // it emits nothing.
        auto* item = new QListWidgetItem(empty_text, list);
        item->setFlags(Qt::NoItemFlags);
    }
}

} // namespace

HomeRecentActivity::HomeRecentActivity(QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"homeRecentActivity"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    m_toggle = new QToolButton(this);
    m_toggle->setObjectName(u"homeRecentActivityToggle"_s);
    m_toggle->setText(u"More recent activity"_s);
    m_toggle->setCheckable(true);
    m_toggle->setChecked(false);
    m_toggle->setArrowType(Qt::RightArrow);
    m_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toggle->setAccessibleName(u"More recent activity"_s);
    m_toggle->setAccessibleDescription(u"Show or hide recent packages, profiles, and saved records."_s);
    m_toggle->setMinimumHeight(32);
    m_toggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(m_toggle);

    m_content = new QWidget(this);
    m_content->setObjectName(u"homeRecentActivityContent"_s);
    auto* flow = new WrappingLayout(m_content, 8);
    flow->addWidget(build_panel(u"Recent Packages"_s, u"status"_s, List::Packages, false));
    flow->addWidget(build_panel(u"Recent Profiles"_s, u"profiles"_s, List::Profiles, true));
    flow->addWidget(build_panel(u"Recent Package Records"_s, u"manifest"_s, List::Records, true));
    // The content starts hidden, matching the unchecked toggle and its right-pointing arrow.
    m_content->setVisible(false);
    layout->addWidget(m_content);

    connect(m_toggle, &QToolButton::toggled, this, [this](bool open) {
        m_toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        m_content->setVisible(open);
    });
}

QWidget* HomeRecentActivity::build_panel(const QString& title, const QString& glyph, List which,
                                         bool view_all) {
    auto* panel = new QFrame(m_content);
    panel->setObjectName(u"activityPanel"_s);
    panel->setMinimumWidth(210);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(6);

    auto* header = new QHBoxLayout();
    header->setSpacing(6);
    auto* icon = new QLabel(panel);
    icon->setPixmap(make_glyph_pixmap(glyph, QColor(THEME.activity_glyph), 14));
    header->addWidget(icon);
    auto* title_label = new QLabel(title, panel);
    title_label->setObjectName(u"activityTitle"_s);
    header->addWidget(title_label, 1);
    // The Packages panel passes false, so in practice the button's handler only ever sees Profiles
    // or Records. Anything that is not Profiles emits the records signal.
    if (view_all) {
        auto* button = new QPushButton(u"View all"_s, panel);
        button->setObjectName(u"activityLinkButton"_s);
        button->setProperty("role", u"secondary"_s);
        button->setAccessibleName(u"View all "_s + title.toLower());
        header->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, which] {
            if (which == List::Profiles) {
                emit view_all_profiles_requested();
            } else {
                emit view_all_records_requested();
            }
        });
    }
    layout->addLayout(header);

    auto* list = new QListWidget(panel);
    list->setObjectName(u"recentList"_s);
    list->setAccessibleName(title);
    list->setMinimumHeight(58);
    list->setMaximumHeight(112);
    list->setWordWrap(true);
    list->setTextElideMode(Qt::ElideNone);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(list);
    // Each list is stored at its List enum value as an index, and list() reads the same slot back.
    m_lists[static_cast<int>(which)] = list;
    connect(list, &QListWidget::itemActivated, this, [this, which](QListWidgetItem* item) {
        const QString path = item->data(Qt::UserRole).toString();
        // Items without a stored path, such as the empty-state placeholder, are ignored.
        if (!path.isEmpty()) {
            emit path_activated(which, path);
        }
    });
    return panel;
}

QListWidget* HomeRecentActivity::list(List which) const {
    return m_lists[static_cast<int>(which)];
}

void HomeRecentActivity::fill(const QStringList& packages, const QStringList& profiles,
                              const QStringList& records,
                              const std::function<QString(const QString&)>& package_outcome) {
    fill_list(list(List::Packages), packages, u"No recent packages yet. Checked items appear here."_s,
              [&package_outcome](const QString& path) {
                  const QString outcome = package_outcome(path);
                  // An outcome text T becomes "   [T]" after the package name. An empty outcome
                  // adds nothing.
                  return outcome.isEmpty() ? QString() : u"   ["_s + outcome + u']';
              });
    const auto no_suffix = [](const QString&) {
        return QString();
    };
    fill_list(list(List::Profiles), profiles,
              u"No recent profiles yet. Start with a starter template or create a profile."_s, no_suffix);
    fill_list(list(List::Records), records, u"No recent package records yet. Saved records appear here."_s,
              no_suffix);
}

} // namespace norvale
