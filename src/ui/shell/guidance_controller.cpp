/*
 * Keeps one stored on/off guidance preference in step with every registered optional text and
 * every registered toggle. load reads the preference once at start, and each registration applies
 * the current value at once. set_enabled saves first and only then changes the state, the widgets
 * and the other toggles. Widgets and toggles are held through QPointer, so deleted ones are
 * skipped rather than removed from the lists.
 */
#include "ui/shell/guidance_controller.h"

#include "diagnostics/log.h"
#include "workflows/user_settings.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QSignalBlocker>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace norvale {

GuidanceController::GuidanceController(QObject* parent)
    : QObject(parent) {}

std::optional<QString> GuidanceController::load() {
    try {
        m_enabled = load_show_guidance_text();
        apply_visibility();
        return std::nullopt;
    } catch (const Error& error) {
        m_enabled = true;
        apply_visibility();
        log_exception(u"Unable to load guidance preference"_s, u"guidance_preference_load_failed"_s);
        return error.message();
    }
}

void GuidanceController::register_optional_guidance(QWidget* widget) {
    if (widget == nullptr) {
        return;
    }
    widget->setProperty("optionalGuidance", true);
    // Registering the same widget twice keeps one entry but still re-applies its visibility.
    if (!m_widgets.contains(widget)) {
        m_widgets << widget;
    }
    widget->setVisible(m_enabled);
}

QList<QWidget*> GuidanceController::optional_guidance_widgets() const {
    QList<QWidget*> widgets;
    // Deleted widgets leave null pointers in the list; only live ones are returned.
    for (const QPointer<QWidget>& widget : m_widgets) {
        if (widget) {
            widgets << widget.data();
        }
    }
    return widgets;
}

void GuidanceController::register_toggle(QAbstractButton* toggle) {
    // A repeated toggle is ignored entirely, so it never gets a second toggled connection, which
    // would save twice per click.
    if (toggle == nullptr || m_toggles.contains(toggle)) {
        return;
    }
    m_toggles << toggle;
    {
        // The signal is blocked so that setting the box to the stored value does not fire toggled
        // and save it again.
        const QSignalBlocker blocker(toggle);
        toggle->setChecked(m_enabled);
    }
    connect(toggle, &QAbstractButton::toggled, this,
            [this, toggle](bool checked) { set_enabled(checked, toggle); });
}

bool GuidanceController::set_enabled(bool enabled, QAbstractButton* source) {
    try {
        // Saving comes first, so a failed save leaves m_enabled, the widgets and the other boxes
        // as they were.
        save_show_guidance_text(enabled);
    } catch (const Error& error) {
        if (source) {
            const QSignalBlocker blocker(source);
            // The click has already flipped the box; flipping it back with signals blocked keeps
            // set_enabled from running again.
            source->setChecked(!enabled);
        }
        emit save_failed(u"Guidance preference could not be saved. "_s + error.message());
        return false;
    }
    m_enabled = enabled;
    apply_visibility();
    for (const QPointer<QAbstractButton>& toggle : std::as_const(m_toggles)) {
        // The source is skipped because it already shows the new state.
        if (toggle && toggle != source) {
            const QSignalBlocker blocker(toggle.data());
            toggle->setChecked(enabled);
        }
    }
    emit guidance_changed(enabled);
    return true;
}

void GuidanceController::apply_visibility() {
    for (const QPointer<QWidget>& widget : std::as_const(m_widgets)) {
        if (widget) {
            widget->setVisible(m_enabled);
        }
    }
}

QCheckBox* make_guidance_toggle(const QString& object_name, QWidget* parent) {
    auto* toggle = new QCheckBox(u"Show guidance"_s, parent);
    toggle->setObjectName(object_name);
    toggle->setAccessibleName(u"Show guidance text"_s);
    toggle->setToolTip(u"Show or hide optional introductory guidance across the application."_s);
    return toggle;
}

QString guidance_load_failure_message(const QString& error) {
    return u"Guidance preference could not be loaded; guidance is on for this session. "_s + error;
}

} // namespace norvale
