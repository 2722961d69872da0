#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

namespace velmaro {

// A course's picture in a rounded box: the picture decoded from its Base64
// text, filling the box, or, without one (or with a text that is no picture),
// a centred icon on a faint tint.
class CoursePicture : public QWidget {
    Q_OBJECT
public:
    CoursePicture(QSize size, int iconSize, QWidget *parent = nullptr);

    void setEncodedImage(const std::optional<QString> &encoded);
    bool hasPicture() const { return !_image.isNull(); }

    // The picture of a Base64 text; a null image when there is none.
    static QImage decode(const std::optional<QString> &encoded);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int _iconSize;
    QImage _image;
};

} // namespace velmaro
