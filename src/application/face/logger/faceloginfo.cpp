/*
 * Fills a log record with facts about this client and gives the text for a result code. A new
 * record starts with fixed names and the values CommonFun returns at that moment; the longer
 * constructor adds what one event brings. Each record takes the message table as errorMessages,
 * and errorMessage() looks codes up there.
 */
#include "logger/faceloginfo.h"

#include "core/commonfun.h"

namespace {

// The face service's result codes and the client's own (1000 and up).
const QMap<int, QString> &faceErrorMessages()
{
    // Built on the first call and then reused. Some numbers have no entry, such as 4 to 7, 16 and
    // 21.
    static const QMap<int, QString> messages {
        { 0, QStringLiteral("处理成功") },
        { 1, QStringLiteral("处理出错") },
        { 2, QStringLiteral("没有发现人脸") },
        { 3, QStringLiteral("多个人脸") },
        { 8, QStringLiteral("获取身份证图片失败") },
        { 9, QStringLiteral("鉴权失败") },
        { 10, QStringLiteral("Json序列化失败") },
        { 11, QStringLiteral("Json反序列化失败") },
        { 12, QStringLiteral("发送http请求失败") },
        { 13, QStringLiteral("识别引擎返回响应不合法") },
        { 14, QStringLiteral("识别引擎返回失败响应") },
        { 15, QStringLiteral("重复注册") },
        { 17, QStringLiteral("没有注册过照片") },
        { 18, QStringLiteral("创建group失败") },
        { 19, QStringLiteral("没有发现group") },
        { 20, QStringLiteral("没有发现识别引擎") },
        { 22, QStringLiteral("从oss获取object失败") },
        { 23, QStringLiteral("从oss获取inputstream失败") },
        { 24, QStringLiteral("从oss获取inputstream失败") },
        { 25, QStringLiteral("aop异常") },
        { 26, QStringLiteral("组名重复") },
        { 27, QStringLiteral("未找到用户名") },
        { 28, QStringLiteral("未注册") },
        { 29, QStringLiteral("加密失败") },
        { 30, QStringLiteral("未找到识别服务") },
        { 31, QStringLiteral("没找到引擎") },
        { 32, QStringLiteral("识别结果未保存") },
        { 35, QStringLiteral("识别照片未保存") },
        { 36, QStringLiteral("创建子库失败") },
        { 37, QStringLiteral("没有此用户") },
        { 38, QStringLiteral("人脸质量检测不通过") },
        { 39, QStringLiteral("人脸活体检测不通过") },
        { 40, QStringLiteral("无效图片") },
        { 41, QStringLiteral("无效的活体场景") },
        { 42, QStringLiteral("引擎不支持此功能") },
        { 43, QStringLiteral("用户接口调用QPS限制") },
        { 44, QStringLiteral("系统调用QPS限制") },
        { 1000, QStringLiteral("请求接口超时") },
        { 1001, QStringLiteral("活检失败") },
        { 1002, QStringLiteral("摄像头打开失败") },
        { 1003, QStringLiteral("人脸比对相似度低于0.6") },
        { 1004, QStringLiteral("加载活检模型失败") },
        { 1005, QStringLiteral("抓脸失败") },
    };
    return messages;
}

} // namespace

FaceLogInfo::FaceLogInfo()
    : clientType(QStringLiteral("PC"))
    , systemCode(QStringLiteral("zor"))
    , engineType(CommonFun::getFaceGroupId())
    , clientVersion(CommonFun::getClientVersionString())
    , itpName(QStringLiteral("zor"))
    , mac(CommonFun::getMacAddress())
    , errorMessages(faceErrorMessages())
{ }

// Delegating first gives the shared defaults. The parameters hide the members of the same name, so
// without this-> an int would be assigned to itself and the member left as it was.
FaceLogInfo::FaceLogInfo(const QString &userId, int node, int errorCode, int timeCost,
                         int submitType, const QString &result)
    : FaceLogInfo()
{
    this->userId = userId;
    this->node = node;
    this->errorCode = errorCode;
    this->timeCost = timeCost;
    this->submitType = submitType;
    this->result = result;
}

// With the table above, 1002 gives the text for a camera that failed to open, while 16 has no
// entry and gives the fallback. value() adds nothing to the table.
QString FaceLogInfo::errorMessage(int code) const
{
    return errorMessages.value(code, QStringLiteral("未知错误"));
}
