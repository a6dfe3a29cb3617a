#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditLineEndings.h"

#include <QTextBlock>
#include <QTextDocument>

namespace QuickEditLineEndings {

namespace {

constexpr char16_t kParagraphSeparator = 0x2029;
constexpr char16_t kFrameStart = 0xFDD0;
constexpr char16_t kFrameEnd = 0xFDD1;

// The break that starts at `i`, and how many units it takes; none for any other character.
bool endingAt(QStringView text, qsizetype i, Ending& ending, qsizetype& units)
{
    units = 1;
    switch (text[i].unicode()) {
    case u'\r':
        if (i + 1 < text.size() && text[i + 1] == u'\n') {
            ending = crlf;
            units = 2;
        } else {
            ending = cr;
        }
        return true;
    case u'\n': ending = lf; return true;
    case kParagraphSeparator: ending = paragraph; return true;
    case kFrameStart: ending = frameStart; return true;
    case kFrameEnd: ending = frameEnd; return true;
    default: return false;
    }
}

QStringView spelling(Ending ending)
{
    static const char16_t kBreaks[][3] = {u"\n", u"\r\n", u"\r", {kParagraphSeparator, 0, 0}, {kFrameStart, 0, 0},
                                          {kFrameEnd, 0, 0}};
    return QStringView(kBreaks[ending]);
}

} // namespace

void tally(QStringView text, Tally& counts)
{
    Ending ending = lf;
    qsizetype units = 1;
    for (qsizetype i = 0; i < text.size(); i += units) {
        if (endingAt(text, i, ending, units) && ending <= cr) {
            ++counts[ending];
        }
    }
}

Ending usual(const Tally& counts)
{
    if (counts[crlf] > counts[lf] && counts[crlf] >= counts[cr]) {
        return crlf;
    }
    if (counts[cr] > counts[lf] && counts[cr] > counts[crlf]) {
        return cr;
    }
    return lf;
}

Ending usual(QStringView text)
{
    Tally counts{0, 0, 0};
    tally(text, counts);
    return usual(counts);
}

void markBlocks(QTextDocument& document, QStringView text) { markBlocks(document.begin(), text); }

void markBlocks(QTextBlock block, QStringView text)
{
    Ending ending = lf;
    qsizetype units = 1;
    for (qsizetype i = 0; i < text.size() && block.isValid(); i += units) {
        if (endingAt(text, i, ending, units)) {
            block.setUserState(ending);
            block = block.next();
        }
    }
}

Ending endingOf(int blockState, Ending usual)
{
    return blockState >= lf && blockState <= frameEnd ? static_cast<Ending>(blockState) : usual;
}

bool breaksLine(Ending ending) { return ending != frameStart && ending != frameEnd; }

QString text(const QTextDocument& document, Ending usual)
{
    QString whole;
    whole.reserve(document.characterCount() + document.blockCount());
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        whole += block.text();
        if (block.next().isValid()) {
            whole += spelling(endingOf(block.userState(), usual));
        }
    }
    return whole;
}

} // namespace QuickEditLineEndings
