/*
 * Keeps one status text and one progress value and mirrors them into per-page panels, each a label
 * and a bar built and registered under an owner name. Worker payloads come in through apply, typed
 * or as a key-value map converted field by field. apply turns a payload into a bar range and
 * position, using a per-stage high-water mark, and into a status text that set_status prefixes
 * while Compare owns the panel. sync_owned writes only the current owner's panel, which set_owner
 * or take_owner_panel choose. Widgets are held through QPointer, so a destroyed label or bar is
 * skipped rather than written.
 */
#include "ui/operations/workflow_progress_panel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVariantMap>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// Widened to qint64 so that comparing it with 64-bit totals cannot overflow.
constexpr qint64 kBarLimit = std::numeric_limits<int>::max();

// A bar holds int positions; totals beyond that (bytes of huge files) are scaled down together.
void show_progress(QProgressBar* bar, const ProgressValue& progress) {
    // The +1 keeps the scaled maximum within int. For example, a maximum of 5,000,000,000 gives
    // 5,000,000,000 / 2,147,483,647 = 2, plus 1 is 3, so the bar shows 1,666,666,666. Minimum and
    // value share the divisor, so their proportion is kept.
    const qint64 divisor = progress.maximum > kBarLimit ? progress.maximum / kBarLimit + 1 : 1;
    bar->setRange(static_cast<int>(progress.minimum / divisor), static_cast<int>(progress.maximum / divisor));
    bar->setValue(static_cast<int>(progress.value / divisor));
}

// A missing key or any value that does not convert to a 64-bit integer yields 0, and negative
// numbers are clamped to 0.
qint64 whole_number(const QVariant& value) {
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    return ok ? std::max<qint64>(number, 0) : 0;
}

} // namespace

// Names derive from owner, so "check" gives checkProgressPanel, checkProgressStatus and
// checkProgressBar. The range 0 to 1 with value 0 matches IDLE_PROGRESS.
QFrame* WorkflowProgressPanels::build_panel(const QString& owner, QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(owner + u"ProgressPanel"_s);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(6);
    auto* status = new QLabel(u"Idle"_s, panel);
    status->setObjectName(owner + u"ProgressStatus"_s);
    status->setWordWrap(true);
    auto* bar = new QProgressBar(panel);
    bar->setObjectName(owner + u"ProgressBar"_s);
    bar->setRange(0, 1);
    bar->setValue(0);
    layout->addWidget(status, 1);
    layout->addWidget(bar, 1);
    // Building again for the same owner replaces the registered pair; the earlier widgets stay
    // with their parent.
    m_panels[owner] = Panel{status, bar};
    return panel;
}

QLabel* WorkflowProgressPanels::status_label(const QString& owner) const {
    const auto found = m_panels.find(owner);
    // Returns nullptr for an unknown owner, and also for a registered label that has since been
    // destroyed, through the QPointer.
    return found == m_panels.end() ? nullptr : found->second.status.data();
}

QProgressBar* WorkflowProgressPanels::progress_bar(const QString& owner) const {
    const auto found = m_panels.find(owner);
    return found == m_panels.end() ? nullptr : found->second.bar.data();
}

// Returns nullptr when nobody owns the panel or when the owner never built one.
const WorkflowProgressPanels::Panel* WorkflowProgressPanels::owned_panel() const {
    if (!m_owner) {
        return nullptr;
    }
    const auto found = m_panels.find(*m_owner);
    return found == m_panels.end() ? nullptr : &found->second;
}

// This is the reverse of sync_owned: the owner's widgets are the source. The owner changes even
// when it has no panel, and the shared values are then left as they were.
void WorkflowProgressPanels::take_owner_panel(const std::optional<QString>& owner) {
    m_owner = owner;
    const Panel* panel = owned_panel();
    if (!panel) {
        return;
    }
    if (panel->status) {
        m_status = panel->status->text();
    }
    if (panel->bar) {
        m_progress = ProgressValue{panel->bar->minimum(), panel->bar->maximum(), panel->bar->value()};
    }
}

void WorkflowProgressPanels::set_status(const QString& text) {
    QString status = text;
    if (m_owner == COMPARE_PROGRESS_OWNER && m_compare_mode_name) {
        // Texts read back from the panel already carry the prefix; never add it twice.
        const QString prefix = m_compare_mode_name() + u": "_s;
        if (!status.startsWith(prefix)) {
            status.prepend(prefix);
        }
    }
    m_status = status;
    sync_owned(true);
}

// Progress is always written, but the status only on request, so reset and mark_complete leave the
// label's text alone.
void WorkflowProgressPanels::sync_owned(bool include_status) {
    const Panel* panel = owned_panel();
    if (!panel) {
        return;
    }
    if (include_status && panel->status) {
        panel->status->setText(m_status);
    }
    if (panel->bar) {
        show_progress(panel->bar, m_progress);
    }
}

void WorkflowProgressPanels::clear_stage() {
    // With the key forgotten, the next payload counts as a new stage whatever its key.
    m_stage_key.reset();
    m_high_water_mark = 0;
    m_rate.reset();
}

void WorkflowProgressPanels::reset() {
    clear_stage();
    m_progress = IDLE_PROGRESS;
    sync_owned();
}

void WorkflowProgressPanels::mark_complete() {
    clear_stage();
    m_progress = COMPLETE_PROGRESS;
    sync_owned();
}

void WorkflowProgressPanels::apply(const WorkflowProgress& payload) {
    // An empty key or label falls back to a generic "working" stage.
    const QString key = payload.stage_key.isEmpty() ? u"working"_s : payload.stage_key;
    const QString label = payload.stage_label.isEmpty() ? u"Working"_s : payload.stage_label;
    // A stage that counts bytes moves by bytes, so that a few large files do not hold the bar still.
    const bool by_bytes = payload.counts_bytes();
    const qint64 current = std::max<qint64>(by_bytes ? payload.bytes_done : payload.current, 0);
    const qint64 total = std::max<qint64>(by_bytes ? payload.bytes_total : payload.total, 0);

    // An absent stage key differs from every key, so the first payload after clear_stage restarts
    // the high-water mark.
    if (m_stage_key != key) {
        m_stage_key = key;
        m_high_water_mark = 0;
    }
    // A determinate stage with nothing to do shows a full bar, 0 to 1 with value 1.
    if (payload.determinate && total == 0) {
        m_progress = ProgressValue{0, 1, 1};
        m_high_water_mark = 1;
    } else if (payload.determinate) {
        // Within one stage the bar never moves backwards, and never past the end.
        const qint64 value = std::min(std::max(std::min(current, total), m_high_water_mark), total);
        m_high_water_mark = value;
        m_progress = ProgressValue{0, total, value};
    } else {
        // The range 0 to 0 is the busy indicator; the previous value is kept so it is available
        // later.
        m_progress = ProgressValue{0, 0, m_progress.value};
    }
    // The rate sees every payload, indeterminate ones included, before the byte text is built from
    // it.
    m_rate.observe(payload);
    // Label "Hashing" with no detail gives "Hashing..."; any byte text is appended after " | ".
    QString status = payload.detail.isEmpty() ? label + u"..."_s : payload.detail;
    if (const QString bytes = byte_progress_text(payload, m_rate); !bytes.isEmpty()) {
        status += u" | "_s + bytes;
    }
    set_status(status);
}

void WorkflowProgressPanels::apply(const QVariant& payload) {
    if (payload.metaType() == QMetaType::fromType<WorkflowProgress>()) {
        apply(payload.value<WorkflowProgress>());
        return;
    }
    // A hash is accepted too and converted with toMap; every other type leaves all state
    // unchanged.
    if (payload.typeId() != QMetaType::QVariantMap && payload.typeId() != QMetaType::QVariantHash) {
        return;
    }
    const QVariantMap map = payload.toMap();
    // Non-string values count as empty, and apply then substitutes its defaults.
    const auto text = [&map](const char* key) {
        const QVariant value = map.value(QString::fromLatin1(key));
        return value.typeId() == QMetaType::QString ? value.toString() : QString();
    };
    WorkflowProgress progress;
    progress.stage_key = text("stage_key");
    progress.stage_label = text("stage_label");
    progress.detail = text("detail");
    // A missing determinate key reads as false, so the payload shows the busy indicator.
    progress.determinate = map.value(u"determinate"_s).toBool();
    progress.current = whole_number(map.value(u"current"_s));
    progress.total = whole_number(map.value(u"total"_s));
    progress.bytes_done = whole_number(map.value(u"bytes_done"_s));
    progress.bytes_total = whole_number(map.value(u"bytes_total"_s));
    apply(progress);
}

} // namespace norvale
