#pragma once

#include <QFrame>

#include <optional>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace norvale {

class ContextHelpPanel;

// The Compare page heading: the mode's icon and title, the subheading, the guidance toggle and the context
// help. Wide, it keeps everything on one row; compact, the subheading takes a line of its own (with the
// tools beside it on the Saved Versions page).
class CompareHeading final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CompareHeading)

public:
    explicit CompareHeading(QWidget* parent = nullptr);

    // The help text the page places below the heading.
    QLabel* help_text() const;
    QLabel* subheading() const { return m_subheading; }
    QCheckBox* guidance_toggle() const { return m_guidance_toggle; }

    // Title and icon of the mode; the next fit arranges the heading again.
    void set_live(bool live);
    // Arranges the heading for the width class and mode; the subheading shows only with guidance on.
    void fit(bool compact, bool live, bool guidance_shown);
    // The next fit arranges the heading again (the guidance preference changed).
    void forget_arrangement() { m_arrangement.reset(); }

private:
    enum class Arrangement { Wide, CompactLive, CompactSaved };

    void arrange(Arrangement arrangement, bool compact, bool live, bool guidance_shown);

    std::optional<Arrangement> m_arrangement;
    QVBoxLayout* m_layout = nullptr;
    QHBoxLayout* m_row = nullptr;
    QVBoxLayout* m_text = nullptr;
    QHBoxLayout* m_tools = nullptr;
    QWidget* m_second_row = nullptr;
    QHBoxLayout* m_second_layout = nullptr;
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subheading = nullptr;
    QCheckBox* m_guidance_toggle = nullptr;
    ContextHelpPanel* m_help = nullptr;
};

} // namespace norvale
