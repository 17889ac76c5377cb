#pragma once

#include <QString>
#include <QWidget>

namespace Ui {
class VoteImgAddBtn;
}

// The square button of a vote option with which a picture is attached: an
// add glyph at first, then the chosen picture's thumbnail and, once its
// upload has ended, a re-upload caption over the thumbnail's foot. A press
// asks for a picture only while the glyph or the caption shows, so presses
// during an upload do nothing. The glyph takes the skin's theme colour under
// the pointer and its grey icon colour otherwise.
class VoteImgAddBtn : public QWidget
{
    Q_OBJECT

public:
    explicit VoteImgAddBtn(QWidget *parent = nullptr);
    ~VoteImgAddBtn() override;

    void setPicture(const QString &path);
    void showReUpload();

signals:
    void signal_imgAdd();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setGlyphColour(const QString &colour);

    Ui::VoteImgAddBtn *ui;
    QString m_strIconStyle;
};
