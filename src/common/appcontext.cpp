/*
 * Plain access to the environment number, which is 0 until set.
 */
#include "appcontext.h"

int AppContext::getEnvironmentType() const
{
    return m_environmentType;
}

void AppContext::setEnvironmentType(int type)
{
    m_environmentType = type;
}
