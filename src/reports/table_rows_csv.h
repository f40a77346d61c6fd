#pragma once

#include "support/error.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace norvale {

class TableRowsCsvError : public Error {
public:
    using Error::Error;
    QString type_name() const override { return QStringLiteral("TableRowsCsvError"); }
};

// The destination was refused or writing it failed.
class TableRowsCsvIOError : public TableRowsCsvError {
public:
    using TableRowsCsvError::TableRowsCsvError;
    QString type_name() const override { return QStringLiteral("TableRowsCsvIOError"); }
};

// The rows a results table shows, as shown: the header line, then each row in the given order (never
// sorted again), every cell written as readable_csv_cell.
QString build_table_rows_csv_text(const QStringList& headers, const std::vector<QStringList>& rows);

// Never into one of `protected_folders` (the examined folders) or anything inside them, never over an
// existing file unless `overwrite`. Throws TableRowsCsvIOError; the destination is then unchanged.
void export_table_rows_csv(const QStringList& headers, const std::vector<QStringList>& rows,
                           const QString& destination, bool overwrite,
                           const std::vector<QString>& protected_folders);

} // namespace norvale
