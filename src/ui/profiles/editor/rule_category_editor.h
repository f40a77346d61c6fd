#pragma once

#include "profiles/profile_model.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;

namespace norvale {

// One category of the profile editor's rules area: the page of its controls, which reads and writes that
// category's part of a ProfileRules value. The editor shows one category at a time.
class RuleCategoryEditor : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RuleCategoryEditor)

public:
    ~RuleCategoryEditor() override;

    // Fills the controls from this category's rules; an absent rule shows its defaults, switched off.
    virtual void load(const ProfileRules& rules) = 0;
    // Writes this category's rules as entered, unchecked: lists as typed, sizes in bytes. Never throws.
    virtual void write_draft(ProfileRules& rules) const = 0;
    // Writes this category's checked rules. Throws ProfileValidationError with the message the user sees.
    virtual void write(ProfileRules& rules) const = 0;
    // The section summary ("Configured: ...") of this category's rules in `rules`.
    virtual QString summary_text(const ProfileRules& rules) const = 0;

    // Inputs that depend on a check box are enabled only while it is checked.
    virtual void refresh_enabled_states() {}
    // The previews that follow the values.
    virtual void refresh_previews() {}
    // Gives the number inputs (and other inputs of fixed width) their widths; once, after construction.
    virtual void fix_input_widths();
    // Shows or hides the guidance notes of the page.
    void set_show_guidance(bool enabled);

signals:
    // A control changed its value, also while the editor fills them.
    void changed();
    // The page's content changed its height (a list, a disclosure, a preview).
    void refit_requested();

protected:
    explicit RuleCategoryEditor(const QString& object_name, QWidget* parent = nullptr);

    // The parts of a summary joined with "; ", or "Off" when there are none.
    static QString join_or_off(const QStringList& parts);
    // A guidance note: hidden with the guidance.
    QLabel* make_guidance_label(const QString& text);
    // A disclosure section whose toggling refits the page.
    QWidget* make_refitting_disclosure(const QString& text, const QString& object_name, QWidget* body);
    // Emits changed() for every change of the page's check boxes, number and text inputs, unit selectors
    // and lists, and refit_requested() for every change of a list; once, after the controls are built.
    void connect_change_signals();

private:
    QList<QLabel*> m_guidance_labels;
};

} // namespace norvale
