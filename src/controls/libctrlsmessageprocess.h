#pragma once

#include <QObject>

// The controls library's receiver on the event bus. Nothing addressed to the
// library has an effect: every event is accepted and left as it came, so a
// synchronous sender gets its payload back unchanged.
class LibCtrlsMessageProcess : public QObject
{
    Q_OBJECT

public:
    static LibCtrlsMessageProcess *instance();

protected:
    void customEvent(QEvent *event) override;

private:
    LibCtrlsMessageProcess();
};
