#pragma once
// The operator's text for a failed FTP operation: what was being done, why
// it failed in plain words, and libcurl's own detail in parentheses.
#include <string>

namespace qx {

// `curl_code` is a CURLcode; `detail` is libcurl's error buffer (may be empty).
std::string FtpFailureText(const std::string& action, int curl_code, const std::string& detail);

}  // namespace qx
