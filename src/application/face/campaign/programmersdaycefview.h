#pragma once

#include "qcefview/qcommcefview.h"

// The campaign page's view: the general page view that hands the page's two
// calls, "startFaceCompare" and "callbackToMoblieMethod", to the slots of
// those names on the window it sits in. Every other page call is dropped.
class ProgrammersDayCefView : public QCommCefView
{
    Q_OBJECT

public:
    explicit ProgrammersDayCefView(QWidget *parent = nullptr);
    ~ProgrammersDayCefView() override;

protected:
    void onInvokeMethodNotify(int browserId, int frameId, const QString &method,
                              const QVariantList &arguments) override;
};
