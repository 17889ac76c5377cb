#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

namespace Ui {
class ProgrammersDayWebPage;
}

// The campaign page: a frameless window showing the campaign's web page and
// tying it to the face scan window. The page may ask for a face check
// (startFaceCompare) or leave it (callbackToMoblieMethod); the window answers
// with "isHaveCamera('1' or '0')" once the camera's state is known and with
// "startFaceCompareResult('<JSON>')" after a check. Only its close button
// closes it (deleting it); any other close request is refused.
class ProgrammersDayWebPage : public QWidget
{
    Q_OBJECT

public:
    ProgrammersDayWebPage(bool embedded, QWidget *parent = nullptr);
    ~ProgrammersDayWebPage() override;

    // Loads the page with the login cookies copied into the browser first.
    void loadUrl(QString url);
    void setTitle(QString title);

signals:
    // The face window is to close.
    void signal_close();
    // The window closed.
    void signal_closeWebPage();
    // A close request was refused.
    void signal_closeWidget();

public slots:
    void slot_close();
    void slot_max();
    void slot_min();
    void startFaceCompare();
    void slot_loadFinished(bool ok);
    void slot_callJsMethod(bool bResult, QString strObjectId);
    void slot_callJsMethod(bool isOpen);
    void callbackToMoblieMethod();

protected:
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // A camera the face scan would open: any device but a screen recorder.
    static bool hasUsableCamera();
    void runScript(const QString &script);

    Ui::ProgrammersDayWebPage *ui;
    QPoint m_dragOffset;
    bool m_dragging = false;
    bool m_embedded = false;
    bool m_closeGuard = true;
    bool m_maximised = false;
    QRect m_normalGeometry;
};
