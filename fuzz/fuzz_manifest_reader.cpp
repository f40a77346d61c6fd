// Feeds arbitrary bytes to the saved-record reader. Anything but a ManifestValidationError is a
// crash, and a record that was accepted must write and read back unchanged.
#include "integrity/manifest_comparison.h"
#include "integrity/manifest_format.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    norvale::Sha256Manifest manifest;
    try {
        manifest = norvale::manifest_from_file_content(bytes, u"fuzz.json"_s);
    } catch (const norvale::ManifestValidationError&) {
        return 0;
    }
    const QString text = norvale::manifest_to_json_text(manifest);
    const norvale::Sha256Manifest again = norvale::manifest_from_json_text(text);
    if (!(again == manifest) || norvale::manifest_to_json_text(again) != text) {
        std::abort();
    }
    const auto comparison = norvale::compare_manifests(manifest, manifest);
    if (comparison.status != norvale::ComparisonStatus::IDENTICAL ||
        comparison.unchanged_files.size() != manifest.files.size()) {
        std::abort();
    }
    return 0;
}
