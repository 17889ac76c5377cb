#include "records/feed/capplicationdatanew.h"

CApplicationDataNew::CApplicationDataNew() = default;
CApplicationDataNew::CApplicationDataNew(const CApplicationDataNew &other) = default;
CApplicationDataNew &CApplicationDataNew::operator=(const CApplicationDataNew &other) = default;
CApplicationDataNew::~CApplicationDataNew() = default;
