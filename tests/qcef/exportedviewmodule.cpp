// A plug-in's view: a QCefView subclass built without the views' module, its
// base resolved from the program that loads it.
#include "qcefview/qcefview.h"

namespace {

class ModuleView : public QCefView
{
    Q_OBJECT

public:
    using QCefView::QCefView;
    int loadEnds = 0;

protected:
    void onLoadEnd(int httpStatusCode) override
    {
        Q_UNUSED(httpStatusCode);
        ++loadEnds;
    }
};

} // namespace

extern "C" Q_DECL_EXPORT QCefView *createModuleView(QWidget *parent)
{
    return new ModuleView(parent);
}

extern "C" Q_DECL_EXPORT int moduleViewLoadEnds(QCefView *view)
{
    auto *moduleView = dynamic_cast<ModuleView *>(view);
    return moduleView ? moduleView->loadEnds : -1;
}

#include "exportedviewmodule.moc"
