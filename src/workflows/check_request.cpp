/*
 * Validates the two paths of an audit check request. It trims both and returns either the trimmed
 * request or the message of the first test that fails.
 */
#include "workflows/check_request.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace norvale {

CheckRequestValidation validate_check_request(const QString& package_path, const QString& profile_path) {
    const QString folder = package_path.trimmed();
    const QString profile = profile_path.trimmed();
    const auto refuse = [](const QString& message) {
        return CheckRequestValidation{std::nullopt, message};
    };
    if (folder.isEmpty()) {
        return refuse(u"Select a folder before running a check."_s);
    }
    if (profile.isEmpty()) {
        return refuse(u"Select a Norvale profile file before running a check."_s);
    }
    // Both fields are tested for emptiness before either is looked up on disk, so an empty profile
    // field is reported even when the folder is also missing.
    if (!QFileInfo(folder).isDir()) {
        return refuse(u"Selected folder is invalid or missing."_s);
    }
    if (!QFileInfo(profile).isFile()) {
        return refuse(u"Selected profile file is invalid or missing."_s);
    }
    return CheckRequestValidation{CheckRequest{folder, profile}, std::nullopt};
}

} // namespace norvale
