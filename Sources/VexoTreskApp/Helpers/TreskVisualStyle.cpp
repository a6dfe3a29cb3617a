/*
 * Supplies the application's colours and the colours for comparison and Git statuses. The fixed
 * accents and the copies of the kit's success, warning and danger tokens each live in a
 * function-local static. That static is built on the first call and then returned by reference.
 * diffColor and gitColor map each status to a new QColor. Statuses without a colour of their own
 * fall out of the switch to a muted text colour or to transparent.
 */
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"

#include "VexoKitUI/Design/HuevaneTheme.h"

namespace vexo::app::TreskVisualStyle {

const QColor& accent()
{
    static const QColor color = QColor::fromRgb(92, 196, 255);
    return color;
}

const QColor& cyanGlow()
{
    static const QColor color = QColor::fromRgb(82, 240, 255);
    return color;
}

const QColor& success()
{
    // The token is read on the first call only; every later call returns that first value.
    static const QColor color = VexoGlassTokens::success();
    return color;
}

const QColor& warning()
{
    static const QColor color = VexoGlassTokens::warning();
    return color;
}

const QColor& danger()
{
    static const QColor color = VexoGlassTokens::danger();
    return color;
}

QColor diffColor(DiffItemStatus status)
{
    switch (status) {
    // Same RGB as accent().
    case DiffItemStatus::onlyLeft:
        return QColor::fromRgb(92, 196, 255);
    case DiffItemStatus::onlyRight:
        return QColor::fromRgb(169, 139, 255);
    case DiffItemStatus::newerLeft:
        return QColor::fromRgb(62, 230, 168);
    case DiffItemStatus::newerRight:
        return QColor::fromRgb(255, 184, 77);
    case DiffItemStatus::differentContent:
        return QColor::fromRgb(255, 100, 124);
    // identical leaves the switch and falls through to the muted colour, as does any value not
    // listed.
    case DiffItemStatus::identical:
        break;
    }
    return VexoGlassTokens::textMuted();
}

QColor gitColor(GitFileStatus status)
{
    switch (status) {
    case GitFileStatus::conflicted:
    case GitFileStatus::deleted:
        return QColor::fromRgb(255, 100, 124);
    case GitFileStatus::modified:
        return QColor::fromRgb(255, 184, 77);
    case GitFileStatus::added:
        return QColor::fromRgb(62, 230, 168);
    case GitFileStatus::renamed:
        return QColor::fromRgb(124, 164, 255);
    case GitFileStatus::untracked:
        // Same RGB as cyanGlow().
        return QColor::fromRgb(82, 240, 255);
    case GitFileStatus::ignored:
        return VexoGlassTokens::textMuted();
    // clean leaves the switch and gets the transparent colour below.
    case GitFileStatus::clean:
        break;
    }
    return QColor(Qt::transparent);
}

} // namespace vexo::app::TreskVisualStyle
