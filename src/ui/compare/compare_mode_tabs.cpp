/*
 * Sizes the Compare mode tab widget to exactly the height its current page needs at the widget's
 * width. A zero-interval single-shot timer merges tab changes and resizes into one fit on the next
 * event-loop turn. The fit first gives every label on the page a fixed height for the tab width.
 * It then walks the page's containers from the innermost outward, so each layout measures children
 * whose heights are already fixed. Finally it fixes the widget's own height to the page's need
 * plus the tab bar.
 */
#include "ui/compare/compare_mode_tabs.h"

#include <QLabel>
#include <QLayout>
#include <QTabBar>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// Comparing against minimumHeight first means setFixedHeight, and the geometry update it brings,
// is called only when the height actually differs, so a repeated fit leaves unchanged widgets
// alone.
void set_fixed_height_if_changed(QWidget* widget, int height) {
    if (widget->minimumHeight() != height) {
        widget->setFixedHeight(height);
    }
}

} // namespace

CompareModeTabs::CompareModeTabs(QWidget* parent)
    : QTabWidget(parent)
    , m_fit_timer(new QTimer(this)) {
    setObjectName(u"compareModeTabs"_s);
    m_fit_timer->setSingleShot(true);
    m_fit_timer->setInterval(0);
    connect(m_fit_timer, &QTimer::timeout, this, &CompareModeTabs::fit_to_current_page);
    connect(this, &QTabWidget::currentChanged, this, &CompareModeTabs::schedule_fit);
}

void CompareModeTabs::schedule_fit() {
    m_fit_timer->start();
}

void CompareModeTabs::resizeEvent(QResizeEvent* event) {
    QTabWidget::resizeEvent(event);
    schedule_fit();
}

void CompareModeTabs::fit_to_current_page() {
    QWidget* page = currentWidget();
    if (page == nullptr) {
        return;
    }
    const int tabs_width = width();

    // Each label gets the larger of one text line plus 2 and its wrapped height at the tab width
    // less 24. For example, a 600 px wide tab wraps label text at 576 px; max(1, ...) keeps the
    // width positive when the widget is narrower than 24 px.
    for (QLabel* label : page->findChildren<QLabel*>()) {
        const int height =
            std::max(label->fontMetrics().height() + 2, label->heightForWidth(std::max(1, tabs_width - 24)));
        set_fixed_height_if_changed(label, height);
    }

    // Innermost first, so every container is measured after its children got their heights.
    QList<QWidget*> containers = page->findChildren<QWidget*>();
    std::reverse(containers.begin(), containers.end());
    for (QWidget* container : containers) {
        QLayout* layout = container->layout();
        if (layout == nullptr) {
            continue;
        }
        layout->invalidate();
        const int height = layout->hasHeightForWidth()
                               ? std::max(1, layout->totalHeightForWidth(container->width()))
                               : layout->totalSizeHint().height();
        // A negative height, which an invalid size hint can report, leaves the container as it is.
        if (height >= 0 && container->minimumHeight() != height) {
            container->setFixedHeight(height);
        }
    }

    // The page's own sizeHint is the fallback when the page has no layout. A height-for-width
    // layout is measured at the tab width less 4 for the page frame.
    int natural = page->sizeHint().height();
    if (QLayout* layout = page->layout()) {
        layout->invalidate();
        natural = layout->hasHeightForWidth()
                      ? std::max(1, layout->totalHeightForWidth(std::max(1, tabs_width - 4)))
                      : layout->totalSizeHint().height();
    }
    const int needed = std::max({0, natural, page->minimumSizeHint().height()});
    // The widget is as tall as the page's need plus the tab bar's hint plus 6; e.g. a 300 px page
    // under a 28 px tab bar gives 334. Both minimum and maximum are checked because setFixedHeight
    // sets both.
    const int total = needed + tabBar()->sizeHint().height() + 6;
    if (minimumHeight() != total || maximumHeight() != total) {
        setFixedHeight(total);
    }
}

} // namespace norvale
