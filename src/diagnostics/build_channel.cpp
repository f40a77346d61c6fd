/*
 * Decides which build channel the running program reports: a marker file in the bundle's resources
 * wins, then the TOLVERN_BUILD_CHANNEL environment variable, then "release". Both sources go
 * through the same check, which trims, case-folds and accepts only five known names, so an unknown
 * value falls through to the next source.
 */
#include "diagnostics/build_channel.h"

#include "diagnostics/resources.h"
#include "support/platform.h"
#include "support/text.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// Example: " QA\n" becomes "qa" and is accepted; "beta" is refused and yields nothing.
std::optional<QString> valid_channel(const QString& raw) {
    static const QStringList valid = {u"qa"_s, u"dev"_s, u"test"_s, u"local"_s, u"release"_s};
    const QString channel = fold_case(raw.trimmed());
    if (valid.contains(channel)) {
        return channel;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> read_channel_marker_file(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    // Decode without dropping a byte-order mark: a marker that starts with one is not valid.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return valid_channel(text);
}

// Nothing is cached, so a changed marker or variable shows up on the next call; an invalid marker
// does not stop the variable from being used.
QString build_channel() {
    if (const auto bundle = bundle_resource_root()) {
        if (const auto marker =
                read_channel_marker_file(QDir(*bundle).filePath(u"resources/build_channel.txt"_s))) {
            return *marker;
        }
    }
    if (const auto env = platform::env_trimmed("TOLVERN_BUILD_CHANNEL")) {
        if (const auto channel = valid_channel(*env)) {
            return *channel;
        }
    }
    return u"release"_s;
}

bool is_qa_or_local_build_channel() {
    const QString channel = build_channel();
    return channel == u"qa"_s || channel == u"local"_s;
}

} // namespace norvale
