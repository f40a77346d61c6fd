#pragma once

#include <QPointer>

#include <functional>
#include <vector>

class QAction;
class QObject;
class QWidget;

namespace norvale {

// How `_update_run_enabled` treats a control.
enum class RunRefresh {
    Never,             // left alone
    Always,            // follows its condition (result exports, the Compare mode tabs)
    DisabledWhileBusy, // disabled while busy, else its condition (start buttons, "Use for Check")
    OnlyWhenIdle,      // its condition when not busy, left alone while busy ("Create a Copy", "Reset")
};

// Which window locks disable a control, and what enables it otherwise.
struct LockRule {
    bool check_lock = true;          // `_set_running_state(true)` disables it
    bool background_lock = true;     // `_set_background_operation_state(true)` disables it
    std::function<bool()> condition; // its own condition when unlocked; unset: simply enabled
    RunRefresh refresh = RunRefresh::Never;

    // A start button: both input fields filled.
    static LockRule start_button(std::function<bool()> condition) {
        return {true, true, std::move(condition), RunRefresh::DisabledWhileBusy};
    }
    // An input field, "Browse" or other control that is simply locked.
    static LockRule input(std::function<bool()> condition = {}) {
        return {true, true, std::move(condition), RunRefresh::Never};
    }
    // An export that needs a current result.
    static LockRule result_export(std::function<bool()> condition) {
        return {true, true, std::move(condition), RunRefresh::Always};
    }
    // Locked by a check only, left as it is by the other lock (the Check page's "Save HTML Report").
    static LockRule check_lock_only(std::function<bool()> condition) {
        return {true, false, std::move(condition), RunRefresh::Always};
    }
};

// The window's locked controls: the pages register them once, the two locks and `_update_run_enabled`
// set them. Controls that are destroyed drop out by themselves.
class ControlLocks final {
public:
    ControlLocks() = default;
    ControlLocks(const ControlLocks&) = delete;
    ControlLocks& operator=(const ControlLocks&) = delete;

    void add(QWidget* control, LockRule rule);
    void add(QAction* control, LockRule rule);

    bool check_locked() const { return m_check_locked; }
    bool background_locked() const { return m_background_locked; }

    // Engaging a lock disables its controls; releasing gives each of them back its own condition.
    // Controls the lock does not cover keep their state.
    void set_check_locked(bool locked);
    void set_background_locked(bool locked);
    // The `_update_run_enabled` pass.
    void refresh(bool busy);

private:
    struct Control {
        QPointer<QObject> object;
        std::function<void(bool)> set_enabled;
        LockRule rule;
    };

    bool held_by_lock(const LockRule& rule) const;
    bool unlocked_state(const LockRule& rule) const;
    void prune();

    std::vector<Control> m_controls;
    bool m_check_locked = false;
    bool m_background_locked = false;
};

} // namespace norvale
