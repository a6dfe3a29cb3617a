// The tone an emblem is drawn in and the paints derived from it.
#pragma once

#include <QColor>

#include <variant>

// How one shape is painted: a colour laid over what is there, or an erase that leaves (1 - alpha) of it.
class VexoFlatPaint {
public:
    struct Color {
        QColor color;
    };
    struct Cutout {
        double alpha;
    };

    static VexoFlatPaint color(const QColor& color) { return VexoFlatPaint(Color{color}); }
    static VexoFlatPaint cutout(double alpha) { return VexoFlatPaint(Cutout{alpha}); }

    bool isCutout() const { return std::holds_alternative<Cutout>(value_); }
    // The colour of a colour paint; black at the erase strength for a cutout.
    QColor resolvedColor() const;
    // The erase strength of a cutout, 0 for a colour.
    double cutoutAlpha() const;

    bool operator==(const VexoFlatPaint& other) const;

private:
    explicit VexoFlatPaint(std::variant<Color, Cutout> value) : value_(std::move(value)) {}
    std::variant<Color, Cutout> value_;
};

class VexoEmblemTone {
public:
    VexoEmblemTone(const QColor& primaryColor, const QColor& accentColor, bool isWhiteGlass)
        : primaryColor_(primaryColor), accentColor_(accentColor), isWhiteGlass_(isWhiteGlass)
    {
    }

    // White at 0.98 and 0.72: details are erased, so the picture also works as a template mask.
    static const VexoEmblemTone& whiteGlass();
    static VexoEmblemTone flatLight(const QColor& primary, const QColor& accent);

    const QColor& primaryColor() const { return primaryColor_; }
    const QColor& accentColor() const { return accentColor_; }
    bool isWhiteGlass() const { return isWhiteGlass_; }

    VexoFlatPaint primary() const;
    VexoFlatPaint accent() const;
    VexoFlatPaint mid() const;
    VexoFlatPaint soft() const;
    VexoFlatPaint stroke() const;
    VexoFlatPaint onPrimaryAccent() const;
    VexoFlatPaint primaryAlpha(double alpha) const;
    VexoFlatPaint accentAlpha(double alpha) const;
    // Erases in white glass (never weaker than 0.55); the light blue-grey at `alpha` in flat mode.
    VexoFlatPaint cutout(double alpha) const;

    // The light blue-grey that stands for a hole in flat mode, (238, 241, 247).
    static QColor cutoutGrey();

private:
    QColor primaryColor_;
    QColor accentColor_;
    bool isWhiteGlass_;
};

// A copy of `color` whose alpha is replaced (not multiplied) by `alpha`.
QColor vexoColorWithAlpha(const QColor& color, double alpha);
