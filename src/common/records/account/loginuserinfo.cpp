/*
 * Defines the account record's construction, memberwise copying and destruction out of line.
 */
#include "records/account/loginuserinfo.h"

LoginUserInfo::LoginUserInfo() = default;
LoginUserInfo::LoginUserInfo(const LoginUserInfo &other) = default;
LoginUserInfo &LoginUserInfo::operator=(const LoginUserInfo &other) = default;
LoginUserInfo::~LoginUserInfo() = default;
