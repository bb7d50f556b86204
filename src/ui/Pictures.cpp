// Drawing of the program's pictures; see the header.
#include "Pictures.h"

#include "TrayView.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Paints the program's pictures with QPainter in fixed pixel coordinates. Tray and message-box
// pictures use a canvas of 64 x 64, button pictures one of 32 x 32, and flags a pixmap of 24 x 16.
// The public functions prepare the pixmap and the painter and then draw, partly through the
// helpers. The helpers leave their pen and brush set in the painter, so each drawing step sets
// what it needs first. QPixmap needs a running QGuiApplication, so no picture can be made before
// that exists.
const QColor kBlue(0x1f, 0x6f, 0xd1);
const QColor kRed(0xd3, 0x2f, 0x2f);
const QColor kYellow(0xf2, 0xc3, 0x1b);

// Line widths and corner radius follow the width of r, so one routine serves both sizes: a width
// of 58 gives a border of about 2.4, a width of 26 one of about 1.1.
void envelope(QPainter& p, const QRectF& r, const QColor& c) {
    p.setPen(QPen(c.darker(160), r.width() / 24.0));
    p.setBrush(c);
    p.drawRoundedRect(r, r.width() / 14.0, r.width() / 14.0);
    // The flap: two lines from the upper corners to the middle.
    p.setPen(QPen(Qt::white, r.width() / 18.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath flap;
    flap.moveTo(r.left() + r.width() * 0.08, r.top() + r.height() * 0.12);
    flap.lineTo(r.center().x(), r.top() + r.height() * 0.58);
    flap.lineTo(r.right() - r.width() * 0.08, r.top() + r.height() * 0.12);
    // Without this the open path would be filled as a triangle in the body colour, with its edge
    // running between the upper corners.
    p.setBrush(Qt::NoBrush);
    p.drawPath(flap);
}

QPixmap canvas(int size) {
    QPixmap pm(size, size);
    // A new pixmap has undefined contents, so it must be filled before anything is painted over
    // it.
    pm.fill(Qt::transparent);
    return pm;
}

void alarmClock(QPainter& p, const QRectF& r) {
    const QColor bell(0xff, 0xb3, 0x00);
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(bell);
    p.drawEllipse(QRectF(r.left(), r.top(), r.width() * 0.28, r.height() * 0.28));
    p.drawEllipse(QRectF(r.right() - r.width() * 0.28, r.top(), r.width() * 0.28, r.height() * 0.28));
    // Drawn after the two bells so that the face covers their inner parts. It leaves 8% of the
    // width free on either side.
    const QRectF face(r.left() + r.width() * 0.08, r.top() + r.height() * 0.1, r.width() * 0.84, r.height() * 0.84);
    p.setBrush(Qt::white);
    p.setPen(QPen(bell.darker(150), 3));
    p.drawEllipse(face);
    p.setPen(QPen(Qt::black, 2.5, Qt::SolidLine, Qt::RoundCap));
    // y grows downwards, so the negative offset points this hand at twelve; the next one points at
    // three.
    p.drawLine(face.center(), face.center() + QPointF(0, -face.height() * 0.32));
    p.drawLine(face.center(), face.center() + QPointF(face.width() * 0.25, 0));
}

QPen roundPen(const QColor& c, qreal w = 4.5) {
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The coordinates from here to paintFolder assume the 32 x 32 canvas that button() creates.
void paintCross(QPainter& p, const QColor& c, bool diagonal) {
    p.setPen(roundPen(c, 6));
    if (diagonal) {
        p.drawLine(7, 7, 25, 25);
        p.drawLine(25, 7, 7, 25);
    } else {
        p.drawLine(16, 5, 16, 27);
        p.drawLine(5, 16, 27, 16);
    }
}

void paintPencil(QPainter& p) {
    p.setPen(roundPen(QColor(0x6d, 0x4c, 0x2f), 6));
    p.drawLine(8, 24, 24, 8);
    p.setPen(roundPen(QColor(0x1f, 0x6f, 0xd1), 3));
    p.drawLine(5, 28, 10, 27);
}

void paintWindow(QPainter& p) {
    p.setPen(roundPen(Qt::black, 2));
    p.setBrush(QColor(0xe8, 0xf0, 0xff));
    p.drawRect(QRectF(4, 6, 24, 20));
    p.fillRect(QRectF(5, 7, 23, 5), kBlue);
}

void paintPowerSign(QPainter& p) {
    p.setPen(roundPen(QColor(0x55, 0x55, 0x55), 3));
    // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock. The arc runs
    // from 120 to 420 degrees, which is 60, and so leaves a gap of 60 degrees at the top for the
    // upright line.
    p.drawArc(QRectF(6, 6, 20, 20), 120 * 16, 300 * 16);
    p.drawLine(16, 3, 16, 15);
}

void paintQuestionMark(QPainter& p) {
    p.setPen(roundPen(kBlue.darker(130), 2));
    p.setBrush(kBlue);
    p.drawEllipse(QRectF(3, 3, 26, 26));
    QFont f(QStringLiteral("Sans"));
    // A size in pixels keeps the sign fitted to the circle whatever the screen's resolution.
    f.setPixelSize(20);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("?"));
}

void paintHeart(QPainter& p) {
    QPainterPath heart;
    heart.moveTo(16, 28);
    // The two curves mirror each other about x = 16: control points -6 and 8 on the left match 38
    // and 24 on the right. They meet in the notch at (16, 9).
    heart.cubicTo(-6, 12, 8, -2, 16, 9);
    heart.cubicTo(24, -2, 38, 12, 16, 28);
    p.setPen(roundPen(kRed.darker(140), 1.5));
    p.setBrush(kRed);
    p.drawPath(heart);
}

void paintColourWheel(QPainter& p) {
    const QColor cs[] = {kRed, kYellow, QColor(0x2e, 0x9d, 0x3a), kBlue};
    for (int i = 0; i < 4; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(cs[i]);
        // Quarter i starts at i * 90 degrees, anticlockwise from three o'clock: red upper right,
        // yellow upper left, green lower left, blue lower right.
        p.drawPie(QRectF(3, 3, 26, 26), i * 90 * 16, 90 * 16);
    }
}

void paintFolder(QPainter& p) {
    p.setPen(roundPen(QColor(0x8a, 0x60, 0), 1.5));
    p.setBrush(kYellow);
    p.drawRect(QRectF(3, 9, 26, 17));
    p.drawRect(QRectF(3, 6, 10, 4));
}

void paintButton(QPainter& p, Pictures::ButtonIcon k) {
    using K = Pictures::ButtonIcon;
    // There is no default branch: a new enumerator needs its own case here, or its icon stays
    // fully transparent.
    switch (k) {
    case K::Add:
        paintCross(p, QColor(0x2e, 0x9d, 0x3a), false);
        break;
    case K::Edit:
        paintPencil(p);
        break;
    case K::Delete:
    case K::Clear:
        paintCross(p, kRed, true);
        break;
    case K::Check:
        envelope(p, QRectF(3, 7, 26, 18), kBlue);
        break;
    case K::Show:
        envelope(p, QRectF(3, 7, 26, 18), kYellow);
        break;
    case K::Open:
        paintWindow(p);
        break;
    case K::Exit:
        paintPowerSign(p);
        break;
    case K::Help:
        paintQuestionMark(p);
        break;
    case K::Thanks:
        paintHeart(p);
        break;
    case K::Skin:
        paintColourWheel(p);
        break;
    case K::Folder:
        paintFolder(p);
        break;
    }
}

} // namespace

namespace Pictures {

QPixmap tray(int index) {
    QPixmap pm = canvas(64);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(3, 12, 58, 40);
    QColor c = kBlue;
    // Both limits are excluded, so 1 to 9 get a digit. An index that matches none of the tests
    // gives the plain blue envelope.
    const bool counted = index > TrayView::Rest && index < TrayView::TenOrMore; // the count as a digit
    if (counted || index == TrayView::TenOrMore)
        c = kRed;
    else if (index == TrayView::Checking)
        c = kYellow;
    envelope(p, body, c);
    if (counted) {
        QFont f(QStringLiteral("Sans"));
        f.setPixelSize(44);
        f.setBold(true);
        p.setFont(f);
        // A dark outline first, so the digit reads on the red body at tray size.
        QPainterPath digit;
        const QString t = QString::number(index);
        const QRectF br = QFontMetricsF(f).tightBoundingRect(t);
        // addText takes the left end of the baseline, so the digit is centred by its inked area.
        // Ink 20 wide and 32 high that starts 3 to the right of the origin gives x = 32 - 10 - 3 =
        // 19 and y = 48; the ink then covers 22 to 42 across.
        digit.addText(32 - br.width() / 2 - br.left(), 32 + br.height() / 2, f, t);
        p.setPen(QPen(QColor(0x5a, 0, 0), 4));
        p.setBrush(Qt::NoBrush);
        p.drawPath(digit);
        // The white fill goes over the inner half of the stroke of 4, leaving a dark rim of about
        // 2 around the digit.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(digit);
    } else if (index == TrayView::Reminder) {
        alarmClock(p, QRectF(30, 26, 34, 34));
    }
    return pm;
}

QPixmap messageBox(int index) {
    QPixmap pm = canvas(64);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f(QStringLiteral("Sans"));
    f.setPixelSize(40);
    f.setBold(true);
    p.setFont(f);
    // Index 0 gives the exclamation mark, and any other number the question mark.
    if (index == 0) {
        QPainterPath tri;
        tri.moveTo(32, 4);
        tri.lineTo(61, 58);
        tri.lineTo(3, 58);
        tri.closeSubpath();
        p.setPen(QPen(QColor(0x8a, 0x60, 0), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(kYellow);
        p.drawPath(tri);
        p.setPen(Qt::black);
        // The text area starts 14 lower than the canvas, which moves the mark into the broad part
        // of the triangle.
        p.drawText(QRectF(0, 14, 64, 46), Qt::AlignCenter, QStringLiteral("!"));
    } else {
        p.setPen(QPen(kBlue.darker(140), 2));
        p.setBrush(kBlue);
        p.drawEllipse(QRectF(3, 3, 58, 58));
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 0, 64, 64), Qt::AlignCenter, QStringLiteral("?"));
    }
    return pm;
}

QIcon flag(int lang) {
    QPixmap pm(24, 16);
    QPainter p(&pm);
    switch (lang) {
    case 0: // white, blue, red
        // The blue band painted next covers the last row of this one, leaving stripes of 5, 6 and
        // 5 pixels. Each case has to cover the whole pixmap, as it is not cleared first.
        p.fillRect(0, 0, 24, 6, Qt::white);
        p.fillRect(0, 5, 24, 6, QColor(0, 0x39, 0xa6));
        p.fillRect(0, 11, 24, 5, QColor(0xd5, 0x2b, 0x1e));
        break;
    case 1: // white, red, white
        p.fillRect(0, 0, 24, 16, Qt::white);
        p.fillRect(0, 5, 24, 6, QColor(0xc8, 0x31, 0x3e));
        break;
    default: // blue over yellow
        p.fillRect(0, 0, 24, 8, QColor(0, 0x57, 0xb7));
        p.fillRect(0, 8, 24, 8, QColor(0xff, 0xd7, 0));
        break;
    }
    p.setPen(QColor(0x80, 0x80, 0x80));
    // An outline one pixel wide reaches one pixel beyond the given size, so 23 and 15 put it
    // exactly on the last column and row.
    p.drawRect(0, 0, 23, 15);
    return QIcon(pm);
}

QIcon button(ButtonIcon k) {
    QPixmap pm = canvas(32);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    paintButton(p, k);
    return QIcon(pm);
}

} // namespace Pictures
