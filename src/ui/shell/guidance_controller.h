#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QAbstractButton;
class QCheckBox;
class QWidget;

namespace norvale {

// The window's guidance state: the stored "show guidance" preference, the optional introductory texts that
// follow it and the "Show guidance" check boxes that change it. GUI thread only.
class GuidanceController final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GuidanceController)

public:
    explicit GuidanceController(QObject* parent = nullptr);

    // Reads the stored preference. When that fails, guidance is on, the failure is logged
    // (`guidance_preference_load_failed`) and its message returned for the window to show once it is up.
    std::optional<QString> load();

    bool enabled() const { return m_enabled; }

    // Marks the widget (property `optionalGuidance`), remembers it and shows it only while guidance is on.
    void register_optional_guidance(QWidget* widget);
    QList<QWidget*> optional_guidance_widgets() const;

    // Puts a "Show guidance" box in the current state and lets it change the preference.
    void register_toggle(QAbstractButton* toggle);

    // Stores and applies a new preference: saves it, shows or hides the optional texts and sets the other
    // boxes without signalling. When saving fails nothing changes, `source` springs back without signalling,
    // `save_failed` carries the message for the error dialog, and the result is false.
    bool set_enabled(bool enabled, QAbstractButton* source = nullptr);

signals:
    // After a stored change: the window re-applies what depends on guidance (result messages, status line).
    void guidance_changed(bool enabled);
    // "Guidance preference could not be saved. {message}"
    void save_failed(const QString& message);

private:
    void apply_visibility();

    bool m_enabled = true;
    QList<QPointer<QWidget>> m_widgets;
    QList<QPointer<QAbstractButton>> m_toggles;
};

// The "Show guidance" check box of a workflow page (object names `checkGuidanceToggle`,
// `verifyGuidanceToggle`, `compareGuidanceToggle`).
QCheckBox* make_guidance_toggle(const QString& object_name, QWidget* parent = nullptr);

// What the error dialog says when the preference could not be read at start.
QString guidance_load_failure_message(const QString& error);

} // namespace norvale
