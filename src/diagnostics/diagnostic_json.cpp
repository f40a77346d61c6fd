#include "diagnostics/diagnostic_json.h"

#include "support/strict_json.h"

#include <QFile>

namespace norvale::diagnostics {
namespace {

// The serializer escapes DEL as \u007f, but DEL is ASCII and is written as it is.
QByteArray unescape_delete(const std::string& dumped) {
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(dumped.size()));
    for (std::size_t i = 0; i < dumped.size(); ++i) {
        const char c = dumped[i];
        if (c != '\\' || i + 1 >= dumped.size()) {
            bytes += c;
            continue;
        }
        // Escape pairs are consumed whole, so an escaped backslash never starts a false match.
        if (dumped.compare(i, 6, "\\u007f") == 0) {
            bytes += '\x7f';
            i += 5;
        } else {
            bytes += c;
            bytes += dumped[i + 1];
            ++i;
        }
    }
    return bytes;
}

} // namespace

QByteArray diagnostic_json_bytes(const nlohmann::ordered_json& value) {
    QByteArray bytes =
        unescape_delete(value.dump(2, ' ', true, nlohmann::ordered_json::error_handler_t::replace));
#ifdef Q_OS_WIN
    bytes.replace("\n", "\r\n");
#endif
    return bytes;
}

nlohmann::ordered_json read_json_object_or_empty(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return nlohmann::ordered_json::object();
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return nlohmann::ordered_json::object();
    }
    return json_object_or_empty(bytes);
}

nlohmann::ordered_json json_object_or_empty(const QByteArray& bytes) {
    using Json = nlohmann::ordered_json;
    // Copying, comparing and writing a value recurse once per level, so a deeper document would
    // overflow the stack later on; the runtime's own files are nearly flat.
    bool too_deep = false;
    const auto check_depth = [&too_deep](int depth, Json::parse_event_t event, Json&) {
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
            depth >= kParserNestingLimit) {
            too_deep = true;
        }
        return true;
    };
    Json value = Json::parse(bytes.constBegin(), bytes.constEnd(), check_depth, false);
    if (too_deep || !value.is_object()) {
        return nlohmann::ordered_json::object();
    }
    return value;
}

bool write_file_in_place(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        return false;
    }
    return file.flush();
}

} // namespace norvale::diagnostics
