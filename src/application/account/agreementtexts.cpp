/*
 * Builds two service agreements as Qt rich-text HTML, and two style sheets for the view that shows
 * them. Small helpers turn plain strings into styled paragraphs; an agreement function appends
 * those paragraphs in reading order and wraps the result in one body element. The enterprise
 * agreement loops over a table of sections, while the face-login agreement is written out clause
 * by clause. Both HTML texts are assembled on the first call and kept in function statics, so
 * later calls just hand out a shared copy. The style sheets are not kept: they go through the DPI
 * scaling again on every call.
 */
#include "agreementtexts.h"

#include "core/commonfun.h"

#include <QStringList>

namespace {

// The body's defaults. A paragraph made without a font size of its own, such as an enterprise
// clause, falls back to the 12 px given here.
const char kAgreementBodyStyle[]
    = " font-family:'SimSun'; font-size:12px; font-weight:400; font-style:normal;";

// Returns the attributes of a p tag with the style value still open: the closing quote is left to
// the caller, so that emptyParagraph can add one more property first. paragraphStyle(12, true),
// for instance, starts with align="center", then opens the style and sets margin-bottom:12px. A
// new caller has to write that quote itself or the tag stays unterminated.
QString paragraphStyle(int bottomMargin, bool centred = false)
{
    return QStringLiteral("%1 margin-top:0px; margin-bottom:%2px; margin-left:0px; "
                          "margin-right:0px; -qt-block-indent:0; text-indent:0px; "
                          "line-height:125%;")
        .arg(centred ? QStringLiteral(" align=\"center\" style=\"") : QStringLiteral(" style=\""))
        .arg(bottomMargin);
}

// Makes one paragraph whose text sits in a single styled span. A fontPx of 0 means no size of its
// own, so the surrounding size applies. The text goes in as HTML without escaping, so a wording
// with an ampersand or angle bracket must be escaped before it gets here.
QString paragraph(const QString &text, int bottomMargin, int fontPx = 0, bool bold = false,
                  bool centred = false)
{
    QString span = QStringLiteral(" font-family:'SimSun';");
    if (fontPx > 0)
        span += QStringLiteral(" font-size:%1px;").arg(fontPx);
    if (bold)
        span += QStringLiteral(" font-weight:600;");
    span += QStringLiteral(" color:#000000;");
    // One arg() call with three strings fills the places in a single pass. Chained calls would
    // scan the inserted text again, and a clause containing something like %2 would be damaged.
    return QStringLiteral("<p%1\"><span style=\"%2\">%3</span></p>")
        .arg(paragraphStyle(bottomMargin, centred), span, text);
}

// A blank line. Qt recognises the -qt-paragraph-type:empty property and keeps the paragraph as an
// empty block; it has to stand inside the style value, which is why the quote is closed only after
// it.
QString emptyParagraph(int bottomMargin, bool centred = false)
{
    return QStringLiteral("<p%1 -qt-paragraph-type:empty;\"><br /></p>")
        .arg(paragraphStyle(bottomMargin, centred));
}

struct AgreementSection
{
    // Held as a narrow literal and decoded with QString::fromUtf8 when the HTML is built, so the
    // bytes must be UTF-8. The clauses are QStrings already and need no decoding.
    const char *heading;
    QStringList clauses;
};

// Fifteen sections, each a 14 px heading and its numbered clauses, closed by
// an empty paragraph.
const QList<AgreementSection> &enterpriseSections()
{
    // Built once, on the first call, and alive until the program ends, which is what makes
    // returning a reference valid. Clause numbers are part of the wording and nothing computes
    // them, so inserting a clause means renumbering the later ones by hand. Some clauses also
    // refer to a neighbour, as 1.6 does to 1.5, so their order matters.
    static const QList<AgreementSection> sections = {
        {"一、协议双方",
         {QStringLiteral("1.1 本协议由您与TovaneIM服务的提供方（以下简称“TovaneIM”）共同订立。"),
          QStringLiteral("1.2 “您”指注册、登录或使用TovaneIM的企业、组织及其授权的成员。"),
          QStringLiteral("1.3 企业管理员代表其所在企业接受本协议，并保证已获得相应授权。"),
          QStringLiteral("1.4 企业成员在使用服务时同样受本协议约束。"),
          QStringLiteral("1.5 您应具备与使用本服务相适应的民事行为能力。"),
          QStringLiteral("1.6 如您不具备前述条件，请立即停止注册及使用。")}},
        {"二、协议内容与效力",
         {QStringLiteral("2.1 本协议内容包括正文及TovaneIM已经发布或将来可能发布的各类规则。"),
          QStringLiteral("2.2 上述规则为本协议不可分割的组成部分，与正文具有同等效力。"),
          QStringLiteral("2.3 TovaneIM有权根据需要修订本协议，修订后的协议在公布后生效。"),
          QStringLiteral("2.4 您继续使用服务的，视为接受修订后的协议。"),
          QStringLiteral("2.5 如您不同意修订内容，应停止使用本服务。"),
          QStringLiteral("2.6 本协议任何条款被认定无效的，不影响其余条款的效力。")}},
        {"三、服务内容",
         {QStringLiteral("3.1 TovaneIM为企业提供即时消息、组织通讯录、文件传输、音视频会议等协同办公服务。"),
          QStringLiteral("3.2 具体服务内容以TovaneIM实际提供的为准。"),
          QStringLiteral("3.3 TovaneIM可根据业务发展增加、调整或停止部分功能。"),
          QStringLiteral("3.4 部分服务可能需要您另行开通或满足特定条件。"),
          QStringLiteral("3.5 您理解服务所需的设备与网络费用由您自行承担。"),
          QStringLiteral("3.6 TovaneIM将尽合理努力保障服务的连续与稳定。"),
          QStringLiteral("3.7 服务中展示的第三方内容由其提供方负责。")}},
        {"四、注册与账号管理",
         {QStringLiteral("4.1 您应按照注册页面的提示如实填写企业名称、简称、联系人等信息。"),
          QStringLiteral("4.2 您提供的信息发生变化时，应及时更新。"),
          QStringLiteral("4.3 企业名称及简称不得侵犯他人合法权益，不得含有违法或不良信息。"),
          QStringLiteral("4.4 账号及密码由您自行保管，因保管不善造成的损失由您承担。"),
          QStringLiteral("4.5 发现账号被盗用时，请立即通知TovaneIM。"),
          QStringLiteral("4.6 企业管理员负责企业成员的加入、调整与移除。"),
          QStringLiteral("4.7 账号仅限注册企业及其成员使用，不得转让、出租或出借。")}},
        {"五、使用规则",
         {QStringLiteral("5.1 您应遵守法律法规及公序良俗，不得利用本服务从事违法活动。"),
          QStringLiteral("5.2 您不得发布、传播侵害他人名誉、隐私或知识产权的信息。"),
          QStringLiteral("5.3 您不得干扰、破坏本服务的正常运行。"),
          QStringLiteral("5.4 您不得以任何方式获取他人账号或数据。"),
          QStringLiteral("5.5 您不得对软件进行反向工程、反向编译或修改。"),
          QStringLiteral("5.6 您对通过本服务发布的内容负责。"),
          QStringLiteral("5.7 违反本条规定的，TovaneIM有权采取限制或终止服务等措施。")}},
        {"六、服务费用",
         {QStringLiteral("6.1 TovaneIM的基础服务目前免费提供。"),
          QStringLiteral("6.2 收费服务将在开通前明确告知收费标准。"),
          QStringLiteral("6.3 您未支付费用的，TovaneIM有权不提供相应收费服务。"),
          QStringLiteral("6.4 收费标准的调整将提前公布。"),
          QStringLiteral("6.5 已支付的费用按照相应服务规则处理。"),
          QStringLiteral("6.6 因您自身原因产生的其他费用由您承担。")}},
        {"七、特别授权",
         {QStringLiteral("7.1 您同意TovaneIM为提供服务之必要，存储、处理您上传的数据。"),
          QStringLiteral("7.2 该授权仅限于提供、改进本服务之目的。"),
          QStringLiteral("7.3 您同意TovaneIM向您发送与服务相关的通知。"),
          QStringLiteral("7.4 您可以在设置中管理部分通知的接收方式。"),
          QStringLiteral("7.5 服务终止后，上述授权随之终止，但法律另有规定的除外。"),
          QStringLiteral("7.6 您保证对授权的数据享有合法权利。")}},
        {"八、第三方应用",
         {QStringLiteral("8.1 TovaneIM的工作台可能接入第三方提供的应用。"),
          QStringLiteral("8.2 第三方应用由其提供方独立运营并承担责任。"),
          QStringLiteral("8.3 您使用第三方应用前，应阅读并同意其服务条款。"),
          QStringLiteral("8.4 第三方应用获取您的信息须经您或企业管理员授权。"),
          QStringLiteral("8.5 因第三方应用产生的纠纷，由您与其提供方协商解决。"),
          QStringLiteral("8.6 TovaneIM可对违规的第三方应用采取下架等措施。"),
          QStringLiteral("8.7 TovaneIM不对第三方应用的内容作任何担保。")}},
        {"九、服务的变更、中断与终止",
         {QStringLiteral("9.1 因系统维护或升级需要中断服务的，TovaneIM将尽可能提前通知。"),
          QStringLiteral("9.2 因不可抗力导致服务中断的，TovaneIM不承担责任。"),
          QStringLiteral("9.3 您违反本协议的，TovaneIM有权中止或终止向您提供服务。"),
          QStringLiteral("9.4 企业可通过管理后台申请注销企业账号。"),
          QStringLiteral("9.5 服务终止后，TovaneIM可按法律规定删除相关数据。"),
          QStringLiteral("9.6 服务终止前产生的权利义务不受终止影响。"),
          QStringLiteral("9.7 TovaneIM终止全部服务的，将提前公告。")}},
        {"十、隐私保护",
         {QStringLiteral("10.1 TovaneIM重视对您个人信息的保护。"),
          QStringLiteral("10.2 TovaneIM仅为提供服务之必要收集和使用个人信息。"),
          QStringLiteral("10.3 未经您同意，TovaneIM不会向第三方披露您的个人信息，法律另有规定的除外。"),
          QStringLiteral("10.4 TovaneIM采取合理的安全措施保护您的信息。"),
          QStringLiteral("10.5 您可以查询、更正您的个人信息。"),
          QStringLiteral("10.6 具体规则以TovaneIM的隐私政策为准。"),
          QStringLiteral("10.7 企业管理员应依法处理企业成员的个人信息。")}},
        {"十一、知识产权",
         {QStringLiteral("11.1 TovaneIM软件及服务中的文字、图片、界面设计等知识产权归TovaneIM所有。"),
          QStringLiteral("11.2 未经许可，您不得复制、传播或以其他方式使用上述内容。"),
          QStringLiteral("11.3 您通过本服务上传的内容，其知识产权归您或原权利人所有。"),
          QStringLiteral("11.4 您保证上传的内容不侵犯他人的知识产权。"),
          QStringLiteral("11.5 TovaneIM的名称与标识未经许可不得使用。"),
          QStringLiteral("11.6 因侵权引起的纠纷由侵权方承担责任。")}},
        {"十二、责任限制",
         {QStringLiteral("12.1 TovaneIM按现有技术水平提供服务，不保证服务无任何错误或中断。"),
          QStringLiteral("12.2 因网络、设备故障或黑客攻击造成的损失，TovaneIM在法律允许的范围内不承担责任。"),
          QStringLiteral("12.3 您之间通过本服务发生的纠纷，由双方自行解决。"),
          QStringLiteral("12.4 TovaneIM对您的间接损失不承担责任。"),
          QStringLiteral("12.5 TovaneIM的责任总额以您已支付的服务费用为限。"),
          QStringLiteral("12.6 法律强制规定的责任不受本条限制。"),
          QStringLiteral("12.7 您应自行备份重要数据。")}},
        {"十三、违约责任与赔偿",
         {QStringLiteral("13.1 您违反本协议给TovaneIM或第三方造成损失的，应承担赔偿责任。"),
          QStringLiteral("13.2 因您的行为导致TovaneIM被第三方索赔的，您应承担由此产生的全部费用。"),
          QStringLiteral("13.3 TovaneIM违反本协议的，依法承担相应责任。"),
          QStringLiteral("13.4 赔偿范围包括直接损失及合理的维权费用。"),
          QStringLiteral("13.5 一方违约后，另一方有权要求其限期改正。"),
          QStringLiteral("13.6 本条在协议终止后继续有效。"),
          QStringLiteral("13.7 违约方应积极采取措施防止损失扩大。")}},
        {"十四、通知",
         {QStringLiteral("14.1 TovaneIM可通过系统消息、页面公告、短信或邮件向您发送通知。"),
          QStringLiteral("14.2 通知自发送之日起视为送达。"),
          QStringLiteral("14.3 您应保证联系方式真实有效。"),
          QStringLiteral("14.4 您可通过客服渠道向TovaneIM发送通知。"),
          QStringLiteral("14.5 因联系方式错误导致通知未能送达的，由您承担后果。"),
          QStringLiteral("14.6 重要通知将以显著方式提示。"),
          QStringLiteral("14.7 通知内容与本协议不一致的，以最新发布的为准。")}},
        {"十五、争议解决及其他",
         {QStringLiteral("15.1 本协议的订立、履行与解释均适用中华人民共和国法律。"),
          QStringLiteral("15.2 因本协议产生的争议，双方应友好协商解决。"),
          QStringLiteral("15.3 协商不成的，任何一方可向TovaneIM所在地有管辖权的人民法院提起诉讼。"),
          QStringLiteral("15.4 本协议的标题仅为阅读方便而设，不影响条款的解释。"),
          QStringLiteral("15.5 TovaneIM未行使本协议的某项权利，不视为放弃该权利。"),
          QStringLiteral("15.6 本协议自您点击同意之日起生效。"),
          QStringLiteral("15.7 本协议的最终解释权在法律允许的范围内归TovaneIM所有。")}},
    };
    return sections;
}

// Wraps finished paragraphs. Here too both strings go in with one arg() call, so percent signs in
// the paragraphs, such as line-height:125%, are not scanned as place markers.
QString bodyOf(const QString &paragraphs)
{
    return QStringLiteral("<body style=\"%1\">%2</body>")
        .arg(QLatin1String(kAgreementBodyStyle), paragraphs);
}

} // namespace

namespace AgreementTexts {

QString enterpriseAgreementHtml()
{
    static const QString html = [] {
        QString text;
        text += paragraph(QStringLiteral("TovaneIM服务协议"), 12, 0, true);
        // A full-width table with one empty cell and no border separates the title from the notice
        // paragraphs.
        text += QStringLiteral("<table border=\"0\" style=\" margin-top:0px; margin-bottom:0px; "
                               "margin-left:0px; margin-right:0px;\" width=\"100%\" "
                               "cellspacing=\"0\" cellpadding=\"0\"><tr><td></td></tr></table>");
        // The explicit 0 keeps the default size and is there just to reach the bold argument after
        // it.
        text += paragraph(QStringLiteral("【重要提示】请您在注册及使用TovaneIM之前，仔细阅读本协议的全部内容，"
                                         "特别是以加粗方式提示的免除或限制责任的条款。"),
                          12, 0, true);
        text += paragraph(QStringLiteral("您下载、安装、注册或使用TovaneIM的行为，即表示您已充分阅读、理解并接受本协议的全部内容。"),
                          12, 0, true);
        const QList<AgreementSection> &sections = enterpriseSections();
        // Counts with an index because the blank line after a section depends on whether another
        // section follows.
        for (int i = 0; i < sections.size(); ++i) {
            text += paragraph(QString::fromUtf8(sections.at(i).heading), 12, 14, true);
            for (const QString &clause : sections.at(i).clauses)
                text += paragraph(clause, 12);
            // With fifteen sections, i from 0 to 13 gives a margin of 0, and i = 14 makes 15 < 15
            // false and gives 12, so the extra space comes once, after the last section.
            text += emptyParagraph(i + 1 < sections.size() ? 0 : 12);
        }
        text += emptyParagraph(0);
        return bodyOf(text);
    }();
    return html;
}

QString faceLoginAgreementHtml()
{
    static const QString html = [] {
        // Headings and clauses share this size, so headings stand out by weight alone; the title
        // is set apart with 15 px and centring.
        const int bodyPx = 13;
        QString text;
        text += emptyParagraph(12, true);
        text += paragraph(QStringLiteral("TovaneIM人脸识别登录服务协议"), 12, 15, true, true);
        // Both helpers append to text by reference, so the order of the calls below is the order
        // on screen. They must not outlive this lambda, whose locals they refer to.
        const auto heading = [&](const char *title) {
            text += paragraph(QString::fromUtf8(title), 12, bodyPx, true);
        };
        // Bold has no default here, so each clause states its own weight.
        const auto clause = [&](const QString &words, bool bold) {
            text += paragraph(words, 12, bodyPx, bold);
        };
        heading("一、总则");
        clause(QStringLiteral("本协议是您与TovaneIM之间就人脸识别登录服务所订立的协议。您开启或使用人脸识别登录，"
                              "即表示您已阅读并同意本协议的全部内容。"),
               true);
        clause(QStringLiteral("如您不同意本协议的任何内容，请不要开启人脸识别登录，您仍可使用密码等其他方式登录。"),
               true);
        heading("二、定义");
        clause(QStringLiteral("人脸识别登录：指TovaneIM通过摄像头采集您的面部图像，与您预先采集的人脸信息进行比对，"
                              "比对一致后完成登录的服务。"),
               false);
        heading("三、双方的权利和义务");
        clause(QStringLiteral("1. 您应使用本人的面部信息开启本服务，不得使用他人的照片、视频或模型。"), true);
        clause(QStringLiteral("2. 您应在光线充足、无遮挡的环境下完成人脸信息的采集与比对。"), true);
        clause(QStringLiteral("3. TovaneIM仅将您的人脸信息用于登录时的身份核验。"), true);
        clause(QStringLiteral("4. TovaneIM采取加密存储、访问控制等措施保护您的人脸信息。"), true);
        clause(QStringLiteral("5. 您可以随时在手机端关闭人脸识别登录，关闭后TovaneIM将删除相应的人脸信息。"), true);
        clause(QStringLiteral("6. 比对失败时，您可改用密码等其他方式登录。"), false);
        clause(QStringLiteral("7. 出现下列情形之一的，TovaneIM可暂停您的人脸识别登录："), true);
        clause(QStringLiteral("（1）连续多次比对失败；"), false);
        clause(QStringLiteral("（2）发现您的账号存在被他人冒用的风险。"), false);
        clause(QStringLiteral("人脸特征属于敏感个人信息，一旦泄露可能对您的人身和财产安全造成影响，请您谨慎开启本服务。"),
               true);
        clause(QStringLiteral("8. 因您保管设备不善造成他人冒用登录的，由您承担相应后果。"), true);
        clause(QStringLiteral("9. 未经您的同意，TovaneIM不会向任何第三方提供您的人脸信息，法律另有规定的除外。"), true);
        heading("四、协议的变更");
        clause(QStringLiteral("1. TovaneIM可根据法律法规或业务需要修改本协议，修改后的协议将在软件中公布。"), true);
        clause(QStringLiteral("2. 您继续使用人脸识别登录的，视为接受修改后的协议。"), true);
        heading("五、法律适用与争议解决");
        clause(QStringLiteral("本协议适用中华人民共和国法律。因本协议产生的争议，双方应协商解决；协商不成的，"
                              "可向TovaneIM所在地有管辖权的人民法院提起诉讼。"),
               false);
        text += emptyParagraph(12);
        return bodyOf(text);
    }();
    return html;
}

} // namespace AgreementTexts

namespace AgreementTexts {

// The first rule matches only a QTextEdit whose object name is agreementTextEdit; renaming that
// widget brings its border back. The scroll bar rules have no name in them and reach the vertical
// bars of whatever widget gets the sheet.
QString viewSheetHandleShown()
{
    return CommonFun::scaleStyleSheetByDpi(
        QStringLiteral("QTextEdit#agreementTextEdit{border: 0px;}"
                       "QScrollBar:vertical{width: 6px;}"
                       "QScrollBar::handle:vertical{width: 6px;margin: 0px;background-color: #999999;"
                       "border-radius: 3px;min-height: 100px;}"
                       "QScrollBar::handle:vertical:hover{background-color: #7c7c7c;}"));
}

QString viewSheetHandleHidden()
{
    // Keeps the same 6 px width and 100 px minimum height as the other sheet, so swapping the two
    // changes colour but not layout. Change a size in one and the handle will jump when the
    // pointer enters or leaves.
    return CommonFun::scaleStyleSheetByDpi(
        QStringLiteral("QTextEdit#agreementTextEdit{border: 0px;}"
                       "QScrollBar:vertical{width: 6px;}"
                       "QScrollBar::handle:vertical{width: 6px;border-radius: 3px;"
                       "min-height: 100px;}"));
}

} // namespace AgreementTexts
