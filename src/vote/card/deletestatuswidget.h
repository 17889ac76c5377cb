#pragma once

#include <QWidget>

namespace Ui {
class DeleteStatusWidget;
}

// The placeholder shown where a vote that no longer exists was: a picture and
// "该投票已删除". The vote card and the detail window's deleted page use it.
class DeleteStatusWidget : public QWidget
{
    Q_OBJECT

public:
    explicit DeleteStatusWidget(QWidget *parent = nullptr);
    ~DeleteStatusWidget() override;

protected:
    void changeEvent(QEvent *event) override;

private:
    Ui::DeleteStatusWidget *ui;
};
