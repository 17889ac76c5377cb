/*
 * Builds the placeholder from its form, adds the picture from the application's folder and renews
 * the form's texts when the language changes.
 */
#include "card/deletestatuswidget.h"

#include "ui_deletestatuswidget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPixmap>

DeleteStatusWidget::DeleteStatusWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::DeleteStatusWidget)
{
    ui->setupUi(this);
    ui->deleteTextLabel->setStyleSheet(QStringLiteral("font: 14px 'Microsoft YaHei';"));
    const QPixmap picture(QCoreApplication::applicationDirPath()
                          + QStringLiteral("/Resources/images/FriendDetail/noapplication.png"));
    // Without a readable file the icon label stays as the form made it, and the text stands alone.
    if (!picture.isNull())
        ui->deleteIconLabel->setPixmap(picture.scaled(
            ui->deleteIconLabel->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

DeleteStatusWidget::~DeleteStatusWidget()
{
    delete ui;
}

void DeleteStatusWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QWidget::changeEvent(event);
}
