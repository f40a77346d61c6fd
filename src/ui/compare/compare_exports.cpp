/*
 * Writes a captured Compare result to a CSV file or an HTML report. Both functions do nothing
 * while a background operation is busy. They claim the progress panel for Compare and let a scope
 * guard put the current operation back to "None" on every exit. They check still_current before
 * and after the destination dialog. They write through the report exporters, show an Error's
 * message with its exception, and finish through finish_export.
 */
#include "ui/compare/compare_exports.h"

#include "diagnostics/diagnostics_runtime.h"
#include "diagnostics/log.h"
#include "diagnostics/version.h"
#include "reports/comparison_csv.h"
#include "reports/comparison_html_report.h"
#include "support/error.h"
#include "ui/operations/background_operations.h"
#include "ui/operations/workflow_progress_panel.h"
#include "ui/shell/export_flow.h"
#include "ui/shell/page_context.h"

#include <QDateTime>
#include <QScopeGuard>

#include <vector>

using namespace Qt::StringLiterals;

namespace norvale {

void save_comparison_csv(PageContext& context, const std::optional<CompareResult>& captured, bool live,
                         const std::function<bool()>& still_current) {
    // A busy state returns silently, with no message.
    if (context.operations().is_busy()) {
        return;
    }
    context.operations().progress().set_owner(COMPARE_PROGRESS_OWNER);
    log_info(u"Comparison CSV export requested"_s, u"comparison_csv_export_requested"_s);
    update_current_operation(u"Save Comparison CSV"_s);
    // The guard is made right after the operation name is set, so every return below, errors
    // included, resets it.
    const auto back_to_none = qScopeGuard([] { update_current_operation(u"None"_s); });
    // *captured is dereferenced below only after this check, so still_current must be false
    // whenever captured is empty.
    if (!still_current()) {
        context.show_error(u"No completed comparison results are available to export."_s);
        return;
    }
    const auto destination = choose_export_destination(
        context, SaveExportDialog{u"Save Comparison CSV"_s,
                                  live ? u"live_folder_comparison.csv"_s : u"saved_versions_comparison.csv"_s,
                                  u"CSV Files (*.csv);;All Files (*)"_s, QString()});
    if (!destination) {
        return;
    }
    if (!still_current()) {
        context.show_error(
            u"Comparison inputs or mode changed; run the selected comparison before exporting."_s);
        return;
    }
    // Only live comparisons pass the two compared folders as protected roots; saved-version
    // exports pass none.
    std::vector<QString> protected_roots;
    if (live) {
        const auto [folder_a, folder_b] = result_inputs(*captured);
        protected_roots = {folder_a, folder_b};
    }
    try {
        // overwrite comes from the destination dialog's answer.
        export_comparison_csv(comparison_of(*captured), destination->path, destination->overwrite,
                              protected_roots);
    } catch (const Error& error) {
        context.show_error(u"Comparison CSV export failed: "_s + error.message(), std::current_exception());
        return;
    }
    finish_export(context, destination->path, u"Comparison CSV exported successfully."_s);
}

void save_comparison_html(PageContext& context, const std::optional<CompareResult>& captured, bool live,
                          const std::function<bool()>& still_current) {
    if (context.operations().is_busy()) {
        return;
    }
    context.operations().progress().set_owner(COMPARE_PROGRESS_OWNER);
    // Here the guard precedes the operation name, so an early return still sets "None" although no
    // name was set.
    const auto back_to_none = qScopeGuard([] { update_current_operation(u"None"_s); });
    if (!still_current()) {
        context.show_error(
            u"No completed, current comparison result is available. Run the selected comparison "
            u"before saving HTML."_s);
        return;
    }
    update_current_operation(u"Save HTML Report"_s);
    const auto destination = choose_export_destination(
        context, SaveExportDialog{u"Save HTML Report"_s,
                                  live ? u"live_folder_comparison_report.html"_s
                                       : u"saved_versions_comparison_report.html"_s,
                                  u"HTML Files (*.html);;All Files (*)"_s, QString()});
    if (!destination) {
        return;
    }
    if (!still_current()) {
        context.show_error(
            u"Comparison inputs or mode changed while choosing a destination. Run the selected "
            u"comparison before saving HTML."_s);
        return;
    }
    // Unlike the CSV export, the HTML export also requires the captured result's mode to match the
    // page's mode.
    if (result_is_live(*captured) != live) {
        context.show_error(
            u"The selected comparison result does not match the active mode. Run Compare again "
            u"before saving HTML."_s);
        return;
    }
    const ManifestComparisonResult& comparison = comparison_of(*captured);
    const auto [old_input, new_input] = result_inputs(*captured);
    // Each side is labelled "package name — input"; the ledger is included only for live
    // comparisons.
    ComparisonHtmlReportData report_data{
        comparison, live ? COMPARISON_MODE_LIVE_FOLDERS : COMPARISON_MODE_SAVED_VERSIONS,
        comparison.old_package_name + u" \u2014 "_s + old_input,
        comparison.new_package_name + u" \u2014 "_s + new_input, live ? ledger_of(*captured) : std::nullopt};
    try {
        // Rendering and writing share one try block, so a render error is reported like a write
        // error; the report is stamped with the current UTC time and the application version.
        const QString html =
            render_comparison_html(report_data, QDateTime::currentDateTimeUtc(), application_version());
        // Both inputs are always passed to the exporter here, in either mode.
        export_comparison_html(html, destination->path, destination->overwrite, {old_input, new_input});
    } catch (const Error& error) {
        context.show_error(u"HTML report export failed: "_s + error.message(), std::current_exception());
        return;
    }
    finish_export(context, destination->path, u"HTML report exported successfully."_s);
}

} // namespace norvale
