#pragma once

#include "core/scan_model.h"
#include "support/utc_time.h"

#include <QString>

#include <functional>
#include <optional>

namespace norvale {

// Returns true when the caller wants a long operation to stop. Called only from the thread
// doing the work; whatever it reads must be safe to read from there.
using CancelCheck = std::function<bool()>;

// Turns the folder under `root_path` into an inventory. File-system problems become issues in
// the inventory; the only error raised is ScanCancelledError.
ScanInventory scan_folder(const QString& root_path, const CancelCheck& cancel_check = {});

// Subcode of a failed operating-system call from its C error number and/or Windows error code.
ScanIssueSubcode classify_os_error_subcode(std::optional<int> c_error_number,
                                           std::optional<long> windows_error_code = std::nullopt);

// A file-system time stamp (seconds since the epoch) as UTC microseconds, rounded to the
// nearest microsecond.
UtcMicros utc_from_timestamp(double seconds);

} // namespace norvale
