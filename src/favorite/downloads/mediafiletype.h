#pragma once

#include <QMetaType>

// What a shared media download fetches; it picks the transfer the download
// uses (see ShareMediaDownload).
enum MediaFileType {
    MediaFileVideo = 1,
    MediaFileStored = 2,
    MediaFilePicture = 3,
};

Q_DECLARE_METATYPE(MediaFileType)

[[maybe_unused]] static const int mediafiletypeMetaTypeIds[] = {
    qRegisterMetaType<MediaFileType>("MediaFileType"),
};
