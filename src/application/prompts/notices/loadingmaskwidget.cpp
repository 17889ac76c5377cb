#include "loadingmaskwidget.h"
#include "ui_loadingmaskwidget.h"

#include "core/pacedmovie.h"

#include <QMovie>

LoadingMaskWidget::LoadingMaskWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::LoadingMaskWidget)
{
    ui->setupUi(this);
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint);
    ui->label->setText(tr("loading"));
    // Relative to the working directory, the program folder; a missing file
    // leaves an invalid movie and the caption alone.
    m_pMovie
        = new PacedMovie(QStringLiteral("Resources/Html/messageTemplate/index/images/loading.gif"));
    ui->lblLoadingGif->setMovie(m_pMovie);
}

LoadingMaskWidget::~LoadingMaskWidget()
{
    m_pMovie->stop();
    // The label forgets the movie before it goes.
    ui->lblLoadingGif->clear();
    delete m_pMovie;
    delete ui;
}

void LoadingMaskWidget::startMovie()
{
    m_pMovie->start();
}

void LoadingMaskWidget::stopMovie()
{
    m_pMovie->stop();
}
