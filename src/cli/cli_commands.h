#pragma once

#include <QString>
#include <QStringList>

namespace norvale::cli {

// Each runs one command with the arguments after its name and returns the exit status. They throw
// UsageError, InterruptedError and the libraries' errors for the caller to report.
int run_check(const QStringList& arguments);
int run_record(const QStringList& arguments);
int run_verify(const QStringList& arguments);
int run_compare(const QStringList& arguments);
int run_profile_validate(const QStringList& arguments);
int run_profile_show(const QStringList& arguments);
int run_templates(const QStringList& arguments);

} // namespace norvale::cli
