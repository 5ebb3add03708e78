#include "app/font_config_warmup.h"

#ifdef QX_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace qx {

FontConfigWarmUp::FontConfigWarmUp() {
#ifdef QX_HAVE_FONTCONFIG
  // FcInit loads the process-wide configuration that Qt's font database
  // takes later; it is safe to call from any thread.
  thread_ = std::thread([] { FcInit(); });
#endif
}

void FontConfigWarmUp::Join() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace qx
