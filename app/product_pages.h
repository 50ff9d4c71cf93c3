// The maker's pages the windows open through the shell. The product page is
// configured in host form; the shell opens a name without a scheme only when
// it begins with "www" (anything else is taken for a file), so the links
// hand it the page's http:// address.
#pragma once

#include "kestrava_settings.h"

namespace kestrava {

inline constexpr char kProductPageUrl[] = "http://" KESTRAVA_PRODUCT_PAGE;
inline constexpr char kHelpPageUrl[] = KESTRAVA_HELP_PAGE_URL;

}  // namespace kestrava
