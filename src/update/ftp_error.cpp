/*
 * Builds the operator's message in the form "<action> failed: <reason> (<detail>)". The CURLcode
 * overload uses Reason to turn known codes into plain words and falls back to libcurl's own text
 * for any other code. The string overload takes a reason that the session found itself.
 */
#include "update/ftp_error.h"

#include <curl/curl.h>

namespace qx {
namespace {

// Returns nullptr for any code not listed here, and the caller then uses curl_easy_strerror
// instead. Several related codes share one reason.
const char* Reason(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return "the update server's name cannot be resolved";
    case CURLE_COULDNT_CONNECT:
      return "the update server cannot be reached";
    case CURLE_OPERATION_TIMEDOUT:
      return "the update server did not answer in time";
    case CURLE_LOGIN_DENIED:
      return "the server refused the user name or password";
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_FTP_COULDNT_RETR_FILE:
      return "the file is not on the server";
    case CURLE_REMOTE_ACCESS_DENIED:
      return "the server refused access";
    case CURLE_PARTIAL_FILE:
      return "the transfer ended before the whole file arrived";
    case CURLE_WRITE_ERROR:
      return "the local file could not be written";
    case CURLE_READ_ERROR:
      return "the local file could not be read";
    case CURLE_UPLOAD_FAILED:
      return "the server did not accept the file";
    case CURLE_FTP_PORT_FAILED:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
      return "the server could not open the data connection in active mode";
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
      return "the data connection could not be opened in passive mode";
    case CURLE_WEIRD_SERVER_REPLY:
      return "the server's answer was not understood";
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
      return "the connection to the server was lost";
    case CURLE_URL_MALFORMAT:
      return "the server address is not valid";
    case CURLE_ABORTED_BY_CALLBACK:
      return "it was cancelled";
    case CURLE_FILESIZE_EXCEEDED:
      return "the file is larger than expected";
    default:
      return nullptr;
  }
}

}  // namespace

std::string FtpFailureText(const std::string& action, const std::string& reason,
                           const std::string& detail) {
  std::string text = action + " failed: " + reason;
  // An empty detail adds no parentheses.
  if (!detail.empty()) text += " (" + detail + ")";
  return text;
}

std::string FtpFailureText(const std::string& action, int curl_code, const std::string& detail) {
  const auto code = static_cast<CURLcode>(curl_code);
  const char* reason = Reason(code);
  const std::string generic = curl_easy_strerror(code);
  // Parentheses are added only when they say something new. For example, an unlisted code with an
  // empty detail gives "X failed: <libcurl text>" with no repeat. A listed code with an empty
  // detail gives "X failed: <plain reason> (<libcurl text>)".
  std::string text = action + " failed: " + (reason != nullptr ? reason : generic);
  const std::string& extra = detail.empty() ? generic : detail;
  if (reason != nullptr || extra != generic) text += " (" + extra + ")";
  return text;
}

}  // namespace qx
