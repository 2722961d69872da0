#pragma once

#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>

namespace uikit {
class Button;
}

namespace velmaro {

class OpenFileDialog;
class Preference;

// A picture of the entrance monitor chosen by its file: the preview, a button
// that picks another file and one that removes the picture, and the label. The path is stored
// encrypted; removing it deletes the key, so the monitor shows no picture after its next start.
class ImageWidget : public QWidget {
    Q_OBJECT
public:
    // How the preview shows the picture as the monitor does: a background
    // cut to fill the box, a logo whole (a wide one would lose its ends).
    enum class Fit { cover, whole };

    ImageWidget(QString label, std::unique_ptr<Preference> preference, OpenFileDialog &files,
                QWidget *parent = nullptr, Fit fit = Fit::cover);
    ~ImageWidget() override;

    enum class Preview { image, empty, unreadable };
    Preview preview() const { return _preview; }
    const Preference &preference() const { return *_preference; }
    uikit::Button *pickButton() const { return _pick; }
    uikit::Button *deleteButton() const { return _delete; }

    QCoro::Task<void> pick();
    void remove();

    static constexpr int previewWidth = 250, previewHeight = 200;

private:
    class PreviewBox;
    void _refresh();

    QString _label;
    std::unique_ptr<Preference> _preference;
    OpenFileDialog &_files;
    PreviewBox *_box;
    uikit::Button *_pick;
    uikit::Button *_delete;
    Fit _fit;
    Preview _preview = Preview::empty;
    bool _picking = false;
};

} // namespace velmaro
