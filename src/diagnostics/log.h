#pragma once

#include <QString>

#include <concepts>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace norvale {

// One field value of a log call. Absent values are dropped from the line; booleans are written
// "True"/"False", integers in decimal.
class LogValue {
public:
    LogValue() = default; // absent
    LogValue(std::nullopt_t) {}
    LogValue(const QString& text)
        : m_text(text) {}
    LogValue(const std::optional<QString>& text)
        : m_text(text) {}
    LogValue(bool flag)
        : m_text(flag ? QStringLiteral("True") : QStringLiteral("False")) {}
    template <std::integral T>
    requires(!std::same_as<T, bool>) LogValue(T number)
        : m_text(QString::number(number)) {}
    LogValue(double number)
        : m_text(QString::number(number, 'g', 17)) {}

    const std::optional<QString>& text() const { return m_text; }

private:
    std::optional<QString> m_text;
};

struct LogField {
    QString key;
    LogValue value;
};

using LogFields = std::vector<LogField>;

// Every call names a stable snake_case event. None of these ever throws.
void log_info(const QString& message, const QString& event, LogFields fields = {}) noexcept;
void log_warning(const QString& message, const QString& event, LogFields fields = {}) noexcept;
// Written at ERROR; appends the description of `error` (default: the exception being handled).
void log_exception(const QString& message, const QString& event, LogFields fields = {},
                   std::exception_ptr error = std::current_exception()) noexcept;

} // namespace norvale
