/*
 * Draws report text, lines, fills and bitmaps through a borrowed QPainter. Brush, pen and font are
 * kept in the canvas and reach the painter only when something is drawn. Text and line drawing
 * save and restore the painter around their changes, whereas the origin and the clip set here last
 * until they are changed. Without a painter, drawing does nothing and text measures 0.
 */
#include "TLRQtCanvas.h"

#include <QFontMetrics>
#include <QImage>

namespace orbisk::report {

namespace {

QColor ToQColor(TLRColor c) {
    // Reads the value as 0xRRGGBB and ignores the top byte, so the colour is opaque: 0x00FF0000 is
    // red.
    return QColor::fromRgb(c);
}

QRect ToQRect(const TLRRect& r) {
    // Built from width and height because QRect's corner constructor would count the right and
    // bottom edges as inside.
    return QRect(r.left, r.top, r.Width(), r.Height());
}

int ToQtFlags(unsigned flags) {
    int q = Qt::AlignTop;
    // Without DT_WORDBREAK the text stays on one line, and Qt treats line breaks in it as spaces.
    q |= (flags & DT_WORDBREAK) != 0 ? Qt::TextWordWrap : Qt::TextSingleLine;
    // Right wins when both DT_RIGHT and DT_CENTER are given.
    if ((flags & DT_RIGHT) != 0) {
        q |= Qt::AlignRight;
    } else if ((flags & DT_CENTER) != 0) {
        q |= Qt::AlignHCenter;
    } else {
        q |= Qt::AlignLeft;
    }
    return q;
}

}  // namespace

void TLRQtCanvas::Attach(QPainter* painter) {
    painter_ = painter;
    // The font was resolved for the previous device or for none, so it is resolved again for this
    // one.
    SetFont(font_);
}

// The point size is resolved against the painter's device, so text keeps its size on paper.
void TLRQtCanvas::SetFont(const TLRFont& font) {
    font_ = font;
    QFont q(QString::fromStdString(font.name));
    q.setPointSizeF(font.size);
    q.setBold(font.bold);
    q.setItalic(font.italic);
    qfont_ = painter_ != nullptr ? QFont(q, painter_->device()) : q;
}

int TLRQtCanvas::TextHeight(const std::string&) {
    if (painter_ == nullptr) {
        return 0;
    }
    return QFontMetrics(qfont_, painter_->device()).height();
}

// Changes the painter's font, pen and background, so callers check for a painter and wrap the call
// in save() and restore().
void TLRQtCanvas::PrepareText() {
    painter_->setFont(qfont_);
    painter_->setPen(ToQColor(font_.color));
    if (brush_.style == TBrushStyle::bsSolid) {
        painter_->setBackgroundMode(Qt::OpaqueMode);
        painter_->setBackground(ToQColor(brush_.color));
    } else {
        painter_->setBackgroundMode(Qt::TransparentMode);
    }
}

int TLRQtCanvas::DrawText(const std::string& text, TLRRect& rect, unsigned flags) {
    if (painter_ == nullptr) {
        return 0;
    }
    const QString q = QString::fromStdString(text);
    // Only measures: the left and top of rect stay and the other two edges move. A text needing 50
    // by 12 at 10,20 sets right to 60 and bottom to 32.
    if ((flags & DT_CALCRECT) != 0) {
        const QFontMetrics metrics(qfont_, painter_->device());
        // Wrapped text is measured against the width of rect, at least 1; a single line gets a
        // width it will not reach.
        const int width = (flags & DT_WORDBREAK) != 0 ? std::max(rect.Width(), 1) : 1 << 24;
        const QRect needed = metrics.boundingRect(QRect(0, 0, width, 1 << 24), ToQtFlags(flags), q);
        rect.right = rect.left + needed.width();
        rect.bottom = rect.top + needed.height();
        return needed.height();
    }
    painter_->save();
    PrepareText();
    // Intersecting keeps a clip set through SetClipRect in force; replacing it would let text out
    // of that area.
    painter_->setClipRect(ToQRect(rect), Qt::IntersectClip);
    QRect drawn;
    painter_->drawText(ToQRect(rect), ToQtFlags(flags), q, &drawn);
    painter_->restore();
    return drawn.height();
}

void TLRQtCanvas::TextOut(int x, int y, const std::string& text) {
    if (painter_ == nullptr) {
        return;
    }
    painter_->save();
    PrepareText();
    // x and y are the top left corner of the text, not its baseline. The huge box and TextDontClip
    // keep it from being cut off.
    painter_->drawText(QRect(x, y, 1 << 20, 1 << 20),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                       QString::fromStdString(text));
    painter_->restore();
}

void TLRQtCanvas::FillRect(const TLRRect& rect) {
    if (painter_ == nullptr || brush_.style == TBrushStyle::bsClear) {
        return;
    }
    painter_->fillRect(ToQRect(rect), ToQColor(brush_.color));
}

// Like the platform's line drawing, the end point itself is left out of thin lines; wide pens
// are centred on the line with round ends.
void TLRQtCanvas::Line(TLRPoint from, TLRPoint to) {
    if (painter_ == nullptr) {
        return;
    }
    QPen pen(ToQColor(pen_.color));
    pen.setWidth(pen_.width);
    pen.setStyle(pen_.style == TPenStyle::psDot ? Qt::DotLine : Qt::SolidLine);
    pen.setCapStyle(pen_.width > 1 ? Qt::RoundCap : Qt::FlatCap);
    painter_->save();
    painter_->setPen(pen);
    painter_->setRenderHint(QPainter::Antialiasing, false);
    // Only horizontal and vertical lines are shortened: 10,5 to 20,5 is drawn to 19,5. Slanted and
    // zero-length lines keep their end point.
    if (pen_.width <= 1 && (from.x == to.x || from.y == to.y) && !(from == to)) {
        to.x += from.x < to.x ? -1 : from.x > to.x ? 1 : 0;
        to.y += from.y < to.y ? -1 : from.y > to.y ? 1 : 0;
    }
    painter_->drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y));
    painter_->restore();
}

QImage TLRQtCanvas::ToImage(const TLRDib& dib) {
    QImage image(dib.Width(), dib.Height(), QImage::Format_RGB32);
    for (int y = 0; y < dib.Height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < dib.Width(); ++x) {
            // Format_RGB32 expects 0xFF in the top byte of each pixel.
            line[x] = 0xFF000000u | dib.Pixel(x, y);
        }
    }
    return image;
}

void TLRQtCanvas::StretchDIBits(const TLRRect& dest, const TLRDib& dib) {
    // A destination without a positive width and height draws nothing; it does not mirror the
    // bitmap.
    if (painter_ == nullptr || dib.Empty() || dest.Width() <= 0 || dest.Height() <= 0) {
        return;
    }
    painter_->drawImage(ToQRect(dest), ToImage(dib));
}

void TLRQtCanvas::SetOrigin(TLRPoint origin) {
    if (painter_ != nullptr) {
        // The reset makes origins absolute: 10,0 followed by 30,0 ends at 30, not 40. It also
        // drops any other transform on the painter.
        painter_->resetTransform();
        painter_->translate(origin.x, origin.y);
    }
}

void TLRQtCanvas::SetClipRect(const TLRRect& rect) {
    if (painter_ != nullptr) {
        // Replaces the earlier clip and is read in the current coordinates, so the origin has to
        // be set first.
        painter_->setClipRect(ToQRect(rect));
    }
}

void TLRQtCanvas::ClearClipRect() {
    if (painter_ != nullptr) {
        painter_->setClipping(false);
    }
}

}  // namespace orbisk::report
