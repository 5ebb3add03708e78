#pragma once
// The operator's text for a failed FTP operation: what was being done, why
// it failed in plain words, and what the failing step said in parentheses.
#include <string>

namespace qx {

// `curl_code` is a CURLcode; `detail` is what the failing step said: the
// server's reply or libcurl's error text (may be empty).
std::string FtpFailureText(const std::string& action, int curl_code, const std::string& detail);

// A failure the session itself found (too slow, too large, cancelled).
std::string FtpFailureText(const std::string& action, const std::string& reason,
                           const std::string& detail);

}  // namespace qx
