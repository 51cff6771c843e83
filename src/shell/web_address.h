#pragma once

#include <cctype>
#include <string_view>

namespace qimbo::shell {

// Only the operator's web pages are shown or opened: an address of the web (http or https, with a host after
// the "//"). Local files, scripts and every other kind of address are refused.
inline bool IsWebAddress(std::string_view address) {
  const auto startsWith = [&](std::string_view scheme) {
    if (address.size() <= scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(address[i])) != scheme[i]) return false;
    }
    // A host follows: "http:///etc/passwd" is no web address.
    const auto first = static_cast<unsigned char>(address[scheme.size()]);
    return std::isgraph(first) != 0 && first != '/' && first != '\\';
  };
  return startsWith("http://") || startsWith("https://");
}

}  // namespace qimbo::shell
