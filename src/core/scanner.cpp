/*
 * Walks a folder tree depth first and builds the sorted inventory of its files, folders and scan
 * issues. scan_folder resolves the root, checks that it exists and is a folder, then runs a
 * Walker. The Walker opens each folder through its parent's native folder, lists it and sorts the
 * entries by case-folded name. It recurses into plain folders and records links to folders as
 * skipped issues. finish puts the records in folded relative-path order and the issues in order of
 * their folded key. A cancel callback is polled before each folder and entry, and throws
 * ScanCancelledError.
 */
#include "core/scanner.h"

#include "core/directory_listing.h"
#include "support/path_resolution.h"
#include "support/text.h"

#include <QDir>
#include <QStringBuilder>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <numeric>

using namespace Qt::StringLiterals;

namespace norvale {

namespace detail {

// Example: seconds 5 with nanos -1,500 stays -1,500 after the first two steps, then becomes
// 999,998,500 with seconds 4; that gives 999,998 micros with a rest of 500, which stays as it is
// because 999,998 is even, so the result is 4,999,998.
UtcMicros micros_from_seconds_nanos(qint64 seconds, qint64 nanos) {
    // Normalise so that 0 <= nanos < 1e9 whatever the platform handed over.
    seconds += nanos / 1000000000;
    nanos %= 1000000000;
    if (nanos < 0) {
        nanos += 1000000000;
        seconds -= 1;
    }
    qint64 micros = nanos / 1000;
    const qint64 rest = nanos % 1000;
    // Halves round to even: 1,234,500 ns keeps 1,234 micros, while 1,235,500 ns becomes 1,236.
    if (rest > 500 || (rest == 500 && (micros % 2) != 0)) {
        ++micros;
    }
    return seconds * 1000000 + micros;
}

} // namespace detail

// The C numbers and the numbered Windows codes are grouped by the subcode they share. The tests
// run in order, so the first matching group wins, any other code that is present becomes OS_ERROR,
// and UNKNOWN means no code was given at all.
ScanIssueSubcode classify_os_error_subcode(std::optional<int> c_error_number,
                                           std::optional<long> windows_error_code) {
    const auto c_is = [&](int value) {
        return c_error_number && *c_error_number == value;
    };
    const auto win_is = [&](long value) {
        return windows_error_code && *windows_error_code == value;
    };
    if (c_is(EACCES) || c_is(EPERM) || win_is(5)) {
        return ScanIssueSubcode::ACCESS_DENIED;
    }
    if (c_is(EINVAL) || win_is(123) || win_is(161)) {
        return ScanIssueSubcode::INVALID_PATH;
    }
    if (c_is(ENAMETOOLONG) || win_is(206)) {
        return ScanIssueSubcode::PATH_TOO_LONG;
    }
    if (c_error_number || windows_error_code) {
        return ScanIssueSubcode::OS_ERROR;
    }
    return ScanIssueSubcode::UNKNOWN;
}

// Fractional seconds become whole microseconds by rounding to the nearest value rather than
// truncating.
UtcMicros utc_from_timestamp(double seconds) {
    // nearbyint rounds halves to even in the default rounding mode.
    return static_cast<UtcMicros>(std::nearbyint(seconds * 1e6));
}

namespace {

using detail::EntryKind;
using detail::EntryMetadata;
using detail::ListedEntry;
using detail::NativeFolder;
using detail::OsError;

const QString kDot = u"."_s;

#ifdef Q_OS_WIN
constexpr QChar kNativeSeparator = u'\\';
#else
constexpr QChar kNativeSeparator = u'/';
#endif

// Strips trailing slashes but keeps a lone "/", which then yields an empty name. A drive such as
// "C:" or "C:/" also yields an empty name, and "/data/pkg//" yields "pkg".
QString last_component(const QString& absolute_path) {
    QString cleaned = QDir::fromNativeSeparators(absolute_path);
    while (cleaned.size() > 1 && cleaned.endsWith(u'/')) {
        cleaned.chop(1);
    }
    const qsizetype slash = cleaned.lastIndexOf(u'/');
    QString name = slash < 0 ? cleaned : cleaned.mid(slash + 1);
    if (name.endsWith(u':')) { // a bare drive such as "C:"
        return {};
    }
    return name;
}

// Only a leading dot counts here; callers add the platform's hidden attribute themselves.
bool name_is_hidden(const QString& name) {
    return name.startsWith(u'.');
}

// Shares one string per distinct extension across all records instead of one per file.
class ExtensionPool {
public:
    // dot <= 0 rejects names with no dot or a leading one, and a final dot gives nothing, so
    // "a.tar.gz" gives ".gz". At most 48 distinct extensions are pooled; new ones after that come
    // back unshared, and each lookup scans the pool linearly.
    QString extension_of(const QString& filename) {
        const qsizetype dot = filename.lastIndexOf(u'.');
        if (dot <= 0 || dot == filename.size() - 1) {
            return {};
        }
        const QStringView suffix = QStringView(filename).sliced(dot);
        for (const QString& known : m_known) {
            if (known == suffix) {
                return known;
            }
        }
        QString extension = suffix.toString();
        if (m_known.size() < kLimit) {
            m_known.push_back(extension);
        }
        return extension;
    }

private:
    static constexpr std::size_t kLimit = 48;
    std::vector<QString> m_known;
};

// Three-way comparison of the issue order's key sequence.
struct IssueSortKey {
    QString path;
    QString reason;
    QString subcode;
    QString code;
    QString message;
};

// A missing path, reason or subcode becomes an empty string, so such issues sort before any that
// have a value; the issue code is compared without folding.
IssueSortKey issue_sort_key(const ScanIssue& issue) {
    return IssueSortKey{
        issue.relative_path ? fold_case(*issue.relative_path) : QString(),
        issue.reason ? fold_case(to_string(*issue.reason)) : QString(),
        issue.subcode ? fold_case(to_string(*issue.subcode)) : QString(),
        issue.issue_code,
        fold_case(issue.message),
    };
}

// Compares the members in this order and stops at the first that differs; equal keys give false,
// as a strict ordering requires.
bool issue_key_less(const IssueSortKey& a, const IssueSortKey& b) {
    for (const auto member : {&IssueSortKey::path, &IssueSortKey::reason, &IssueSortKey::subcode,
                              &IssueSortKey::code, &IssueSortKey::message}) {
        const int order = compare_code_points(a.*member, b.*member);
        if (order != 0) {
            return order < 0;
        }
    }
    return false;
}

// Stable sort by the case-folded text of each item, code-point order, no further tie-break:
// items that fold alike keep their order.
template <typename T, typename TextOf>
void stable_sort_by_folded_only(std::vector<T>& items, TextOf text_of) {
    // Each text is folded once up front and paired with its original index, so comparisons never
    // refold; the items are then moved into their new order.
    std::vector<std::pair<QString, std::size_t>> keys;
    keys.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        keys.emplace_back(fold_case(text_of(items[i])), i);
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return compare_code_points(a.first, b.first) < 0; });
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (auto& key : keys) {
        sorted.push_back(std::move(items[key.second]));
    }
    items = std::move(sorted);
}

class Walker {
public:
    Walker(QString root, const CancelCheck& cancel_check)
        : m_root(std::move(root))
        , m_cancel_check(cancel_check) {}

    // Throwing unwinds the whole recursive walk at once, so nothing collected so far reaches an
    // inventory.
    void poll_cancel() const {
        if (m_cancel_check && m_cancel_check()) {
            throw ScanCancelledError();
        }
    }

    void walk_root(bool root_hidden_attribute) {
        walk(nullptr, nullptr, m_root, kDot, last_component(m_root), root_hidden_attribute);
    }

    ScanInventory finish() {
        // The walk visits every folder's entries in folded-name order, with folders keyed as
        // "name/" so that each folder's files land where the full-path order puts them. Only
        // sibling folders whose names fold alike can interleave; then the files are sorted whole.
        if (m_sibling_folders_fold_alike) {
            // Example: sibling folders "A" and "a" both get the key "a/", so the walk emits "A/x"
            // before "a/b", and only this whole sort puts them back into full folded-path order.
            stable_sort_by_folded_only(m_files, [](const FileRecord& file) { return file.relative_path; });
        }
        stable_sort_by_folded_only(m_directories,
                                   [](const DirectoryRecord& directory) { return directory.relative_path; });
        sort_issues(m_issues);

        ScanInventory inventory;
        inventory.root_path = m_root;
        inventory.files = std::move(m_files);
        inventory.directories = std::move(m_directories);
        inventory.issues = std::move(m_issues);
        return inventory;
    }

    // Keys are built once per issue rather than at every comparison, and the stable sort keeps
    // issues with equal keys in the order they were added.
    static void sort_issues(std::vector<ScanIssue>& issues) {
        std::vector<std::pair<IssueSortKey, std::size_t>> keys;
        keys.reserve(issues.size());
        for (std::size_t i = 0; i < issues.size(); ++i) {
            keys.emplace_back(issue_sort_key(issues[i]), i);
        }
        std::stable_sort(keys.begin(), keys.end(),
                         [](const auto& a, const auto& b) { return issue_key_less(a.first, b.first); });
        std::vector<ScanIssue> sorted;
        sorted.reserve(issues.size());
        for (auto& key : keys) {
            sorted.push_back(std::move(issues[key.second]));
        }
        issues = std::move(sorted);
    }

private:
    // index points back into the listing, and entered_folder records whether the walk will recurse
    // into that entry.
    struct SortSlot {
        QString key;
        quint32 index;
        bool entered_folder;
    };

    void add_issue(QString message, const QString& relative_path, ScanIssueReason reason,
                   std::optional<ScanIssueSubcode> subcode) {
        ScanIssue issue;
        issue.message = std::move(message);
        issue.relative_path = relative_path;
        issue.reason = reason;
        issue.subcode = subcode;
        m_issues.push_back(std::move(issue));
    }

    static ScanIssueSubcode subcode_of(const OsError& error) {
        return classify_os_error_subcode(error.c_errno, error.windows_code);
    }

    // Whether the walk enters the entry as a folder: a folder of its own right, not a link to one.
    static bool is_plain_folder(const ListedEntry& entry) {
        if (entry.has_metadata) {
            return entry.metadata.kind == EntryKind::Directory && !entry.metadata.reparse_point;
        }
        return entry.kind_hint == EntryKind::Directory;
    }

    void walk(const NativeFolder* parent, const ListedEntry* entry, const QString& absolute_path,
              const QString& relative_path, const QString& dirname, bool hidden_attribute) {
        poll_cancel();

        // Only the root comes without a parent, so it is opened by path while every other folder
        // is opened through its parent's open folder.
        const bool is_root = parent == nullptr;
        // The folder is recorded before it is opened, so a folder that cannot be listed still
        // appears, with an enumeration issue beside it.
        m_directories.push_back(DirectoryRecord{
            absolute_path,
            relative_path,
            dirname,
            is_root ? kDot : parent_of(relative_path),
            name_is_hidden(dirname) || hidden_attribute,
        });

        OsError error;
        NativeFolder folder = is_root ? NativeFolder::open_root(absolute_path, error)
                                      : parent->open_child(*entry, absolute_path, error);
        std::vector<ListedEntry> entries;
        if (!folder.is_open() || !folder.read_entries(entries, error)) {
            add_issue(u"Unable to access directory: "_s + error.description, relative_path,
                      ScanIssueReason::DIRECTORY_ENUMERATION_FAILED, subcode_of(error));
            return;
        }

        // Kinds the listing could not tell are settled now: folders and non-folders sort differently.
        for (ListedEntry& listed : entries) {
            // Names that cannot be represented are skipped here, because they are reported as
            // issues further down.
            if (!listed.has_metadata && listed.kind_hint == EntryKind::Unknown && listed.name_representable) {
                OsError ignored;
                listed.has_metadata = folder.own_metadata(listed, listed.metadata, ignored);
            }
        }

        std::vector<SortSlot> order;
        order.reserve(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const bool entered = entries[i].name_representable && is_plain_folder(entries[i]);
            // Folders get a trailing slash so that, for example, folder "a" (key "a/") sorts after
            // file "a.txt", since "." comes before "/", just as the folder's own files "a/..." do
            // in full-path order.
            QString key = fold_case(entries[i].name);
            if (entered) {
                key.append(u'/');
            }
            order.push_back(SortSlot{std::move(key), static_cast<quint32>(i), entered});
        }
        std::stable_sort(order.begin(), order.end(), [](const SortSlot& a, const SortSlot& b) {
            return compare_code_points(a.key, b.key) < 0;
        });
        // After the sort, two entered folders that fold alike must sit next to each other, so
        // checking neighbouring pairs is enough.
        for (std::size_t i = 1; i < order.size(); ++i) {
            if (order[i].entered_folder && order[i - 1].entered_folder && order[i].key == order[i - 1].key) {
                m_sibling_folders_fold_alike = true;
            }
        }

        poll_cancel();

        // The root's children get no prefix, so their relative paths read "name" rather than
        // "./name".
        const QString relative_prefix = is_root ? QString() : relative_path + u'/';
        const QString absolute_prefix =
            absolute_path.endsWith(kNativeSeparator) ? absolute_path : absolute_path + kNativeSeparator;
        const QString& parent_dir = relative_path; // "." for the root

        for (const SortSlot& slot : order) {
            poll_cancel();
            ListedEntry& listed = entries[slot.index];
            QString child_relative = relative_prefix % listed.name;

            if (!listed.name_representable) {
                add_issue(u"Unable to read file metadata: File name is not valid UTF-8 and cannot be "
                          u"represented as text: "_s +
                              escaped_display_name(listed.name),
                          child_relative, ScanIssueReason::FILE_METADATA_READ_FAILED,
                          ScanIssueSubcode::INVALID_PATH);
                continue;
            }

            const EntryKind own_kind = listed.has_metadata ? listed.metadata.kind : listed.kind_hint;
            const bool maybe_link =
                own_kind == EntryKind::Symlink || (listed.has_metadata && listed.metadata.reparse_point);
            // Only entries that look like links are tested for resolving to a folder; a link to
            // anything else falls through and is recorded as a file whose is_regular_file is
            // false.
            if (maybe_link && folder.resolves_to_folder(listed)) {
                add_issue(u"Skipping directory link/reparse point to prevent recursion or scan escape from "
                          u"audit root"_s,
                          child_relative, ScanIssueReason::DIRECTORY_LINK_REPARSE_SKIPPED, std::nullopt);
                continue;
            }

            if (slot.entered_folder) {
                // Only metadata supplies the hidden attribute; the recursive call adds the
                // leading-dot rule from the name.
                const bool hidden = listed.has_metadata && listed.metadata.hidden_attribute;
                const QString child_absolute = absolute_prefix % listed.name;
                walk(&folder, &listed, child_absolute, child_relative, listed.name, hidden);
                continue;
            }

            EntryMetadata metadata;
            if (listed.has_metadata) {
                metadata = listed.metadata;
            } else {
                OsError metadata_error;
                // A failed metadata read leaves the entry out of the files and records only an
                // issue for it.
                if (!folder.own_metadata(listed, metadata, metadata_error)) {
                    add_issue(u"Unable to read file metadata: "_s + metadata_error.description,
                              child_relative, ScanIssueReason::FILE_METADATA_READ_FAILED,
                              subcode_of(metadata_error));
                    continue;
                }
            }

            FileRecord record;
            record.absolute_path = absolute_prefix % listed.name;
            record.relative_path = std::move(child_relative);
            // The extension must be taken here, before the name is moved into the record below.
            record.extension = m_extensions.extension_of(listed.name);
            record.is_hidden = name_is_hidden(listed.name) || metadata.hidden_attribute;
            record.filename = std::move(listed.name);
            record.parent_relative_dir = parent_dir;
            record.size_bytes = metadata.size_bytes;
            record.modified_at_utc = metadata.modified_at_utc;
            record.changed_at_utc = metadata.changed_at_utc;
            record.device_id = metadata.device_id;
            record.file_id = metadata.file_id;
            record.is_regular_file = metadata.kind == EntryKind::Regular && !metadata.reparse_point;
            m_files.push_back(std::move(record));
        }
    }

    static QString parent_of(const QString& relative_path) {
        const qsizetype slash = relative_path.lastIndexOf(u'/');
        return slash < 0 ? kDot : relative_path.left(slash);
    }

    // The lossy text of a name that is not UTF-8, with the replacement characters shown as such.
    static QString escaped_display_name(const QString& lossy_name) {
        QString shown = lossy_name;
        shown.replace(QChar(QChar::ReplacementCharacter), u"\\uFFFD"_s);
        return shown;
    }

    QString m_root;
    const CancelCheck& m_cancel_check;
    std::vector<FileRecord> m_files;
    std::vector<DirectoryRecord> m_directories;
    std::vector<ScanIssue> m_issues;
    ExtensionPool m_extensions;
    bool m_sibling_folders_fold_alike = false;
};

// The root issue carries no subcode, and the root path is appended to the message.
ScanInventory root_problem_inventory(const QString& root, const QString& message, ScanIssueReason reason) {
    ScanInventory inventory;
    inventory.root_path = root;
    ScanIssue issue;
    issue.message = message + root;
    issue.relative_path = kDot;
    issue.reason = reason;
    inventory.issues.push_back(std::move(issue));
    return inventory;
}

} // namespace

ScanInventory scan_folder(const QString& root_path, const CancelCheck& cancel_check) {
    if (cancel_check && cancel_check()) {
        throw ScanCancelledError();
    }

    const QString root = resolved_user_path(root_path);

    OsError error;
    // Any failure here, whatever its cause, becomes a ROOT_UNAVAILABLE issue without a subcode,
    // and the scan ends with an inventory holding only that issue.
    const auto root_metadata = detail::read_path_metadata(root, true, error);
    if (!root_metadata) {
        return root_problem_inventory(root, u"Scan root does not exist: "_s,
                                      ScanIssueReason::ROOT_UNAVAILABLE);
    }
    if (root_metadata->kind != EntryKind::Directory) {
        return root_problem_inventory(root, u"Scan root is not a directory: "_s,
                                      ScanIssueReason::ROOT_TYPE_UNCONFIRMED);
    }
    OsError ignored;
    // This second read supplies only the root's hidden attribute; its failure is ignored and
    // counts as not hidden.
    const auto own = detail::read_path_metadata(root, false, ignored);

    Walker walker(root, cancel_check);
    walker.walk_root(own && own->hidden_attribute);
    // One last poll, so a cancel that arrives during the final folder still throws before any
    // sorting is done.
    walker.poll_cancel();
    return walker.finish();
}

} // namespace norvale
