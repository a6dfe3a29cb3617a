// Typing the start of a name selects it: the characters typed within one burst make the text looked for, and
// the first entry whose name starts with it (ignoring case), else the first that contains it, is chosen.
#pragma once

#include <QString>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "VexoKit/System/VexoMainExecutor.h"

namespace vexo::app {

class PaneTypeAhead {
public:
    using TimePoint = VexoMainExecutor::Clock::time_point;

    // Adds the character to the burst, after starting a new one when the last key was longer ago than a burst.
    void type(const QString& character, TimePoint now);
    // The entry among `count` (their names by position) that the burst names; none when no name holds it.
    std::optional<std::size_t> match(std::size_t count, const std::function<const std::string&(std::size_t)>& nameAt) const;
    const std::string& buffer() const { return buffer_; }

    // A key this long after the one before starts a new burst.
    static constexpr std::chrono::milliseconds kBurst{850};

private:
    std::string buffer_;
    std::optional<TimePoint> lastTime_;
};

} // namespace vexo::app
