#pragma once

#include <QWidget>

namespace Ui {
class LaterMsgBox;
}

// The reminder in the bottom-right corner of messages kept to be dealt with
// later: one message with its time, or, once more than one waits, how many.
// "Deal with it now" opens them in the main window; "look later", the close
// glyph and the hidden title buttons dismiss the reminder. Either way the
// count starts again from nothing. Made on first use, never deleted: closing
// only hides it. GUI thread only.
class LaterMsgBox : public QWidget
{
    Q_OBJECT

public:
    static LaterMsgBox *instance();
    ~LaterMsgBox() override;

    // `key` names the message for the chat panel; the box does not use it.
    void addMessage(const QString &key, const QString &text, const QString &time);
    // `n` more messages wait: the box shows the count.
    void addMessageCount(int n);
    void showAtCorner();

public slots:
    void slot_close();
    void slot_lookup();

protected:
    void changeEvent(QEvent *event) override;

private:
    LaterMsgBox();
    void retranslate();
    // The text on the message line, elided to its width, all of it in the tool tip.
    void showText(const QString &text);
    void showCount();

    Ui::LaterMsgBox *ui;
    int m_count = 0;
};
