// Feeds arbitrary bytes to the comparison-record reader. Anything but a ComparisonValidationError is
// a crash, and a record that was accepted must write and read back unchanged.
#include "integrity/comparison_record.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    norvale::ManifestComparisonResult result;
    try {
        result = norvale::comparison_from_file_content(bytes, u"fuzz.json"_s);
    } catch (const norvale::ComparisonValidationError&) {
        return 0;
    }
    const QString text = norvale::comparison_to_json_text(result);
    const norvale::ManifestComparisonResult again = norvale::comparison_from_json_text(text);
    if (!(again == result) || norvale::comparison_to_json_text(again) != text) {
        std::abort();
    }
    return 0;
}
