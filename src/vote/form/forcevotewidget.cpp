/*
 * The frameless window in which a user composes a new vote and launches it. The constructor scales
 * the form, lets initForm set the defaults and retranslateTexts the texts, and connects the fixed
 * controls last, so that filling them calls none of the slots. Later edits keep two things
 * current: the launch button, through slot_setVoteBtnEnable, and the end-time warning, through
 * isEndTimeInvalid. slot_forceVote checks permission and time, gathers the fields into
 * m_voteCreateData and hands them to HttpVote; slot_createVoteFinished then announces the vote and
 * closes the window, or shows the failure and allows another try.
 */
#include "form/forcevotewidget.h"

#include "constants/shareddefinitions.h"
#include "core/commonfun.h"
#include "core/displayclock.h"
#include "core/maineventprocess.h"
#include "errormessage.h"
#include "form/voteendtime.h"
#include "form/voteimgupload.h"
#include "form/votelaunchpermission.h"
#include "form/votemaxchoicelist.h"
#include "records/contacts/mucdata.h"
#include "settings/usersettingdata.h"
#include "shared/voteskin.h"
#include "ui_forcevotewidget.h"
#include "vote/httpvote.h"

#include <QCalendarWidget>
#include <QLocale>
#include <QMouseEvent>
#include <QScrollBar>

namespace {

const int kTextRole = 273;

// Borderless group boxes, and the calendar popup in the theme's green with
// its month arrows.
const QString kFrameStyle = QStringLiteral(
    "QGroupBox{border:none;}"
    "QCalendarWidget QWidget#qt_calendar_navigationbar{background-color:#34BB9C;}"
    "QCalendarWidget QToolButton{color:white;background-color:#34BB9C;border:none;}"
    "QCalendarWidget QToolButton:hover{background-color:#34BB9C;}"
    "QCalendarWidget QMenu{color:#666666;background-color:white;}"
    "QCalendarWidget QSpinBox{color:white;background-color:#34BB9C;"
    "selection-background-color:#34BB9C;selection-color:white;}"
    "QCalendarWidget QAbstractItemView:enabled{color:#666666;background-color:white;"
    "selection-background-color:#34BB9C;selection-color:white;}"
    "QCalendarWidget QAbstractItemView:disabled{color:#dddddd;}"
    "QCalendarWidget QToolButton#qt_calendar_prevmonth{qproperty-icon:none;"
    "image:url(Resources/images/Dynamic/left_normal.png);}"
    "QCalendarWidget QToolButton#qt_calendar_prevmonth:hover,"
    "QCalendarWidget QToolButton#qt_calendar_prevmonth:pressed{"
    "image:url(Resources/images/Dynamic/left_pressed.png);}"
    "QCalendarWidget QToolButton#qt_calendar_prevmonth:disabled{"
    "image:url(Resources/images/Dynamic/left_disable.png);}"
    "QCalendarWidget QToolButton#qt_calendar_nextmonth{qproperty-icon:none;"
    "image:url(Resources/images/Dynamic/right_normal.png);}"
    "QCalendarWidget QToolButton#qt_calendar_nextmonth:hover,"
    "QCalendarWidget QToolButton#qt_calendar_nextmonth:pressed{"
    "image:url(Resources/images/Dynamic/right_pressed.png);}"
    "QCalendarWidget QToolButton#qt_calendar_nextmonth:disabled{"
    "image:url(Resources/images/Dynamic/right_disable.png);}");

const QString kDateEditStyle = QStringLiteral(
    "QDateEdit::down-arrow{border-image:url(Resources/images/icon/ic_btn_votecalendar.png);"
    "width:18px;height:18px;}QDateEdit::drop-down{border:none;width:18px;height:18px;}"
    "QDateEdit{border:none;width:18px;height:18px;}");

const QString kColon = QStringLiteral("：");

// A word-wrapped label wraps only a text wider than its widest: a short one
// keeps its line (the layout otherwise gives it its narrowest).
void fitToText(QLabel *label)
{
    // Polishing first gives the label its style sheet font; otherwise the text would be measured
    // in another one. With a minimum of 40 and a maximum of 70, a text 90 wide yields 70, one 54
    // wide yields 55, and one 20 wide leaves the 40.
    label->ensurePolished();
    const int text = label->fontMetrics().horizontalAdvance(label->text()) + 1;
    label->setMinimumWidth(
        qMax(label->minimumWidth(), qMin(text, label->maximumWidth())));
}

// Pads with a zero: 7 becomes "07", 12 stays "12".
QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Lists 00 up to count - 1, so an item's index is the hour or minute itself; initForm relies on
// this when it selects the present time by index.
void fillTimeCombo(ComboboxEx *combo, int count)
{
    combo->clear();
    combo->setListMode(0);
    combo->setVerticalScrollEnabled(true);
    for (int value = 0; value < count; ++value)
        combo->addItem(twoDigits(value), kTextRole);
    combo->setPopupHeight(210);
}

} // namespace

ForceVoteWidget::ForceVoteWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::ForceVoteWidget)
{
    ui->setupUi(this);
    // Closing the window also deletes it, so an opener must not use a plain pointer to it after
    // close().
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    // A window also when the opener gives a parent (window-modal then).
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint);
    ui->verticalWidget->setStyleSheet(kFrameStyle);
    ui->dateEditnext_2->setStyleSheet(kDateEditStyle);

    CommonFun::scaleWidgetByDpi(this);
    // The scroll area's content sits below the viewport, which the form's
    // scaling passes by. It is scaled before it is filled, so that a text
    // fitted or chosen in it is measured against its scaled sizes.
    CommonFun::scaleWidgetByDpi(ui->scrollAreaWidgetContents);
    // Has to be set before formStyleSheet() runs below, which picks the check box and radio button
    // styles by this skin.
    m_skin = CommonFun::getCurrentSkin();
    ui->verticalWidget->setSkinData(m_skin);
    // Lets eventFilter change the scroll bar's style as the mouse enters and leaves the area.
    ui->scrollArea->installEventFilter(this);
    ui->scrollArea->setStyleSheet(
        QStringLiteral("QScrollArea{background:transparent;border:0px;}"));
    ui->scrollArea->verticalScrollBar()->setStyleSheet(SCROLLBAR_STYLE_LEAVE);

    initForm();
    retranslateTexts();
    initConnections();
    ui->dateEditnext_2->calendarWidget()->setFixedSize(CommonFun::scaleSizeByDpi(QSize(220, 243)));
    setStyleSheet(formStyleSheet());
    // The window's style sheet came after the fit in retranslateTexts, so the label is measured
    // once more with the styles in force.
    fitToText(ui->label);
}

ForceVoteWidget::~ForceVoteWidget()
{
    delete ui;
}

QString ForceVoteWidget::formStyleSheet() const
{
    return CommonFun::scaleStyleSheetByDpi(
        QStringLiteral("QCheckBox,QRadioButton{font: 12px '微软雅黑';color:%1;}").arg(PALETTE_TEXT)
        + VoteSkin::of(m_skin).checkRadioStyles());
}

void ForceVoteWidget::initForm()
{
    m_nChoiceCount = 1;
    ui->lineEdit->clear();
    ui->lineEdit->setLimitLength(30);

    // setSharingChoiceVisible shows this row on demand. While its flag is false, voteData takes
    // the value given to setFixedSharing and ignores the two radio buttons.
    ui->shareModeWidget->hide();
    ui->label_13->hide();
    ui->verticalWidget->setTitleHeight(CommonFun::scaleByDpi(35));

    ui->btnClose->setIconText(QString(QChar(0xE62C)), 12, 3);
    ui->btnClose->setToolTip(tr("close"));
    ui->macMinMaxWidget->hide();

    ui->singleSelectRadio->setChecked(true);
    ui->selectNumCombo->setDropButtonEnabled(false);
    ui->votePeopleSeeRadio->setChecked(true);
    ui->permitShareRadio->setChecked(true);
    // The title is still empty; slot_setVoteBtnEnable turns the button on once title and options
    // are complete.
    ui->forceVoteBtn->setEnabled(false);

    fillTimeCombo(ui->hourCombo, 24);
    fillTimeCombo(ui->minuteCombo, 60);

    ui->maxNumberDescriptionLabel->hide();
    ui->maxNumberWidget->hide();
    ui->itemDescriptionLabel->hide();
    ui->selectNumCombo->clear();
    ui->selectNumCombo->setListMode(0);
    // With two options, 2 is the only maximum that makes sense for a multiple choice.
    // refreshMaxChoiceCombo replaces this list when options are added or deleted.
    ui->selectNumCombo->addItem(QStringLiteral("2"), kTextRole);
    ui->selectNumCombo->setCurrentIndex(0);

    // The clock is read once, so that date, hour and minute belong together: opened on 3 March at
    // 14:05, the form proposes 10 March, 14:05. isEndTimeInvalid compares against the same
    // DisplayClock.
    const QDateTime now = DisplayClock::now();
    const QDateTime end = now.addDays(7);
    ui->lineEdit_4->setText(end.date().toString(QStringLiteral("yyyy-MM-dd")));
    // Read-only, because this text is what VoteEndTime::compose reads back as the date. It is set
    // only here and in slot_datechange, both times as yyyy-MM-dd.
    ui->lineEdit_4->setReadOnly(true);
    ui->dateEditnext_2->setDateTime(end);
    ui->dateEditnext_2->setMinimumDateTime(now);
    ui->hourCombo->setCurrentIndex(now.time().hour());
    ui->minuteCombo->setCurrentIndex(now.time().minute());

    // A layout item does not own its widget, so both are deleted, the widget first while the item
    // can still name it.
    while (QLayoutItem *item = ui->verticalLayout_8->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // newChoice does not count the options itself, so m_nChoiceCount is set by hand after the two
    // are made.
    for (int number = 1; number <= 2; ++number)
        newChoice(number);
    m_nChoiceCount = 2;

    ui->anonymousRadio->setChecked(true);
    ui->widget_9->hide();
    ui->forceVoteBtn->setStyleType(0);

    applyCalendarLocale();
}

// The calendar follows the language in the program's settings rather than the system's. Missing
// settings, an empty entry and a language not named here all end in English.
void ForceVoteWidget::applyCalendarLocale()
{
    const UserSettingData *settings = CommonFun::getUserSettings();
    const QString language = settings
        ? CommonFun::readConfigValue(settings->strNewIMInfoIni,
                                     QStringLiteral("/languageSetting/language"), QString())
              .toString()
        : QString();
    QLocale::Language calendarLanguage = QLocale::English;
    // Both Chinese settings give the same calendar language; the country is left open.
    if (language == QLatin1String("zh_CN") || language == QLatin1String("zh_TW"))
        calendarLanguage = QLocale::Chinese;
    else if (language == QLatin1String("ja"))
        calendarLanguage = QLocale::Japanese;
    ui->dateEditnext_2->calendarWidget()->setLocale(QLocale(calendarLanguage, QLocale::AnyCountry));
}

// Runs in the constructor and again on a language change, so it may touch only captions and hints,
// not what the user has entered or chosen. Many captions are joined from shared words: "launch"
// and "vote" make up the window title and the button, so one changed translation shows in several
// places.
void ForceVoteWidget::retranslateTexts()
{
    setWindowTitle(tr("launch") + tr("vote"));
    ui->titleLabel->setText(tr("launch") + tr("vote"));
    ui->titleLabel_2->setText(tr("vote") + tr("forceVoteTitle") + kColon);
    ui->label->setText(tr("vote") + tr("forceVoteChoice") + kColon);
    fitToText(ui->label);
    ui->addChoiceBtn->setIconText(QString(QChar(0xE609)), tr("add") + tr("forceVoteChoice"), 0);
    ui->voteModelLabel->setText(tr("vote") + tr("forceVoteModel") + kColon);
    ui->singleSelectRadio->setText(tr("singleChoice"));
    ui->multiSelectRadio->setText(tr("multiChoice"));
    ui->maxNumberDescriptionLabel->setText(tr("forceVoteMax"));
    ui->itemDescriptionLabel->setText(tr("forceVoteItem"));
    ui->label_5->setText(tr("endTime") + kColon);
    ui->label_6->setText(tr("vote") + tr("forceVoteResult") + kColon);
    ui->votePeopleSeeRadio->setText(tr("forceVotePeopleSee"));
    ui->everySeeRadio->setText(tr("forceVoteEveryOneSee"));
    ui->label_7->setText(tr("shareTopic") + tr("forceVoteModel") + kColon);
    ui->permitShareRadio->setText(tr("forceVotePermit") + tr("shareTopic"));
    ui->denyShareRadio->setText(tr("forceVotedeny") + tr("shareTopic"));
    ui->forceVoteBtn->setText(tr("launch") + tr("vote"));
    ui->btnCancel->setText(tr("cancel"));
    ui->lineEdit->setPlaceholderText(tr("forceVoteResTitle"));
    ui->label_13->setText(tr("vote") + tr("postfail"));
    ui->labHour->setText(tr("voteHour"));
    ui->labMinute->setText(tr("minute"));
    ui->labPrivate->setText(tr("vote") + tr("votePrivace") + kColon);
    ui->makePublicRadio->setText(tr("votePublic"));
    ui->anonymousRadio->setText(tr("voteAnoynmous"));
    ui->labChoiceCount->setText(tr("voteChoiceRes"));
}

void ForceVoteWidget::initConnections()
{
    connect(ui->lineEdit, &CLineEditEx::textChanged, this, &ForceVoteWidget::slot_setVoteBtnEnable);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::closeClicked, this,
            &ForceVoteWidget::slot_close);
    connect(ui->btnCancel, &PushButtonEx::clicked, this, &ForceVoteWidget::slot_close);
    connect(ui->btnClose, &CIconButtonEx::clicked, this, &ForceVoteWidget::slot_close);
    connect(ui->addChoiceBtn, &CPushButtonIconEx::clicked, this, &ForceVoteWidget::slot_addChoice);
    // clicked comes from the user's click and not from setChecked, so the setChecked calls in
    // slot_radioClicked do not call that slot again.
    for (QRadioButton *radio :
         { ui->singleSelectRadio, ui->multiSelectRadio, ui->votePeopleSeeRadio, ui->everySeeRadio,
           ui->permitShareRadio, ui->denyShareRadio, ui->anonymousRadio, ui->makePublicRadio })
        connect(radio, &QRadioButton::clicked, this, &ForceVoteWidget::slot_radioClicked);
    connect(ui->lineEdit_4, &CLineEditEx::signal_click, this,
            &ForceVoteWidget::slot_showDateChoice);
    connect(ui->forceVoteBtn, &PushButtonEx::clicked, this, &ForceVoteWidget::slot_forceVote);
    connect(ui->dateEditnext_2, &QDateEdit::dateChanged, this, &ForceVoteWidget::slot_datechange);
    connect(ui->hourCombo, qOverload<int>(&ComboboxEx::currentIndexChanged), this,
            &ForceVoteWidget::slot_timeChange);
    connect(ui->minuteCombo, qOverload<int>(&ComboboxEx::currentIndexChanged), this,
            &ForceVoteWidget::slot_timeChange);
}

// Appends an option editor to the layout and returns it; counting it and refreshing the maximum
// list are left to the caller. The start of a picture upload turns the launch button off, and the
// next text change works its state out anew.
VoteImgUpLoad *ForceVoteWidget::newChoice(int number)
{
    auto *choice = new VoteImgUpLoad;
    connect(choice, &VoteImgUpLoad::signal_delete, this, &ForceVoteWidget::slot_deleteVoteChoice);
    connect(choice, &VoteImgUpLoad::signal_textChange, this,
            &ForceVoteWidget::slot_setVoteBtnEnable);
    connect(choice, &VoteImgUpLoad::signal_imgBeginUpLoad, this,
            &ForceVoteWidget::slot_setVoteBtnDisable);
    choice->setOptionNumber(number);
    ui->verticalLayout_8->addWidget(choice);
    // The form's own scaling ran before this editor existed, so it is scaled separately.
    CommonFun::scaleWidgetByDpi(choice);
    return choice;
}

// The layout is the only record of the options. Their order in it is the order on screen and also
// the order in which voteData sends them.
QList<VoteImgUpLoad *> ForceVoteWidget::choices() const
{
    QList<VoteImgUpLoad *> list;
    for (int index = 0; index < ui->verticalLayout_8->count(); ++index) {
        if (auto *choice
            = qobject_cast<VoteImgUpLoad *>(ui->verticalLayout_8->itemAt(index)->widget()))
            list.append(choice);
    }
    return list;
}

void ForceVoteWidget::setRoomId(const QString &roomId)
{
    m_strRoomId = roomId;
}

void ForceVoteWidget::setFixedSharing(bool sharing)
{
    m_bFixedSharing = sharing;
}

void ForceVoteWidget::setSharingChoiceVisible(bool visible)
{
    m_bSharingChoiceVisible = visible;
    ui->shareModeWidget->setVisible(visible);
    // Showing the row puts the choice back to "permit", whatever was picked before. Hiding it
    // leaves the buttons alone, as voteData then no longer reads them.
    if (visible) {
        ui->permitShareRadio->setChecked(true);
        ui->denyShareRadio->setChecked(false);
    }
}

void ForceVoteWidget::slot_close()
{
    close();
}

void ForceVoteWidget::slot_radioClicked()
{
    QObject *clicked = sender();
    // The chosen button is checked before the other is unchecked, because Qt does not let the only
    // checked button of an exclusive group be unchecked.
    auto pick = [](QRadioButton *chosen, QRadioButton *other) {
        chosen->setChecked(true);
        other->setChecked(false);
    };
    if (clicked == ui->multiSelectRadio || clicked == ui->singleSelectRadio) {
        const bool multiple = clicked == ui->multiSelectRadio;
        if (multiple)
            pick(ui->multiSelectRadio, ui->singleSelectRadio);
        else
            pick(ui->singleSelectRadio, ui->multiSelectRadio);
        // A maximum number of choices matters only for a multiple choice, so its controls come and
        // go with that mode.
        ui->selectNumCombo->setDropButtonEnabled(multiple);
        ui->maxNumberDescriptionLabel->setVisible(multiple);
        ui->maxNumberWidget->setVisible(multiple);
        ui->itemDescriptionLabel->setVisible(multiple);
    } else if (clicked == ui->everySeeRadio) {
        pick(ui->everySeeRadio, ui->votePeopleSeeRadio);
    } else if (clicked == ui->votePeopleSeeRadio) {
        pick(ui->votePeopleSeeRadio, ui->everySeeRadio);
    } else if (clicked == ui->permitShareRadio) {
        pick(ui->permitShareRadio, ui->denyShareRadio);
    } else if (clicked == ui->denyShareRadio) {
        pick(ui->denyShareRadio, ui->permitShareRadio);
    } else if (clicked == ui->makePublicRadio) {
        pick(ui->makePublicRadio, ui->anonymousRadio);
    } else if (clicked == ui->anonymousRadio) {
        pick(ui->anonymousRadio, ui->makePublicRadio);
    }
}

void ForceVoteWidget::slot_addChoice()
{
    m_nChoiceCount += 1;
    newChoice(m_nChoiceCount);
    // At the limit no more can be added; slot_deleteVoteChoice turns the button back on when the
    // count drops below it.
    if (m_nChoiceCount >= kMaxChoices)
        ui->addChoiceBtn->setEnabled(false);
    // From the third option on, any of them may go, the first two included, so the setting is made
    // on the whole list.
    if (m_nChoiceCount >= 3) {
        for (VoteImgUpLoad *choice : choices())
            choice->setDeleteVisible(true);
    }
    // The list depends on m_nChoiceCount, which therefore has to be raised before this call.
    refreshMaxChoiceCombo();
    slot_setVoteBtnEnable();
}

void ForceVoteWidget::slot_selectPic()
{
    // The option editors choose their pictures themselves.
}

void ForceVoteWidget::slot_deleteVoteChoice()
{
    auto *deleted = qobject_cast<VoteImgUpLoad *>(sender());
    // A direct call has no sender, and a second signal from an option already taken out no longer
    // finds it in the layout. Both are ignored, so the count cannot drop twice for one option.
    if (!deleted || !choices().contains(deleted))
        return;
    int number = 1;
    for (VoteImgUpLoad *choice : choices()) {
        if (choice == deleted)
            continue;
        // Options with text keep the number they were given.
        if (choice->isTextEmpty())
            choice->setOptionNumber(number);
        // Options with text are counted although they are not renumbered. When the first of three
        // goes, an empty second becomes 1, while a filled third keeps its 3.
        ++number;
    }
    // The object lives on until deleteLater takes effect, so it must leave the layout now;
    // otherwise the choices() calls below would still return it.
    ui->verticalLayout_8->removeWidget(deleted);
    deleted->hide();
    // The press that asked for it is still being delivered inside it.
    deleted->deleteLater();

    m_nChoiceCount -= 1;
    // With two options left none may be deleted, so the form does not fall below the two it
    // started with.
    if (m_nChoiceCount <= 2) {
        for (VoteImgUpLoad *choice : choices())
            choice->setDeleteVisible(false);
    }
    if (m_nChoiceCount < kMaxChoices)
        ui->addChoiceBtn->setEnabled(true);
    refreshMaxChoiceCombo();
    // The maximum chosen before may exceed the options that are left, so the choice returns to the
    // first entry.
    ui->selectNumCombo->setCurrentIndex(0);
    slot_setVoteBtnEnable();
}

// Rebuilds the list and its popup height from m_nChoiceCount; both callers update the count first.
void ForceVoteWidget::refreshMaxChoiceCombo()
{
    ui->selectNumCombo->clear();
    ui->selectNumCombo->setListMode(0);
    for (const QString &item : VoteMaxChoiceList::items(m_nChoiceCount))
        ui->selectNumCombo->addItem(item, kTextRole);
    ui->selectNumCombo->setPopupHeight(VoteMaxChoiceList::popupHeight(m_nChoiceCount));
}

void ForceVoteWidget::slot_showDateChoice()
{
    // The date is chosen in the calendar of the small date edit beside it.
}

// Carries the date from the calendar into the text field. The text must be set before the check,
// which reads the field and not the date given here.
void ForceVoteWidget::slot_datechange(const QDate &date)
{
    ui->lineEdit_4->setText(date.toString(QStringLiteral("yyyy-MM-dd")));
    isEndTimeInvalid();
}

void ForceVoteWidget::slot_timeChange()
{
    isEndTimeInvalid();
}

// Besides answering, it shows or hides the warning, which is why the date and time slots call it
// and ignore the result. It composes the end time from the same three fields as voteData, so the
// time checked is the time sent.
bool ForceVoteWidget::isEndTimeInvalid()
{
    const QDateTime end = VoteEndTime::compose(ui->lineEdit_4->text(), ui->hourCombo->currentText(),
                                               ui->minuteCombo->currentText());
    if (!VoteEndTime::isPast(end, DisplayClock::now())) {
        ui->widget_9->hide();
        ui->label_14->setText(QString());
        ui->label_14->hide();
        return false;
    }
    ui->widget_9->show();
    ui->label_14->setText(tr("voteEndTimeInvalid"));
    ui->label_14->show();
    return true;
}

// Works out the button's state in both directions, so it also turns the button off. A title of
// blanks alone counts as empty, and a single incomplete option is enough to block the launch.
void ForceVoteWidget::slot_setVoteBtnEnable()
{
    bool complete = !ui->lineEdit->text().trimmed().isEmpty();
    for (VoteImgUpLoad *choice : choices())
        complete = complete && choice->isComplete();
    ui->forceVoteBtn->setEnabled(complete);
}

void ForceVoteWidget::slot_setVoteBtnDisable()
{
    ui->forceVoteBtn->setEnabled(false);
}

bool ForceVoteWidget::isLaunchBlocked() const
{
    return VoteLaunchPermission::isBlocked(MainEventProcess::getMucData(m_strRoomId),
                                           CommonFun::getCurrentUserId());
}

void ForceVoteWidget::slot_forceVote()
{
    // The permission depends on the room's data and the current user; a vote without a room skips
    // this test.
    if (!m_strRoomId.isEmpty() && isLaunchBlocked()) {
        ErrorMessage message(QString(), QStringLiteral("确定"), nullptr);
        message.showMessage(tr("tip"), tr("disableChatNoVote"));
        return;
    }

    // The edits were checked already, but time goes on while the window is open: an end of 14:10
    // accepted at 14:05 is past by 14:15.
    if (isEndTimeInvalid())
        return;
    // Kept as a member because the answer comes later: the finished signal must carry what was
    // sent, not what the fields hold by then.
    m_voteCreateData = voteData();

    auto *client = new HttpVote(this);
    connect(client, &HttpVote::signal_createVoteFinished, this,
            &ForceVoteWidget::slot_createVoteFinished);
    client->createVote(m_voteCreateData);
    // Keeps a second click from sending the same vote again; a failed answer turns the button back
    // on.
    ui->forceVoteBtn->setEnabled(false);
}

VoteCreateData ForceVoteWidget::voteData() const
{
    VoteCreateData data;
    data.voteTitle = ui->lineEdit->text();
    // 1 stands for a single choice. Otherwise the type is the number shown in the maximum list, so
    // "3" gives type 3.
    data.voteType
        = ui->singleSelectRadio->isChecked() ? 1 : ui->selectNumCombo->currentText().toInt();
    data.endTime = VoteEndTime::compose(ui->lineEdit_4->text(), ui->hourCombo->currentText(),
                                        ui->minuteCombo->currentText())
                       .toMSecsSinceEpoch();
    data.voteResType = ui->everySeeRadio->isChecked() ? 1 : 0;
    // The radio buttons count only while the user can see them; otherwise the value the opener
    // fixed applies.
    data.sharingMode
        = m_bSharingChoiceVisible ? ui->permitShareRadio->isChecked() : m_bFixedSharing;
    data.voteSubType = 0;
    // One option with a picture is enough to make the whole vote sub-type 1; it stays 0 when no
    // option has one.
    for (VoteImgUpLoad *choice : choices()) {
        if (!choice->isPictureEmpty())
            data.voteSubType = 1;
        VoteOptionItem option;
        option.title = choice->text();
        option.objectId = choice->objectId();
        data.options.append(option);
    }
    data.roomId = m_strRoomId;
    data.anonYmous = ui->anonymousRadio->isChecked();
    return data;
}

void ForceVoteWidget::slot_createVoteFinished(bool isSuccessed, QString strVoteId, int nCode)
{
    if (isSuccessed) {
        // Emitted before close(), because closing deletes this window; receivers get the new
        // vote's id together with the data that was sent.
        emit signal_launchVoteFinished(true, strVoteId, m_voteCreateData);
        close();
        return;
    }
    // After a failure the window stays open with its entries, so the user can launch again without
    // retyping.
    ui->forceVoteBtn->setEnabled(true);
    ui->label_13->setText(nCode == 999 ? tr("serviceUnavailableTryAgainLater")
                                       : tr("vote") + tr("postfail"));
    ui->label_13->show();
}

bool ForceVoteWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->scrollArea) {
        if (event->type() == QEvent::Enter)
            ui->scrollArea->verticalScrollBar()->setStyleSheet(SCROLLBAR_STYLE_ENTER);
        else if (event->type() == QEvent::Leave)
            ui->scrollArea->verticalScrollBar()->setStyleSheet(SCROLLBAR_STYLE_LEAVE);
    }
    // The filter only watches: the event still reaches the scroll area unless the base class stops
    // it.
    return QWidget::eventFilter(watched, event);
}

void ForceVoteWidget::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    // Without a system frame the window has no title bar to be dragged by, so press, move and
    // release go to m_drag in turn, with the whole window as the area.
    m_drag.press(this, event, rect());
}

void ForceVoteWidget::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    m_drag.move(this, event);
}

void ForceVoteWidget::mouseReleaseEvent(QMouseEvent *event)
{
    m_drag.release(event);
    QWidget::mouseReleaseEvent(event);
}

void ForceVoteWidget::showEvent(QShowEvent *event)
{
    if (isVisible())
        update();
    QWidget::showEvent(event);
}

void ForceVoteWidget::changeEvent(QEvent *event)
{
    // tr() translates at the moment it is called, so the captions keep the old language until they
    // are set again.
    if (event->type() == QEvent::LanguageChange)
        retranslateTexts();
    QWidget::changeEvent(event);
}
