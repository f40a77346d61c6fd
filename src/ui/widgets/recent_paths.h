#pragma once

#include <QStringList>

class QLineEdit;

namespace norvale {

class RecentHistoryStore;

// Which of the recent history's lists a path field offers.
enum class RecentPathKind {
    Folders,      // the recent package folders
    SavedRecords, // the recent saved records
};

// Offers the recent folders or saved records in a path field: typing completes from them (any part of a
// path matches), and a button at the field's end lists them all; choosing one puts it into the field. Both
// follow the history as it changes and stay away while the list is empty.
void offer_recent_paths(QLineEdit* field, RecentHistoryStore& history, RecentPathKind kind);

// The paths the field offers now, newest first; empty for a field that offers none.
QStringList offered_recent_paths(const QLineEdit* field);

} // namespace norvale
