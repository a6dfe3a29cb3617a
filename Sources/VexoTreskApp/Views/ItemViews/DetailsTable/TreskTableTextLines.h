// The details table's cell texts laid out once and kept, by text, font, width and direction: a repaint of a
// cell (a repeated date, size or kind, a row scrolled back into view, a selection drawn again) draws glyphs
// already shaped instead of eliding and shaping its text twice more. What it draws is what
// QPainter::drawText draws for the elided line, placed the same way.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <Qt>

#include <cstddef>
#include <list>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class QPainter;
class QTextLayout;

namespace vexo::app {

class TreskTableTextLines {
public:
    // The one the table's cells share (GUI thread only).
    static TreskTableTextLines& shared();

    TreskTableTextLines();
    ~TreskTableTextLines();

    // One line of `text` inside `rect`, elided at `elide` to the rect's width, vertically centred, with the
    // painter's pen; the painter's font becomes `font`.
    void paint(QPainter& painter, const QRect& rect, const QString& text, const QFont& font, Qt::Alignment alignment,
               Qt::TextElideMode elide);

    // While off, paint() lays out and keeps the line but draws nothing: rows about to be shown are laid out
    // ahead of the paint that shows them.
    void setDrawing(bool drawing) { drawing_ = drawing; }
    bool isDrawing() const { return drawing_; }

    // How many laid-out lines are kept.
    std::size_t size() const { return lines_.size(); }
    void clear();

    // The most kept: a few screens of cells.
    static constexpr std::size_t kCapacity = 4096;

private:
    struct Key {
        QString text;
        QString font;
        int width = 0;
        int dotsPerInch = 0;
        int elide = 0;
        int direction = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    struct Line {
        std::unique_ptr<QTextLayout> layout;
        qreal naturalWidth = 0;
        qreal advance = 0;
        qreal height = 0;
    };
    using Recency = std::list<Key>;
    struct Entry {
        Line line;
        Recency::iterator recency;
    };

    // The laid-out line for the key, made on first use; nothing for a text the table's one-line layout
    // does not take as it is (line breaks, tabs, length variants, spaces at either end).
    const Line* lineFor(const Key& key, const QPainter& painter, const QFont& font);
    // The font's key, kept for the few fonts the cells paint with: QFont::key() writes out every property.
    const QString& fontKey(const QFont& font);

    std::unordered_map<Key, Entry, KeyHash> lines_;
    Recency recency_; // most recent first
    bool drawing_ = true;
    std::vector<std::pair<QFont, QString>> fontKeys_;
};

} // namespace vexo::app
