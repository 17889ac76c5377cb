#include "clouduserqueryinstaller.h"

#include "clouduserlookup.h"
#include "transfer/chttpqueryclouduser.h"

namespace CloudUserQueryInstaller {

void install()
{
    CloudUserLookup::setQuery([](QStringList *fields) {
        // The lookup deletes itself; it waits for its answer at most a second.
        const CloudUserInfo info = (new CHttpQueryCloudUser)->queryCloudUser();
        *fields = QStringList { info.reservedText1, info.reservedText2, info.imFolderId,
                                info.rootId, info.userId };
        return !info.userId.isEmpty();
    });
}

} // namespace CloudUserQueryInstaller
