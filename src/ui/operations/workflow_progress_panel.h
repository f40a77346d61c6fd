#pragma once

#include "workflows/progress_rate.h"
#include "workflows/workflow_progress.h"

#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <optional>

class QFrame;
class QLabel;
class QProgressBar;
class QWidget;

namespace norvale {

inline const QString CHECK_PROGRESS_OWNER = QStringLiteral("check");
inline const QString VERIFY_PROGRESS_OWNER = QStringLiteral("verify");
inline const QString COMPARE_PROGRESS_OWNER = QStringLiteral("compare");

// A progress range and position; the range 0 to 0 is the busy indicator.
struct ProgressValue {
    qint64 minimum = 0;
    qint64 maximum = 1;
    qint64 value = 0;

    bool operator==(const ProgressValue& other) const = default;
};

inline constexpr ProgressValue IDLE_PROGRESS{0, 1, 0};
inline constexpr ProgressValue BUSY_PROGRESS{0, 0, 0};
inline constexpr ProgressValue COMPLETE_PROGRESS{0, 100, 100};

// The window's one status text and progress, which no widget of the frame shows, and the progress
// panels of the workflow pages that do. Only the owner's panel follows the current values; every other
// panel keeps what it last showed, so each panel remembers its page between visits.
class WorkflowProgressPanels final {
public:
    WorkflowProgressPanels() = default;
    WorkflowProgressPanels(const WorkflowProgressPanels&) = delete;
    WorkflowProgressPanels& operator=(const WorkflowProgressPanels&) = delete;

    // The Compare page's mode name ("Live Folders" or "Saved Versions") that prefixes its status texts.
    void set_compare_mode_name_source(std::function<QString()> source) {
        m_compare_mode_name = std::move(source);
    }

    // Builds "<owner>ProgressPanel" with its status label and bar and registers the pair under `owner`.
    QFrame* build_panel(const QString& owner, QWidget* parent);
    QLabel* status_label(const QString& owner) const;
    QProgressBar* progress_bar(const QString& owner) const;

    const QString& status_text() const { return m_status; }
    ProgressValue progress() const { return m_progress; }
    const std::optional<QString>& owner() const { return m_owner; }
    const std::optional<QString>& stage_key() const { return m_stage_key; }

    // Hands the panel to `owner` (absent: nobody) without touching any value.
    void set_owner(const std::optional<QString>& owner) { m_owner = owner; }
    // Hands the panel to `owner` and takes the current status and progress from its panel, if it has one.
    void take_owner_panel(const std::optional<QString>& owner);

    // Sets the status text (Compare-prefixed while the Compare page owns it) and mirrors it, with the
    // progress, into the owner's panel.
    void set_status(const QString& text);
    // Sets the progress without mirroring; it reaches the panel with the next status text.
    void set_progress(ProgressValue progress) { m_progress = progress; }
    // Applies a worker's progress payload: bar range and position (by bytes where the stage counts
    // them), then the status text, which for such a stage adds the bytes, the rate and the time left.
    void apply(const WorkflowProgress& payload);
    // The same for a loosely typed payload: a WorkflowProgress or a key-value map; anything else is ignored.
    void apply(const QVariant& payload);
    // Clears the stage and sets range 0 to 1, value 0; mirrored.
    void reset();
    // Clears the stage and sets range 0 to 100, value 100; mirrored.
    void mark_complete();
    // Copies the progress (and the status text when asked) into the owner's panel.
    void sync_owned(bool include_status = false);

private:
    struct Panel {
        QPointer<QLabel> status;
        QPointer<QProgressBar> bar;
    };

    const Panel* owned_panel() const;
    void clear_stage();

    std::map<QString, Panel> m_panels;
    std::optional<QString> m_owner;
    QString m_status = QStringLiteral("Idle");
    ProgressValue m_progress = IDLE_PROGRESS;
    std::optional<QString> m_stage_key;
    qint64 m_high_water_mark = 0;
    ProgressRate m_rate;
    std::function<QString()> m_compare_mode_name;
};

} // namespace norvale
