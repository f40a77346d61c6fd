#pragma once

#include "ui/profiles/editor/profile_editor_dialog.h"

#include <optional>

namespace norvale {

// Every editor control on a temporary copy of a guided draft. It never saves: "Use these values" hands the
// validated values back as its result, "Cancel" leaves the draft as it was.
class AdvancedDraftEditor final : public ProfileEditorDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AdvancedDraftEditor)

public:
    AdvancedDraftEditor(const PackageProfile& draft, const QString& origin_label, QWidget* parent = nullptr);

    // The values handed back; absent unless the editor ended with "Use these values".
    const std::optional<PackageProfile>& result() const { return m_result; }

    // "Use these values": validates and ends accepted, or shows the problem and stays open.
    void use_values();

protected:
    bool _confirm_close() override;

private:
    std::optional<PackageProfile> m_result;
};

} // namespace norvale
