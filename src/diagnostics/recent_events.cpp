/*
 * Holds a bounded queue of event objects and turns it into a versioned document; append trims from
 * the front, so events run oldest to newest.
 */
#include "diagnostics/recent_events.h"

namespace norvale::diagnostics {

void RecentEvents::append(nlohmann::ordered_json event) {
    m_events.push_back(std::move(event));
    // A limit of zero or below empties the queue after every append.
    while (m_events.size() > static_cast<std::size_t>(m_limit)) {
        m_events.pop_front();
    }
}

nlohmann::ordered_json RecentEvents::document(const QString& session_id) const {
    nlohmann::ordered_json document = nlohmann::ordered_json::object();
    document["schema_version"] = 1;
    document["session_id"] = session_id.toStdString();
    document["max_events"] = m_limit;
    document["events"] = nlohmann::ordered_json::array();
    for (const auto& event : m_events) {
        document["events"].push_back(event);
    }
    return document;
}

} // namespace norvale::diagnostics
