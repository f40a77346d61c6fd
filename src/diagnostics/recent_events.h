#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <deque>

namespace norvale::diagnostics {

// The rolling list of the latest events, oldest first.
class RecentEvents {
public:
    explicit RecentEvents(int limit)
        : m_limit(limit) {}

    // Adds an event object, dropping the oldest ones beyond the limit.
    void append(nlohmann::ordered_json event);
    void clear() { m_events.clear(); }
    std::size_t size() const { return m_events.size(); }

    // The file's document: schema version, session id, limit and the events.
    nlohmann::ordered_json document(const QString& session_id) const;

private:
    int m_limit;
    std::deque<nlohmann::ordered_json> m_events;
};

} // namespace norvale::diagnostics
