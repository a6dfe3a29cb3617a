/*
 * Collects typed characters into a lowercased burst and finds the entry it names. `type` starts a
 * new burst when more than kBurst has passed since the previous key. `match` scans the names once,
 * returning at the first prefix hit and otherwise falling back to the first name that contains the
 * burst.
 */
#include "VexoTreskApp/Views/ItemViews/PaneTypeAhead.h"

#include "VexoTreskCore/Engine/CaseMapping.h"

namespace vexo::app {

void PaneTypeAhead::type(const QString& character, TimePoint now)
{
    // Keys at 0 ms and 900 ms are 900 > 850 ms apart, so the second key starts a new burst; a
    // first key ever also starts one.
    if (!lastTime_ || now - *lastTime_ > kBurst) {
        buffer_.clear();
    }
    lastTime_ = now;
    buffer_ += CaseMapping::lowercased(character.toStdString());
}

std::optional<std::size_t> PaneTypeAhead::match(std::size_t count,
                                                const std::function<const std::string&(std::size_t)>& nameAt) const
{
    std::optional<std::size_t> containing;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string name = CaseMapping::lowercased(nameAt(i));
        // `rfind(buffer_, 0) == 0` tests only position 0, which makes it a starts-with check.
        if (name.rfind(buffer_, 0) == 0) {
            return i;
        }
        if (!containing && name.find(buffer_) != std::string::npos) {
            containing = i;
        }
    }
    return containing;
}

} // namespace vexo::app
