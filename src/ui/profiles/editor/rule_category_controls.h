#pragma once

#include "ui/widgets/string_list_editor.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QToolButton;
class QWidget;

namespace norvale {

// The controls the profile editor's pages are made of, made the same way everywhere.
//
// A rule page creates its factory-made controls without a parent: the page's layout adopts them, which puts
// them in the page's tab order where its layout adds them (as the editor always had them).

// Unit names with their factors in bytes, in the order the size selectors list them.
struct SizeUnit {
    const char16_t* name;
    qint64 factor;
};
inline constexpr std::array<SizeUnit, 4> SIZE_UNITS{{
    {u"B", 1},
    {u"KB", 1024},
    {u"MB", 1048576},
    {u"GB", 1073741824},
}};

// The largest value of the editor's count, size and sequence-number spin boxes.
inline constexpr int SPIN_MAXIMUM = 2000000000;

// A checkable tool button with a right (closed) or down (open) arrow that follows its state.
QToolButton* make_disclosure(const QString& text, const QString& object_name, QWidget* parent);

// A disclosure over `body`, which shows only while the disclosure is open.
struct DisclosureSection {
    QWidget* section = nullptr;
    QToolButton* toggle = nullptr;
};
DisclosureSection make_disclosure_section(const QString& text, const QString& object_name, QWidget* body);

// A wrapped plain-text note: "guidanceText" (hidden with the guidance) or "fieldHelpText".
QLabel* make_help_label(const QString& text, bool guidance, QWidget* parent);
QLabel* make_field_label(const QString& text, QWidget* parent);
QSpinBox* make_spin(const QString& object_name, int minimum, int maximum, QWidget* parent);
// B, KB, MB and GB.
QComboBox* make_unit_selector(const QString& object_name, QWidget* parent);
StringListEditor* make_list(const QString& object_name, const QString& item_label, const QString& noun,
                            const QString& hint, StringListEditor::DuplicateKey key, QWidget* parent);
// A check box whose label wraps instead of widening the dialog.
QCheckBox* make_wrapping_check_box(const QString& text, QWidget* parent);

// The fixed widths of the number inputs and unit selectors, from their size hints.
void fix_spin_width(QSpinBox* spin);
void fix_unit_selector_width(QComboBox* combo);

// Sets the value, clamped to the spin box's range; a clamp is logged with the spin box's name.
void set_spin_clamped(QSpinBox* spin, qint64 value);

// The trimmed text, or nothing when it is blank.
std::optional<QString> trimmed_or_absent(const QString& text);

// The text with its first letter in upper case ("required files" -> "Required files").
QString capitalised(const QString& text);

// The build steps of a page, logged one event each when the editor logs its construction verbosely.
class BuildStepLog {
public:
    BuildStepLog(bool verbose, std::optional<int> dialog_number)
        : m_verbose(verbose)
        , m_dialog_number(dialog_number) {}

    // "required_tab_files_list_created" is logged as "Required files list created".
    void operator()(const QString& event) const;

private:
    bool m_verbose;
    std::optional<int> m_dialog_number;
};

} // namespace norvale
