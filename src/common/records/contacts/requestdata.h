#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// One entry of a request list that a plug-in hands the main program. The main
// program only copies these; their eight texts are the plug-in's. The fifth
// starts empty rather than null.
class RequestData
{
public:
    RequestData();

    // Equal when the second and the fifth texts are (case-sensitive).
    bool operator==(const RequestData &other) const;

    QString text1() const { return m_text1; }
    QString text2() const { return m_text2; }
    QString text3() const { return m_text3; }
    QString text4() const { return m_text4; }
    QString text5() const { return m_text5; }
    QString text6() const { return m_text6; }
    QString text7() const { return m_text7; }
    QString text8() const { return m_text8; }
    void setText1(QString text) { m_text1 = std::move(text); }
    void setText2(QString text) { m_text2 = std::move(text); }
    void setText3(QString text) { m_text3 = std::move(text); }
    void setText4(QString text) { m_text4 = std::move(text); }
    void setText5(QString text) { m_text5 = std::move(text); }
    void setText6(QString text) { m_text6 = std::move(text); }
    void setText7(QString text) { m_text7 = std::move(text); }
    void setText8(QString text) { m_text8 = std::move(text); }

private:
    QString m_text1;
    QString m_text2;
    QString m_text3;
    QString m_text4;
    QString m_text5;
    QString m_text6;
    QString m_text7;
    QString m_text8;
};

Q_DECLARE_METATYPE(RequestData)
