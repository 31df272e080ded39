/*
 * Shows a splash picture with per-pixel transparency. The constructor checks and premultiplies the
 * picture and centres the window. run then fades the window's opacity in with the steps of
 * fadeSteps, waits and closes it. paintEvent copies the stored picture over the translucent
 * background, and dragging uses the offset saved on a press.
 */
#include "widgets/TFormSplash.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <array>
#include <stdexcept>

namespace qm::widgets {

namespace {

// Waits ms milliseconds while still handling events, sleeping at most 10 ms per round, so the
// window keeps painting and can be dragged during the fade and the wait.
void pause(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(std::min<qint64>(10, std::max<qint64>(1, ms - timer.elapsed())));
    }
}

} // namespace

TFormSplash::TFormSplash(const QImage& picture) {
    if (picture.isNull() || picture.depth() != 32 || !picture.hasAlphaChannel())
        throw std::runtime_error("Wrong bitmap format - must be 32 bits/pixel");
    m_picture = premultiplied(picture);
    setObjectName(QStringLiteral("FormSplash"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(m_picture.size());
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

QList<int> TFormSplash::fadeSteps() {
    QList<int> steps;
    for (int a = 0; a < 255;) {
        // The step shrinks as a grows: any a from 0 to 31 gives (0 ^ 7) + 1 = 8, and any a from
        // 224 up gives (7 ^ 7) + 1 = 1.
        const int step = ((a >> 5) ^ 7) + 1;
        steps << step;
        a += step;
    }
    return steps;
}

QImage TFormSplash::premultiplied(const QImage& picture) {
    // Built once: entry [c][a] is c * a / 255 rounded down, so red 200 at alpha 128 becomes 100.
    static const auto table = [] {
        std::array<std::array<uchar, 256>, 256> t{};
        for (int i = 0; i < 256; ++i)
            for (int j = 0; j < 256; ++j)
                t[i][j] = uchar(i * j / 255);
        return t;
    }();
    QImage src = picture.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            const int a = qAlpha(in[x]);
            dst[x] = qRgba(table[qRed(in[x])][a], table[qGreen(in[x])][a], table[qBlue(in[x])][a], a);
        }
    }
    return out;
}

void TFormSplash::run(int waitMs) {
    setWindowOpacity(0.0);
    show();
    int a = 0;
    for (int step : fadeSteps()) {
        pause(10);
        a += step;
        setWindowOpacity(a / 255.0);
        repaint();
    }
    pause(waitMs);
    close();
}

void TFormSplash::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Source mode replaces pixels instead of blending, so the transparent parts of the picture
    // stay transparent on the translucent window.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (!m_picture.isNull())
        p.drawImage(0, 0, m_picture);
}

void TFormSplash::mousePressEvent(QMouseEvent* event) {
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TFormSplash::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_dragOffset);
}

} // namespace qm::widgets
