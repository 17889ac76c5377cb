#pragma once

#include <QString>

// The analytics reporter. This platform has none: every call is only
// recorded, one JSON line per call in "VkWrapper.jsonl" under
// TOVANE_STANDIN_RECORD (nothing when that is not set), as the other
// stand-ins record theirs.
class VkWrapper
{
public:
    static VkWrapper *getInstance();

    void InitVkLib();
    void StartReport();
    void LoginReport(const QString &userId);
    void Exit();

private:
    VkWrapper() = default;
    void record(const QString &call, const QString &value = QString());
};
