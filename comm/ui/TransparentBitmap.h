#pragma once
// A static control that shows a bitmap whose background (the colour of
// its top-left pixel) lets the dialog show through; the success and
// failure marks of the device maintenance dialogs.

#include <QLabel>
#include <QPixmap>

class CTransparentBitmap : public QLabel {
    Q_OBJECT
public:
    static constexpr int kSuccessMark = 24023;
    static constexpr int kFailureMark = 24024;

    explicit CTransparentBitmap(QWidget* parent = nullptr);
    void SetBitmap(const QPixmap& bitmap);
    bool HasBitmap() const { return hasBitmap_; }
    int BitmapId() const { return bitmapId_; }
    // One of the two marks, by its identifier.
    void SetMark(int id);
    // The marks: a green tick and a red cross on a background of their top-left colour.
    static QPixmap Mark(int id);

private:
    bool hasBitmap_ = false;
    int bitmapId_ = 0;
};
