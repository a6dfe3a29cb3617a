/*
 * Parses a small text notation for emblem drawings into ShapeRecords and replays them on a canvas.
 * A row is split on semicolons into items. Each item is read token by token by a Reader and must
 * be consumed entirely, or a ParseError reports the point of failure and the whole item. Each
 * record keeps a glass paint and a flat paint as PaintSpecs. At draw time, draw picks one by
 * whether the tone is white glass and resolves it against the tone; it also turns the rows'
 * degrees into the canvas's radians. parseRows and drawRow let a family parse a table of rows once
 * and draw one row by its index.
 */
#include "VexoKitUI/Design/Emblems/VexoEmblemShapes.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>

#include "VexoKitUI/Design/Emblems/VexoFlatDraw.h"

namespace VexoEmblemShapes {

namespace {

// Rows give angles in degrees, and the canvas takes radians.
constexpr double kDegree = std::numbers::pi / 180;

// Reads one item of a row, token by token.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool atEnd()
    {
        skipSpace();
        return position_ >= text_.size();
    }

    bool peekWord(std::string_view word)
    {
        skipSpace();
        // Every accept and peek skips leading whitespace first, so items may space their tokens
        // freely.
        if (text_.substr(position_, word.size()) != word) {
            return false;
        }
        const std::size_t after = position_ + word.size();
        // Only whole words match: "primary" does not match the start of "primaryAlpha", because a
        // letter follows. A digit or a symbol after the word is allowed, so "RR(" matches "RR".
        return after >= text_.size() || !std::isalpha(static_cast<unsigned char>(text_[after]));
    }

    bool acceptWord(std::string_view word)
    {
        if (!peekWord(word)) {
            return false;
        }
        position_ += word.size();
        return true;
    }

    void expectWord(std::string_view word)
    {
        if (!acceptWord(word)) {
            fail(std::string("expected \"") + std::string(word) + "\"");
        }
    }

    // A word immediately followed by a number, as in "w3.6" or "r6".
    std::optional<double> acceptPrefixedNumber(char prefix)
    {
        skipSpace();
        // The prefix must be followed directly by a digit or a dot, so "r6" and "r.5" are read,
        // while "r 6", "r-6" and "round" are not.
        if (position_ + 1 < text_.size() && text_[position_] == prefix
            && (std::isdigit(static_cast<unsigned char>(text_[position_ + 1])) || text_[position_ + 1] == '.')) {
            ++position_;
            return number();
        }
        return std::nullopt;
    }

    bool acceptSymbol(std::string_view symbol)
    {
        skipSpace();
        if (text_.substr(position_, symbol.size()) == symbol) {
            position_ += symbol.size();
            return true;
        }
        return false;
    }

    void expectSymbol(std::string_view symbol)
    {
        if (!acceptSymbol(symbol)) {
            fail(std::string("expected \"") + std::string(symbol) + "\"");
        }
    }

    double number()
    {
        skipSpace();
        double value = 0;
        const char* begin = text_.data() + position_;
        const char* end = text_.data() + text_.size();
        // A range "a..b" must not read "a." as a number.
        const char* stop = begin;
        // The text is scanned first, so that from_chars only sees a plausible number: an optional
        // sign, digits, a dot only when a digit follows, and 'e' with an optional sign right after
        // it. In "10..40" the scan stops before the first dot, leaving ".." for the caller.
        if (stop < end && (*stop == '-' || *stop == '+')) {
            ++stop;
        }
        while (stop < end && (std::isdigit(static_cast<unsigned char>(*stop))
                              || (*stop == '.' && stop + 1 < end && std::isdigit(static_cast<unsigned char>(stop[1])))
                              || *stop == 'e' || ((*stop == '-' || *stop == '+') && stop[-1] == 'e'))) {
            ++stop;
        }
        const auto [next, error] = std::from_chars(begin, stop, value);
        // Fails when nothing was scanned, when from_chars reports an error such as out of range,
        // or when it stops short of the scan. For example, "1e" is scanned whole, but only "1"
        // parses.
        if (error != std::errc() || next != stop || stop == begin) {
            fail("expected a number");
        }
        position_ = static_cast<std::size_t>(stop - text_.data());
        return value;
    }

    [[noreturn]] void fail(const std::string& what) const
    {
        // The message names the unread rest and the whole item, for example expected ")" at "r6
        // primary" in "RR(10, 20, 30, 40 r6 primary".
        throw ParseError(what + " at \"" + std::string(text_.substr(position_)) + "\" in \"" + std::string(text_) + "\"");
    }

private:
    void skipSpace()
    {
        while (position_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[position_]))) {
            ++position_;
        }
    }

    std::string_view text_;
    std::size_t position_ = 0;
};

// (x, y, w, h) after the opening word.
QRectF readRect(Reader& reader)
{
    // Exactly four numbers are expected, separated by commas and enclosed in parentheses.
    reader.expectSymbol("(");
    const double x = reader.number();
    reader.expectSymbol(",");
    const double y = reader.number();
    reader.expectSymbol(",");
    const double w = reader.number();
    reader.expectSymbol(",");
    const double h = reader.number();
    reader.expectSymbol(")");
    return {x, y, w, h};
}

// RR(x, y, w, h rR)
VexoEmblemPath readRoundedRect(Reader& reader)
{
    reader.expectSymbol("(");
    const double x = reader.number();
    reader.expectSymbol(",");
    const double y = reader.number();
    reader.expectSymbol(",");
    const double w = reader.number();
    reader.expectSymbol(",");
    const double h = reader.number();
    // The radius follows the height with no comma, as in "(20, 30, 60, 40 r6)".
    const auto r = reader.acceptPrefixedNumber('r');
    if (!r) {
        reader.fail("expected the corner radius");
    }
    reader.expectSymbol(")");
    return VexoEmblemPath::makeRoundedRect(x, y, w, h, *r);
}

VexoEmblemPath readPath(Reader& reader)
{
    VexoEmblemPath path;
    bool any = false;
    // The commands are "M x y", "L x y", "C x y / x1 y1 / x2 y2" (end point first, as in
    // VexoEmblemPath::curve) and "Z". The loop stops at the first other word and leaves it,
    // usually the paint, for the caller. For example, "M 10 10 L 20 10 Z primary" reads three
    // commands.
    for (;;) {
        if (reader.acceptWord("M")) {
            const double x = reader.number();
            path.move(x, reader.number());
        } else if (reader.acceptWord("L")) {
            const double x = reader.number();
            path.line(x, reader.number());
        } else if (reader.acceptWord("C")) {
            const double x = reader.number();
            const double y = reader.number();
            reader.expectSymbol("/");
            const double x1 = reader.number();
            const double y1 = reader.number();
            reader.expectSymbol("/");
            const double x2 = reader.number();
            const double y2 = reader.number();
            path.curve(x, y, x1, y1, x2, y2);
        } else if (reader.acceptWord("Z")) {
            path.close();
        } else {
            break;
        }
        any = true;
    }
    // An item that names a path but gives no command fails here instead of drawing an empty path.
    if (!any) {
        reader.fail("expected a path");
    }
    return path;
}

double readWidth(Reader& reader)
{
    // The width is written "w3.6", with the number attached to the prefix.
    const auto width = reader.acceptPrefixedNumber('w');
    if (!width) {
        reader.fail("expected a stroke width");
    }
    return *width;
}

PaintSpec readSinglePaint(Reader& reader)
{
    using Kind = PaintSpec::Kind;
    auto withValue = [&](Kind kind) {
        reader.expectSymbol("(");
        const double value = reader.number();
        reader.expectSymbol(")");
        return PaintSpec{kind, value};
    };
    // Four kinds take a value in parentheses, as in "primaryAlpha(0.4)". Whole-word matching lets
    // the plain "primary" entry below sit after them without taking their names.
    if (reader.acceptWord("primaryAlpha")) {
        return withValue(Kind::primaryAlpha);
    }
    if (reader.acceptWord("accentAlpha")) {
        return withValue(Kind::accentAlpha);
    }
    if (reader.acceptWord("cutout")) {
        return withValue(Kind::cutout);
    }
    if (reader.acceptWord("direct")) {
        // The direct form takes a bare number, "direct cutout 0.5", with no parentheses.
        reader.expectWord("cutout");
        return PaintSpec{Kind::directCutout, reader.number()};
    }
    const struct {
        std::string_view word;
        Kind kind;
    } plain[] = {
        {"primary", Kind::primary},   {"accent", Kind::accent},       {"mid", Kind::mid},
        {"soft", Kind::soft},         {"stroke", Kind::stroke},       {"onPrimaryAccent", Kind::onPrimaryAccent},
        {"cubeTintA", Kind::cubeTintA}, {"cubeTintB", Kind::cubeTintB}, {"antennaTint", Kind::antennaTint},
        {"standTint", Kind::standTint},
    };
    for (const auto& entry : plain) {
        if (reader.acceptWord(entry.word)) {
            return PaintSpec{entry.kind, 0};
        }
    }
    // fail throws, so falling out of the loop never returns a paint.
    reader.fail("expected a paint");
}

// A paint, or "P (glass) / Q (flat)".
void readPaint(Reader& reader, ShapeRecord& record)
{
    // A single paint serves both modes. The "(" that starts the two-paint form, "primary (glass) /
    // accent (flat)", cannot be mistaken for a valued paint, because those paints have already
    // consumed their own parentheses.
    record.glassPaint = readSinglePaint(reader);
    record.flatPaint = record.glassPaint;
    if (reader.acceptSymbol("(")) {
        reader.expectWord("glass");
        reader.expectSymbol(")");
        reader.expectSymbol("/");
        record.flatPaint = readSinglePaint(reader);
        reader.expectSymbol("(");
        reader.expectWord("flat");
        reader.expectSymbol(")");
    }
}

// The whole shield some emblems are cut into.
VexoEmblemPath shieldOutline()
{
    // A closed path mirrored about x = 50, used whole by "shield outline" items.
    return VexoEmblemPath()
        .move(50, 22.5)
        .line(73, 31.2)
        .curve(50, 76.5, 73, 49.6, 65.8, 65.8)
        .curve(27, 31.2, 34.2, 65.8, 27, 49.6)
        .close();
}

ShapeRecord readItem(std::string_view item)
{
    using Kind = ShapeRecord::Kind;
    Reader reader(item);
    ShapeRecord record;
    // An item starts with a keyword. The item kinds and the plain paint word "stroke" do not meet,
    // because paints are only read after the geometry.
    if (reader.acceptWord("save")) {
        record.kind = Kind::save;
    } else if (reader.acceptWord("restore")) {
        record.kind = Kind::restore;
    } else if (reader.acceptWord("translate")) {
        record.kind = Kind::translate;
        reader.expectSymbol("(");
        const double x = reader.number();
        reader.expectSymbol(",");
        record.center = QPointF(x, reader.number());
        reader.expectSymbol(")");
    } else if (reader.acceptWord("rotate")) {
        record.kind = Kind::rotate;
        reader.expectSymbol("(");
        record.startDegrees = reader.number();
        reader.expectSymbol(")");
    } else if (reader.acceptWord("clip")) {
        record.kind = Kind::clip;
        record.rect = readRect(reader);
    } else if (reader.acceptWord("displayFrame")) {
        record.kind = Kind::displayFrame;
    } else if (reader.acceptWord("foldedSheet")) {
        record.kind = Kind::foldedSheet;
    } else if (reader.acceptWord("splitShield")) {
        record.kind = Kind::splitShield;
    } else if (reader.acceptWord("halo")) {
        record.kind = Kind::halo;
        // A halo takes a rounded rect, an oval or a path, and no paint. The optional "(glass
        // only)" is accepted and dropped, since draw only uses halos in glass mode anyway.
        if (reader.acceptWord("RR")) {
            record.path = readRoundedRect(reader);
        } else if (reader.acceptWord("oval")) {
            record.haloIsOval = true;
            record.rect = readRect(reader);
        } else {
            record.path = readPath(reader);
        }
        if (reader.acceptSymbol("(")) {
            reader.expectWord("glass");
            reader.expectWord("only");
            reader.expectSymbol(")");
        }
    } else if (reader.acceptWord("shield")) {
        reader.expectWord("outline");
        record.kind = Kind::fillPath;
        record.path = shieldOutline();
        readPaint(reader, record);
    } else if (reader.acceptWord("stroke")) {
        if (reader.acceptWord("RR")) {
            record.kind = Kind::strokePath;
            record.path = readRoundedRect(reader);
        } else if (reader.acceptWord("path")) {
            record.kind = Kind::strokePath;
            record.path = readPath(reader);
        } else if (reader.acceptWord("arc")) {
            // The form is "stroke arc c(50, 35) r19, 210..330 deg" followed by the width and the
            // paint. The ".." depends on number() leaving the dots unread.
            record.kind = Kind::strokeArc;
            reader.expectWord("c");
            reader.expectSymbol("(");
            const double x = reader.number();
            reader.expectSymbol(",");
            record.center = QPointF(x, reader.number());
            reader.expectSymbol(")");
            const auto radius = reader.acceptPrefixedNumber('r');
            if (!radius) {
                reader.fail("expected the arc's radius");
            }
            record.radius = *radius;
            reader.expectSymbol(",");
            record.startDegrees = reader.number();
            reader.expectSymbol("..");
            record.endDegrees = reader.number();
            reader.expectWord("deg");
        } else {
            reader.fail("expected RR, path or arc");
        }
        // Every stroke kind, whether RR, path or arc, then takes a width and a paint in that
        // order.
        record.width = readWidth(reader);
        readPaint(reader, record);
    } else if (reader.acceptWord("outline")) {
        reader.expectWord("oval");
        record.kind = Kind::strokeOval;
        record.rect = readRect(reader);
        record.width = readWidth(reader);
        readPaint(reader, record);
    } else if (reader.acceptWord("RR")) {
        record.kind = Kind::fillPath;
        record.path = readRoundedRect(reader);
        readPaint(reader, record);
    } else if (reader.acceptWord("oval")) {
        record.kind = Kind::fillOval;
        record.rect = readRect(reader);
        readPaint(reader, record);
    } else if (reader.acceptWord("path")) {
        record.kind = Kind::fillPath;
        record.path = readPath(reader);
        readPaint(reader, record);
    } else {
        reader.fail("unknown item");
    }
    // Any leftover text fails the whole item, such as a second paint written without the "(glass)
    // / … (flat)" form.
    if (!reader.atEnd()) {
        reader.fail("unexpected text");
    }
    return record;
}

QColor mixWithCutoutGrey(const QColor& primary, double share)
{
    const QColor grey = VexoEmblemTone::cutoutGrey();
    // share is the part of the primary colour and the rest is grey: at 0.6 each channel is 0.6 ·
    // primary + 0.4 · grey. Alpha is always 1.
    auto mix = [&](float a, float b) { return static_cast<float>(share * a + (1 - share) * b); };
    return QColor::fromRgbF(mix(primary.redF(), grey.redF()), mix(primary.greenF(), grey.greenF()),
                            mix(primary.blueF(), grey.blueF()), 1.0f);
}

FlatTints tintsFor(const QColor& primary, const QColor& fallback, const FlatTints& light, double firstShare,
                   double secondShare)
{
    // Qt has no grey colour space: a colour whose components cannot be read (an invalid one) takes the fallback.
    const QColor rgb = primary.isValid() ? primary.toRgb() : fallback;
    // A weighted brightness of the primary colour. White gives 1 and takes the fixed light pair,
    // while black gives 0 and is mixed with grey at the two shares.
    const double luma = 0.299 * rgb.redF() + 0.587 * rgb.greenF() + 0.114 * rgb.blueF();
    // At or below 0.72 the tints are derived from the primary colour; above it they are fixed.
    if (luma > 0.72) {
        return light;
    }
    return {mixWithCutoutGrey(rgb, firstShare), mixWithCutoutGrey(rgb, secondShare)};
}

} // namespace

std::vector<ShapeRecord> parse(std::string_view row)
{
    std::vector<ShapeRecord> records;
    std::size_t start = 0;
    // The <= lets the text after the last ';' be read too. A trailing ';' gives an empty item,
    // which is skipped, so "a;b;" gives two records. A ParseError from any item ends the whole
    // parse.
    while (start <= row.size()) {
        std::size_t end = row.find(';', start);
        if (end == std::string_view::npos) {
            end = row.size();
        }
        const std::string_view item = row.substr(start, end - start);
        // Items made only of spaces, tabs and newlines are dropped.
        if (item.find_first_not_of(" \n\t") != std::string_view::npos) {
            records.push_back(readItem(item));
        }
        start = end + 1;
    }
    return records;
}

FlatTints cubeTints(const QColor& primary)
{
    // The first tint holds 60 % of the primary colour and the second 42 %, so the second is the
    // greyer of the two.
    return tintsFor(primary, QColor::fromRgbF(0.17f, 0.21f, 0.54f), {QColor(95, 134, 194), QColor(66, 98, 150)}, 0.6,
                    0.42);
}

FlatTints antennaAndStandTints(const QColor& primary)
{
    // Here the first tint, for the antenna, holds 44 % of the primary colour and the second, for
    // the stand, 56 %.
    return tintsFor(primary, QColor::fromRgbF(0.15f, 0.18f, 0.51f), {QColor(112, 144, 196), QColor(126, 156, 206)},
                    0.44, 0.56);
}

VexoFlatPaint resolve(const PaintSpec& spec, const VexoEmblemTone& tone)
{
    using Kind = PaintSpec::Kind;
    switch (spec.kind) {
    case Kind::primary: return tone.primary();
    case Kind::accent: return tone.accent();
    case Kind::mid: return tone.mid();
    case Kind::soft: return tone.soft();
    case Kind::stroke: return tone.stroke();
    case Kind::onPrimaryAccent: return tone.onPrimaryAccent();
    case Kind::primaryAlpha: return tone.primaryAlpha(spec.value);
    case Kind::accentAlpha: return tone.accentAlpha(spec.value);
    case Kind::cutout: return tone.cutout(spec.value);
    // Unlike the tone's own cutout, this builds the erase paint directly from the value.
    case Kind::directCutout: return VexoFlatPaint::cutout(spec.value);
    case Kind::cubeTintA: return VexoFlatPaint::color(cubeTints(tone.primaryColor()).first);
    case Kind::cubeTintB: return VexoFlatPaint::color(cubeTints(tone.primaryColor()).second);
    case Kind::antennaTint: return VexoFlatPaint::color(antennaAndStandTints(tone.primaryColor()).first);
    case Kind::standTint: return VexoFlatPaint::color(antennaAndStandTints(tone.primaryColor()).second);
    }
    // Reached only for a kind value outside the listed cases, and then falls back to the primary
    // paint.
    return tone.primary();
}

std::vector<std::vector<ShapeRecord>> parseRows(const std::vector<std::string>& rows)
{
    std::vector<std::vector<ShapeRecord>> parsed;
    // Each result sits at the same index as its text row. A ParseError in any row propagates out,
    // and nothing is returned.
    parsed.reserve(rows.size());
    for (const std::string& row : rows) {
        parsed.push_back(parse(row));
    }
    return parsed;
}

bool drawRow(const std::vector<std::vector<ShapeRecord>>& rows, std::size_t index, VexoEmblemCanvas& canvas,
             const VexoEmblemTone& tone)
{
    // An index past the table, or a row that parsed to no records such as a blank row, draws
    // nothing and reports false.
    if (index >= rows.size() || rows[index].empty()) {
        return false;
    }
    draw(rows[index], canvas, tone);
    return true;
}

void draw(const std::vector<ShapeRecord>& shapes, VexoEmblemCanvas& canvas, const VexoEmblemTone& tone)
{
    using Kind = ShapeRecord::Kind;
    for (const ShapeRecord& shape : shapes) {
        // A paint is resolved for every record, including save, clip and the others that ignore
        // it.
        const VexoFlatPaint paint = resolve(tone.isWhiteGlass() ? shape.glassPaint : shape.flatPaint, tone);
        switch (shape.kind) {
        case Kind::fillPath: canvas.fillPath(shape.path, paint); break;
        case Kind::strokePath: canvas.strokePath(shape.path, paint, shape.width); break;
        case Kind::fillOval: canvas.fillOval(shape.rect, paint); break;
        case Kind::strokeOval: canvas.strokeOval(shape.rect, paint, shape.width); break;
        case Kind::strokeArc:
            // The stored degrees become radians only at draw time, so the records keep the rows'
            // numbers.
            canvas.strokeArc(shape.center, shape.radius, shape.startDegrees * kDegree, shape.endDegrees * kDegree, paint,
                             shape.width);
            break;
        case Kind::halo:
            // Separates an upper shape from the one beneath; flat mode has nothing to separate.
            if (tone.isWhiteGlass()) {
                if (shape.haloIsOval) {
                    // cutout(1) erases fully. On a painter canvas this needs an image with alpha
                    // beneath to have any effect.
                    canvas.fillOval(shape.rect, VexoFlatPaint::cutout(1));
                } else {
                    canvas.fillPath(shape.path, VexoFlatPaint::cutout(1));
                }
            }
            break;
        case Kind::displayFrame: VexoFlatDraw::displayFrame(canvas, tone); break;
        case Kind::foldedSheet: VexoFlatDraw::foldedSheet(canvas, tone); break;
        case Kind::splitShield: VexoFlatDraw::splitShield(canvas, tone); break;
        case Kind::save: canvas.save(); break;
        case Kind::restore: canvas.restore(); break;
        case Kind::translate: canvas.translate(shape.center.x(), shape.center.y()); break;
        // Rotation angles are stored in startDegrees, like an arc's start angle.
        case Kind::rotate: canvas.rotate(shape.startDegrees * kDegree); break;
        case Kind::clip: canvas.clipToRect(shape.rect); break;
        }
    }
}

} // namespace VexoEmblemShapes
