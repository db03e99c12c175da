// Text and pictures on ports, rendered by Qt and blended into the port's pixels.
#include "QuickDraw.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

// Holds premultiplied ARGB32 pixels, as converted by GetPicture; BlendInto adds the colours as
// they are and relies on that format.
struct Picture {
    QImage image;
};

namespace {

// Font numbers are handed out per family on first lookup; 0 is the
// application's own font.
std::vector<QString>& FontFamilies() {
    // The family at index i has font number i + 1. Entries are only appended, since ports and the
    // font caches keep the numbers.
    static std::vector<QString> families;
    return families;
}

struct FontAndMetrics {
    QFont font;
    QFontMetrics metrics;
};

// Fonts are looked up once per family, size and face: the readouts redraw
// their text many times a second.
const FontAndMetrics& PortFont(const GrafPort& port) {
    // Entries are never erased, and a std::map keeps its elements in place when it grows, so the
    // returned references stay valid.
    static std::map<std::tuple<short, short, short>, FontAndMetrics> cache;
    const auto key = std::make_tuple(port.fontNum, port.textSize, port.textFace);
    if (auto found = cache.find(key); found != cache.end()) return found->second;
    QFont font = QGuiApplication::font();
    const auto& families = FontFamilies();
    // Zero, negative numbers and numbers not handed out yet keep the application's font.
    if (port.fontNum > 0 && port.fontNum <= short(families.size())) font.setFamily(families[port.fontNum - 1]);
    font.setPixelSize(std::max<int>(port.textSize, 1));
    font.setBold(port.textFace & bold);
    font.setItalic(port.textFace & italic);
    font.setUnderline(port.textFace & underline);
    return cache.emplace(key, FontAndMetrics{font, QFontMetrics(font)}).first->second;
}

// Blends a rendered image into the port with its top-left at (left, top),
// inside the port's bounds and clip.
void BlendInto(GrafPort& port, const QImage& image, int left, int top) {
    const Rect& c = port.clip;
    // The visible part is the overlap of image, port and clip, with ends exclusive. An image 10
    // wide at left -3 in a wide port with an open clip covers columns 0 to 6, and reading starts
    // at its own column 3.
    const int rowStart = std::max({top, 0, int(c.top)});
    const int rowEnd = std::min({top + image.height(), port.height, int(c.bottom)});
    const int columnStart = std::max({left, 0, int(c.left)});
    const int columnEnd = std::min({left + image.width(), port.width, int(c.right)});
    // With nothing visible the change callback is not called either.
    if (rowEnd <= rowStart || columnEnd <= columnStart) return;
    for (int py = rowStart; py < rowEnd; ++py) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(py - top));
        for (int px = columnStart; px < columnEnd; ++px) {
            const QRgb ink = line[px - left];
            const int alpha = qAlpha(ink);
            if (alpha == 0) continue;
            UInt8* p = port.PixelAt(px, py);
            const int rgb[3] = {qRed(ink), qGreen(ink), qBlue(ink)};
            // The ink is premultiplied, so only the old pixel is scaled. Ink 128 at alpha 128 over
            // 200 gives 128 + 200 * 127 / 255 = 227. No ink channel exceeds its alpha, so the sum
            // fits a byte. The port's alpha byte, p[0], is left alone.
            for (int i = 0; i < 3; ++i) p[i + 1] = UInt8(rgb[i] + p[i + 1] * (255 - alpha) / 255);
        }
    }
    port.NoteChanged(MakeRect(rowStart, columnStart, rowEnd, columnEnd));
}

}  // namespace

// Only stores the number in the current port; PortFont reads it at the next measuring or drawing.
// The size and face setters work the same way, and without a current port they do nothing.
void TextFont(short fontNum) {
    GrafPtr port;
    GetPort(&port);
    if (port) port->fontNum = fontNum;
}

void TextSize(short size) {
    GrafPtr port;
    GetPort(&port);
    if (port) port->textSize = size;
}

void TextFace(short face) {
    GrafPtr port;
    GetPort(&port);
    if (port) port->textFace = face;
}

void GetFNum(ConstStr255Param name, short* fontNum) {
    const QString family = QString::fromLatin1(PascalToString(name).c_str());
    *fontNum = 0;
    const QStringList installed = QFontDatabase::families();
    if (!installed.contains(family, Qt::CaseInsensitive)) return;
    auto& families = FontFamilies();
    for (std::size_t i = 0; i < families.size(); ++i) {
        // Ignoring case gives two spellings of one family the same number.
        if (families[i].compare(family, Qt::CaseInsensitive) == 0) {
            *fontNum = short(i + 1);
            return;
        }
    }
    families.push_back(family);
    *fontNum = short(families.size());
}

void GetFontInfo(FontInfo* info) {
    GrafPtr port;
    GetPort(&port);
    *info = FontInfo{};
    // Without a current port all four metrics stay zero.
    if (!port) return;
    const QFontMetrics& metrics = PortFont(*port).metrics;
    *info = FontInfo{short(metrics.ascent()), short(metrics.descent()), short(metrics.maxWidth()),
                     short(metrics.leading())};
}

short StringWidth(ConstStr255Param text) { return UnicodeTextWidth(QString::fromLatin1(PascalToString(text).c_str())); }

// Measures with the same cached metrics as Render, so the result matches how far DrawUnicodeText
// moves the pen.
short UnicodeTextWidth(const QString& text) {
    GrafPtr port;
    GetPort(&port);
    if (!port) return 0;
    return short(PortFont(*port).metrics.horizontalAdvance(text));
}

namespace {

struct RenderedText {
    QImage image;  // only the inked part
    int advance;
    int left;      // of the image, from the pen
    int top;       // of the image, from the baseline
};

// The smallest part of a rendering that holds ink, and where it lies.
QRect InkBounds(const QImage& image) {
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Uniting with the initial null rectangle yields the pixel itself. Ink at (2, 3) and
            // (5, 4) gives a rectangle 4 wide and 2 high; an image without ink gives a null one.
            if (qAlpha(line[x]) != 0) ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// Renders text in the port's font and colour. The readouts draw the same few
// strings many times a second, so renderings are kept (a bounded number).
const RenderedText& Render(const GrafPort& port, const QString& string) {
    using Key = std::tuple<short, short, short, UInt16, UInt16, UInt16, QString>;
    static std::map<Key, RenderedText> cache;
    const RGBColor& c = port.foreColor;
    const Key key{port.fontNum, port.textSize, port.textFace, c.red, c.green, c.blue, string};
    if (auto found = cache.find(key); found != cache.end()) return found->second;
    // Emptying the cache destroys every rendering, so a reference from Render is good only until
    // the next call that has to render something new.
    if (cache.size() >= 512) cache.clear();
    const auto& [font, metrics] = PortFont(port);
    const int advance = metrics.horizontalAdvance(string);
    // Added on both sides: a height of 16 leaves 8 pixels left and right of the advance.
    const int slack = metrics.height() / 2;  // room for italic overhang
    QImage image(advance + 2 * slack, metrics.ascent() + metrics.descent() + 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is scanned and copied.
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(QColor(c.red >> 8, c.green >> 8, c.blue >> 8));
        painter.drawText(slack, metrics.ascent(), string);
    }
    const QRect ink = InkBounds(image);
    // Turns image positions into offsets from the pen, as the text was drawn at (slack, ascent).
    // With slack 8 and ascent 12, ink starting at (9, 3) gives left 1 and top -9. For blank text
    // the null rectangle makes copy() return the whole transparent image.
    return cache.emplace(key, RenderedText{image.copy(ink), advance, ink.left() - slack, ink.top() - metrics.ascent()})
        .first->second;
}

}  // namespace

void DrawString(ConstStr255Param text) {
    // The first byte of a Pascal string is its length, the characters follow.
    DrawUnicodeText(QString::fromLatin1(reinterpret_cast<const char*>(text + 1), text[0]));
}

void DrawUnicodeText(const QString& text) {
    GrafPtr port;
    GetPort(&port);
    if (!port || text.isEmpty()) return;
    const RenderedText& rendered = Render(*port, text);
    if (!rendered.image.isNull()) {
        BlendInto(*port, rendered.image, port->pen.h + rendered.left, port->pen.v + rendered.top);
    }
    // Moves by the advance, not the inked width, so blanks count and consecutive calls join up.
    port->pen.h = short(port->pen.h + rendered.advance);
}

// The map owns the pictures and never drops one, so a handle stays valid for the rest of the run
// and callers must not delete it. A missing picture is not remembered and is looked for again on
// the next call.
PicHandle GetPicture(short id) {
    static std::map<short, Picture> pictures;
    auto found = pictures.find(id);
    if (found != pictures.end()) return &found->second;
    QImage image(QString(":/pictures/%1.png").arg(id));
    if (image.isNull()) return nullptr;
    return &pictures.emplace(id, Picture{image.convertToFormat(QImage::Format_ARGB32_Premultiplied)})
                .first->second;
}

void DrawPicture(PicHandle picture, const Rect* frame) {
    GrafPtr port;
    GetPort(&port);
    if (!port || !picture) return;
    const int width = frame->right - frame->left, height = frame->bottom - frame->top;
    if (width <= 0 || height <= 0) return;
    // Scales to the full frame before clipping, so a partly hidden frame shows the matching part
    // of the picture.
    const QImage scaled = picture->image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    BlendInto(*port, scaled, frame->left, frame->top);
}
