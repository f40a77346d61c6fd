/*
 * Keeps the window's registered widgets and actions, each with a setter closure and its LockRule,
 * and sets their enabled state whenever a lock flag changes or a refresh pass runs. A control
 * comes out enabled only when no lock it is subject to is held and its own condition holds, and
 * refresh adds the busy rule of its RunRefresh. Controls destroyed since registration are pruned
 * at the start of each pass.
 */
#include "ui/operations/control_locks.h"

#include <QAction>
#include <QWidget>

#include <algorithm>

namespace norvale {

void ControlLocks::add(QWidget* control, LockRule rule) {
    if (!control) {
        return;
    }
    // The closure holds a guarded pointer, so a control destroyed before the next prune is skipped
    // rather than touched.
    QPointer<QWidget> guarded(control);
    m_controls.push_back({control,
                          [guarded](bool enabled) {
                              if (guarded) {
                                  guarded->setEnabled(enabled);
                              }
                          },
                          std::move(rule)});
    // A control made while a lock holds (a row rebuilt mid-run) starts locked like its peers.
    if (held_by_lock(m_controls.back().rule)) {
        control->setEnabled(false);
    }
}

void ControlLocks::add(QAction* control, LockRule rule) {
    if (!control) {
        return;
    }
    QPointer<QAction> guarded(control);
    m_controls.push_back({control,
                          [guarded](bool enabled) {
                              if (guarded) {
                                  guarded->setEnabled(enabled);
                              }
                          },
                          std::move(rule)});
}

bool ControlLocks::held_by_lock(const LockRule& rule) const {
    // Only the locks the rule subscribes to count: a check_lock_only rule is not held while just
    // the background lock is engaged.
    return (rule.check_lock && m_check_locked) || (rule.background_lock && m_background_locked);
}

bool ControlLocks::unlocked_state(const LockRule& rule) const {
    // An unset condition counts as enabled.
    return !rule.condition || rule.condition();
}

void ControlLocks::prune() {
    std::erase_if(m_controls, [](const Control& control) { return control.object.isNull(); });
}

void ControlLocks::set_check_locked(bool locked) {
    m_check_locked = locked;
    // Pruning first keeps the list from growing with the controls of rebuilt rows.
    prune();
    for (const Control& control : m_controls) {
        if (control.rule.check_lock) {
            // A control covered by both locks stays disabled when one is released while the other
            // still holds.
            control.set_enabled(!held_by_lock(control.rule) && unlocked_state(control.rule));
        }
    }
}

void ControlLocks::set_background_locked(bool locked) {
    m_background_locked = locked;
    prune();
    for (const Control& control : m_controls) {
        if (control.rule.background_lock) {
            control.set_enabled(!held_by_lock(control.rule) && unlocked_state(control.rule));
        }
    }
}

void ControlLocks::refresh(bool busy) {
    prune();
    for (const Control& control : m_controls) {
        const LockRule& rule = control.rule;
        switch (rule.refresh) {
        case RunRefresh::Never:
            break;
        case RunRefresh::Always:
            control.set_enabled(!held_by_lock(rule) && unlocked_state(rule));
            break;
        case RunRefresh::DisabledWhileBusy:
            control.set_enabled(!busy && !held_by_lock(rule) && unlocked_state(rule));
            break;
        case RunRefresh::OnlyWhenIdle:
            if (!busy) {
                control.set_enabled(!held_by_lock(rule) && unlocked_state(rule));
            }
            break;
        }
    }
}

} // namespace norvale
