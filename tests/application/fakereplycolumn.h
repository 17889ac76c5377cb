#pragma once

#include "fakereply.h"

#include <QMetaType>

// A FakeReply as a column of a test's data table; declared once here, as two
// declarations in one batch of the suite would clash.
Q_DECLARE_METATYPE(FakeReply)
