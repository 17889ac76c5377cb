#pragma once

#include "windowdrag.h"

#include <QWidget>

namespace Ui {
class NicknameMsg;
}

// The corner prompt that the user has no nickname yet, with one button that
// asks the friends panel to open the profile settings and hides the prompt.
// One instance for the process; it can be dragged. GUI thread only.
class NicknameMsg : public QWidget
{
    Q_OBJECT

public:
    // The one prompt, made hidden on first use; the caller shows it.
    static NicknameMsg *instance();
    ~NicknameMsg() override;

public slots:
    void slot_showProfileSetting();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    NicknameMsg();
    void applyFormTexts();

    Ui::NicknameMsg *ui;
    WindowDrag m_drag;
    QString m_backgroundStyle;
    QString m_titleStyle;
};
