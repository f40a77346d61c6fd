#pragma once

#include "workflows/recent_history.h"

#include <QString>

#include <functional>

class QLineEdit;

namespace norvale {

class PageContext;

// How the Compare inputs ask for a path: the page supplies the dialog and the picker history, so the input
// panels need neither.
struct ComparePathPicker {
    // Opens the picker at the place remembered for `category` (else near `current` or `peer`); the chosen
    // path, empty when the user cancelled.
    std::function<QString(PickerCategory category, const QString& caption, const QString& current,
                          const QString& peer)>
        choose;
    // Remembers `path` as the place the next picker of `category` starts from.
    std::function<void(PickerCategory category, const QString& path)> remember;
    // Offers the recent paths of the picker's kind in a field (absent: none offered).
    std::function<void(QLineEdit* field)> offer_recent;
};

// A path field's text as a path: without the blanks around it.
QString path_field_text(const QLineEdit* field);

// Asks for the path of `field` when it is empty (starting near `peer`'s path, when given) and remembers
// the choice; false when the user cancelled.
bool fill_if_empty(const ComparePathPicker& picker, QLineEdit* field, PickerCategory category,
                   const QString& caption, const QLineEdit* peer);

// Folders for the Live Folders form, from the folder picker.
ComparePathPicker compare_folder_picker(PageContext& context);
// Saved records for the Saved Versions form, from the open-file picker.
ComparePathPicker compare_record_picker(PageContext& context);

} // namespace norvale
