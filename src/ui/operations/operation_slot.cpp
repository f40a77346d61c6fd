/*
 * Names operation kinds and terminal states as lowercase strings, and makes a slot's own two
 * changes: dropping its parked outcome and numbering a new run.
 */
#include "ui/operations/operation_slot.h"

using namespace Qt::StringLiterals;

namespace norvale {

QString to_string(OperationKind kind) {
    switch (kind) {
    case OperationKind::Check:
        return u"check"_s;
    case OperationKind::Verification:
        return u"verification"_s;
    case OperationKind::Comparison:
        return u"comparison"_s;
    case OperationKind::PdfExport:
        return u"pdf_export"_s;
    case OperationKind::RecordExport:
        return u"record_export"_s;
    }
    // Reached only for a value outside the enumerators, giving an empty string.
    return {};
}

QString to_string(TerminalState state) {
    switch (state) {
    case TerminalState::Unknown:
        return u"unknown"_s;
    case TerminalState::Completed:
        return u"completed"_s;
    case TerminalState::Cancelled:
        return u"cancelled"_s;
    case TerminalState::Failed:
        return u"failed"_s;
    }
    return {};
}

void OperationSlot::clear_pending_outcome() {
    m_pending_result.reset();
    m_pending_error.reset();
    m_cancelled_mark = false;
}

quint64 OperationSlot::_next_run_id() {
    ++m_run_counter;
    // The new id becomes the active run and equals the earlier upcoming_run_id: with the counter
    // at 2, receivers bound to 3 serve run 3.
    m_active_run_id = m_run_counter;
    return m_run_counter;
}

} // namespace norvale
