#pragma once

#include <QString>
#include <QWidget>

class SysUIData;

namespace Ui {
class ContactBtn;
}

// A button of the main window's navigation bar. Its type says which entry it
// is (0 messages .. 13 meetings) and so what it draws: the skin's picture for
// the five main entries, a glyph of the icon font for the others, in the
// selected or the normal form.
class ContactBtn : public QWidget
{
    Q_OBJECT

public:
    explicit ContactBtn(QWidget *parent = nullptr);
    ~ContactBtn() override;

    void setType(int type);
    int type() const { return m_nType; }
    // Redraws picture, font and style from the type and the selection.
    void updateStyle();

    // Written by the main window; shows at the next redraw.
    bool m_bSelected = false;

signals:
    void sign_btnClicked(int type);

public slots:
    void slot_skinChange(const SysUIData &skindata);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    Ui::ContactBtn *ui;
    int m_nType = 0;
    QString m_glyphStyle;
};
