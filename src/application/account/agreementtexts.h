#pragma once

#include <QString>

// The agreements the account windows show, as Qt rich-text body fragments
// in design pixels; the windows scale them for the screen.
namespace AgreementTexts {

// The service agreement of TovaneIM, shown by the enterprise registration.
QString enterpriseAgreementHtml();
// The face-login service agreement.
QString faceLoginAgreementHtml();

} // namespace AgreementTexts

namespace AgreementTexts {

// The agreement view's own sheet while the pointer is over it (handle shown)
// and after it left (handle without colour), scaled for the screen.
QString viewSheetHandleShown();
QString viewSheetHandleHidden();

} // namespace AgreementTexts
