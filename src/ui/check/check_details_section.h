#pragma once

#include "core/audit_summary.h"
#include "workflows/coverage_display.h"

#include <QString>
#include <QWidget>

#include <array>
#include <optional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace norvale {

class CoverageLabels;

// What the "Current Package" card shows: the checked (or entered) folder, the profile's name (empty for
// none), and the completed check's summary with its time, if there is one.
struct CurrentPackage {
    QString folder;
    QString profile;
    std::optional<AuditSummary> summary;
    QString checked_at;
};

// `path` shortened in the middle to `limit` characters.
QString compact_path_for_label(const QString& path, int limit);

// The last component of a path in either separator style: the package's name as the page shows it.
QString last_path_component(const QString& path);

// "Check and coverage details": the counts, the coverage account with its details table, and the Current
// Package card. Hidden until asked for.
class CheckDetailsSection final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CheckDetailsSection)

public:
    // `coverage_warning` is the result band's label for the coverage warning.
    CheckDetailsSection(QLabel* coverage_warning, QWidget* parent);

    void set_counts(const QString& counts);
    void reset_counts();
    // Shows the ledger's account with the details table closed.
    void show_coverage(const std::optional<CoverageLedger>& ledger);
    void reset_coverage();
    void show_current_package(const CurrentPackage& package);

private:
    void set_coverage_details_shown(bool shown);

    QLabel* m_counts_label = nullptr;
    CoverageLabels* m_coverage = nullptr;
    QPushButton* m_coverage_details_button = nullptr;
    QTableWidget* m_coverage_table = nullptr;
    std::array<QLabel*, 7> m_package_values{};
};

} // namespace norvale
