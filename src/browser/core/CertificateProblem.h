#pragma once

#include <string>

namespace orbisk::browser {

// What is wrong with a site's certificate, in Japanese, for the engine's network error code
// (the codes of its certificate errors, -200 and below, and the few TLS errors it reports as
// such). An unknown code is named as a certificate problem with its number.
std::string CertificateProblem(int errorCode);

// What the window says of a page it did not open because the user refused the certificate.
std::string CertificateRefusedNotice(const std::string& host, int errorCode);

}  // namespace orbisk::browser
