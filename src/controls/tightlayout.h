#pragma once

#include <QBoxLayout>

// A box layout with no spacing and no margins, as the controls' forms use.
template<typename Layout>
Layout *makeTightLayout(QWidget *owner = nullptr)
{
    auto *layout = owner ? new Layout(owner) : new Layout;
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}
