#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace vexa {

/// Warnings that can come in storms (one per connection of a flood): the first of a kind is
/// written at once; more of the same kind within the quiet time are only counted, and written
/// as one line with their count once it has passed. The log stays readable and costs the
/// service nothing per connection of a storm.
class ThrottledWarnings {
public:
    explicit ThrottledWarnings(int64_t quietMs = 10000);

    /// A warning of `kind` (a fixed text that names the kind), with its text.
    void warn(const std::string& kind, const std::string& text, int64_t nowMs);
    /// Writes the counts whose quiet time has passed.
    void flush(int64_t nowMs);
    /// When flush has something to write; nothing while no warning is held back.
    std::optional<int64_t> nextFlush() const;

private:
    struct Kind {
        int64_t quietUntilMs = 0;
        uint64_t heldBack = 0;
        std::string lastText;
    };

    int64_t m_quietMs;
    std::map<std::string, Kind> m_kinds;
};

} // namespace vexa
