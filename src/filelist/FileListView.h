#pragma once

#include <QTreeWidget>
#include <functional>

namespace larkspan {

// The file list control. Its events are handed to the handlers of the file-list
// subsystem, which set the callbacks below; an unset callback leaves the event to
// the control's own handling.
class FileListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit FileListView(QWidget* parent = nullptr);

    // Return true when the event was handled and must not reach the control.
    std::function<bool(QDragMoveEvent*)> onDragOver;
    std::function<bool(QDropEvent*)> onDrop;
    std::function<bool(QKeyEvent*)> onKeyDown;
    std::function<bool(QMouseEvent*)> onDoubleClick;
    std::function<bool(QMouseEvent*)> onMouseDown;
    std::function<bool(QMouseEvent*)> onMouseMove;
    std::function<bool(QMouseEvent*)> onMouseUp;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace larkspan
