#pragma once

#include <QMetaType>
#include <QString>

#include <opencv2/core.hpp>

// What several face tests share: the face service's application, key and
// group as the settings give them, and frames as data columns.
namespace FaceCase {

inline const QString kAppId = QStringLiteral("5d41402abc4b2a76b9719d911017c592");
inline const QString kKey = QStringLiteral("fedcba9876543210fedcba9876543210");
inline const QString kGroupId = QStringLiteral("9e107d9d372bb6826bd81d3542a419d6");

} // namespace FaceCase

Q_DECLARE_METATYPE(cv::Mat)
