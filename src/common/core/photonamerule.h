#pragma once

#include <QString>

// The photo rule of room members and outside search hits: an empty or default
// name gives the default head picture for both name and path; any other name
// is kept and its path comes from CommonFun::getHeadImagePath.
void applyPhotoNameRule(const QString &name, QString *photoName, QString *photoPath);

// The same rule for records that keep only the path.
void applyPhotoPathRule(const QString &name, QString *photoPath);
