/*
 * Carries out report canvas calls with a QPainter. Brush, pen and font are kept here and applied
 * inside each text or line call between save and restore, while SetOrigin and the clip methods
 * change the painter itself and last. Text is placed by the font's typographic metrics instead of
 * Qt's: UpdateLineMetrics derives lineHeight_ and shift_, which measuring and drawing both use.
 * Without a painter, drawing does nothing and measuring gives 0.
 */
#include "print/report/qt/PainterCanvas.h"

#include <QFontMetrics>
#include <QImage>
#include <QRawFont>
#include <cmath>

namespace orbisk::report {

namespace {

QColor ToQColor(ReportColor c) {
    return QColor::fromRgb(c);
}

QRect ToQRect(const ReportRect& r) {
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// Font tables store the high byte first. The 16-bit cast restores the sign: bytes FF 38 become
// -200, not 65336.
int BigEndian16(const QByteArray& table, int offset) {
    return static_cast<std::int16_t>((static_cast<std::uint8_t>(table[offset]) << 8) |
                                     static_cast<std::uint8_t>(table[offset + 1]));
}

int ToQtFlags(unsigned flags) {
    int q = Qt::AlignTop;
    q |= (flags & kTextWordBreak) != 0 ? Qt::TextWordWrap : Qt::TextSingleLine;
    // Right alignment wins when both alignment flags are set.
    if ((flags & kTextRight) != 0) {
        q |= Qt::AlignRight;
    } else if ((flags & kTextCenter) != 0) {
        q |= Qt::AlignHCenter;
    } else {
        q |= Qt::AlignLeft;
    }
    return q;
}

}  // namespace

void PainterCanvas::Attach(QPainter* painter) {
    painter_ = painter;
    // The font and its metrics depend on the painter's device, so both are worked out again for
    // the new one.
    SetFont(font_);
}

// The point size is resolved against the painter's device, so text keeps its size on paper.
void PainterCanvas::SetFont(const ReportFont& font) {
    font_ = font;
    QFont q(QString::fromStdString(font.name));
    q.setPointSizeF(font.size);
    q.setBold(font.bold);
    q.setItalic(font.italic);
    qfont_ = painter_ != nullptr ? QFont(q, painter_->device()) : q;
    UpdateLineMetrics();
}

// sTypoAscender and sTypoDescender of the OS/2 table, in units of the head table's unitsPerEm.
void PainterCanvas::UpdateLineMetrics() {
    if (painter_ == nullptr) {
        return;
    }
    const QFontMetricsF metrics(qfont_, painter_->device());
    lineHeight_ = static_cast<int>(std::lround(metrics.height()));
    // Together with the line height above, this is the fallback that stays when the tables are
    // missing or their values make no sense.
    shift_ = 0;
    const QFont sized(qfont_, painter_->device());
    const QRawFont raw = QRawFont::fromFont(sized);
    const QByteArray os2 = raw.fontTable("OS/2");
    const QByteArray head = raw.fontTable("head");
    // The last reads are the two bytes at 70 in OS/2 and at 18 in head, hence at least 72 and 20
    // bytes.
    if (os2.size() < 72 || head.size() < 20) {
        return;
    }
    const int unitsPerEm = static_cast<std::uint16_t>(BigEndian16(head, 18));
    const double ascent = BigEndian16(os2, 68);
    // The table gives the descender as negative below the baseline; here it becomes a positive
    // depth.
    const double descent = -BigEndian16(os2, 70);
    if (unitsPerEm <= 0 || ascent <= 0 || descent < 0) {
        return;
    }
    const double em = raw.pixelSize() / unitsPerEm;
    // With 1000 units per em, ascent 800, descent 200 and a pixel size of 16, a line is 1000 *
    // 0.016 = 16 high. If Qt's ascent is 19, shift_ is 19 - 12.8, rounded to 6: text is drawn that
    // much higher to drop Qt's extra space above the letters. It is kept from going negative, so
    // text is not pushed down.
    lineHeight_ = static_cast<int>(std::lround((ascent + descent) * em));
    shift_ = std::max(0, static_cast<int>(std::lround(metrics.ascent() - ascent * em)));
}

int PainterCanvas::TextHeight(const std::string&) {
    return painter_ != nullptr ? lineHeight_ : 0;
}

void PainterCanvas::PrepareText() {
    painter_->setFont(qfont_);
    painter_->setPen(ToQColor(font_.color));
    // A solid brush also fills the background behind the letters.
    if (brush_.style == BrushStyle::Solid) {
        painter_->setBackgroundMode(Qt::OpaqueMode);
        painter_->setBackground(ToQColor(brush_.color));
    } else {
        painter_->setBackgroundMode(Qt::TransparentMode);
    }
}

int PainterCanvas::DrawText(const std::string& text, ReportRect& rect, unsigned flags) {
    if (painter_ == nullptr) {
        return 0;
    }
    const QString q = QString::fromStdString(text);
    if ((flags & kTextMeasure) != 0) {
        const QFontMetrics metrics(qfont_, painter_->device());
        // Without word break the width is practically unlimited, so the text is measured at its
        // natural width.
        const int width = (flags & kTextWordBreak) != 0 ? std::max(rect.Width(), 1) : 1 << 24;
        const QRect needed = metrics.boundingRect(QRect(0, 0, width, 1 << 24), ToQtFlags(flags), q);
        // Swaps one of Qt's line heights for lineHeight_; further lines keep Qt's spacing. If Qt
        // needs 60 for three lines of 20 and lineHeight_ is 16, the result is 56.
        const int height = needed.height() - metrics.height() + lineHeight_;
        rect.right = rect.left + needed.width();
        rect.bottom = rect.top + height;
        return height;
    }
    painter_->save();
    PrepareText();
    // Intersecting keeps the text inside the clip already set for its container, and restore
    // brings that clip back. The clip uses the rectangle as given, while the text is drawn shift_
    // higher.
    painter_->setClipRect(ToQRect(rect), Qt::IntersectClip);
    QRect drawn;
    painter_->drawText(ToQRect(rect).adjusted(0, -shift_, 0, 0), ToQtFlags(flags), q, &drawn);
    painter_->restore();
    return drawn.height() - QFontMetrics(qfont_, painter_->device()).height() + lineHeight_;
}

void PainterCanvas::DrawTextAt(int x, int y, const std::string& text) {
    if (painter_ == nullptr) {
        return;
    }
    painter_->save();
    PrepareText();
    // The rectangle is just an anchor at its top left corner, large enough not to limit the text.
    painter_->drawText(QRect(x, y - shift_, 1 << 20, 1 << 20),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                       QString::fromStdString(text));
    painter_->restore();
}

void PainterCanvas::FillRect(const ReportRect& rect) {
    if (painter_ == nullptr || brush_.style == BrushStyle::Clear) {
        return;
    }
    painter_->fillRect(ToQRect(rect), ToQColor(brush_.color));
}

// Like the platform's line drawing, thin lines leave out their end point (a flat cap does) and
// wide pens are centred on the line with round ends.
void PainterCanvas::Line(ReportPoint from, ReportPoint to) {
    if (painter_ == nullptr) {
        return;
    }
    QPen pen(ToQColor(pen_.color));
    pen.setWidth(pen_.width);
    pen.setStyle(pen_.style == PenStyle::Dot ? Qt::DotLine : Qt::SolidLine);
    pen.setCapStyle(pen_.width > 1 ? Qt::RoundCap : Qt::FlatCap);
    painter_->save();
    painter_->setPen(pen);
    // Keeps one-pixel lines sharp instead of spreading them over neighbouring pixels.
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y));
    painter_->restore();
}

QImage PainterCanvas::ToImage(const ReportDib& dib) {
    QImage image(dib.Width(), dib.Height(), QImage::Format_RGB32);
    for (int y = 0; y < dib.Height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < dib.Width(); ++x) {
            // Qt expects the top byte of this format to be FF.
            line[x] = 0xFF000000u | dib.Pixel(x, y);
        }
    }
    return image;
}

void PainterCanvas::DrawDib(const ReportRect& dest, const ReportDib& dib) {
    if (painter_ == nullptr || dib.Empty() || dest.Width() <= 0 || dest.Height() <= 0) {
        return;
    }
    painter_->drawImage(ToQRect(dest), ToImage(dib));
}

void PainterCanvas::SetOrigin(ReportPoint origin) {
    if (painter_ != nullptr) {
        // Origins are absolute, so the previous one is dropped first; otherwise each part's offset
        // would add to the last.
        painter_->resetTransform();
        painter_->translate(origin.x, origin.y);
    }
}

void PainterCanvas::SetClipRect(const ReportRect& rect) {
    if (painter_ != nullptr) {
        // Replaces the earlier clip instead of narrowing it, and is read in the current origin's
        // coordinates, so callers set the origin first.
        painter_->setClipRect(ToQRect(rect));
    }
}

void PainterCanvas::ClearClipRect() {
    if (painter_ != nullptr) {
        painter_->setClipping(false);
    }
}

}  // namespace orbisk::report
