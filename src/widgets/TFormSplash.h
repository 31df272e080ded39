#pragma once

#include <QImage>
#include <QWidget>

namespace qm::widgets {

// The splash window: a borderless, stay-on-top picture with per-pixel alpha that fades in, waits two
// seconds and closes. Any point of it drags it.
class TFormSplash : public QWidget {
    Q_OBJECT
public:
    // The picture must have 32 bits per pixel; otherwise the constructor throws std::runtime_error
    // with "Wrong bitmap format - must be 32 bits/pixel".
    explicit TFormSplash(const QImage& picture);

    // Shows the window, fades it in, waits waitMs and closes it.
    void run(int waitMs = 2000);

    // The opacity steps of the fade: 8 while below 32, then 7, 6, ... 1; 85 steps ending at 255.
    static QList<int> fadeSteps();
    // Colours multiplied by alpha with the table (i * j) div 255.
    static QImage premultiplied(const QImage& picture);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QImage m_picture;
    QPoint m_dragOffset;
};

} // namespace qm::widgets
